#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tern {

/// Z85 text of `bytes`, whose length must be a multiple of 4 (nullopt otherwise).
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

/// The bytes of Z85 `text`, whose length must be a multiple of 5 (nullopt otherwise or on a
/// character outside the alphabet or a group that overflows 32 bits).
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace tern
