#pragma once

#include <cstddef>
#include <cstdint>

namespace tern {

/// An image held by reference: RGBA rows, four bytes per pixel, owned by whoever made it
/// (usually constant data of the program).
struct Icon {
  const std::uint8_t* rgba = nullptr;
  std::size_t size = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace tern
