#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tern::asset_table {

/// `plain` as one Brotli stream with a 22-bit window, at the best quality. Throws on failure.
std::vector<std::uint8_t> brotli_encode(std::string_view plain);

}  // namespace tern::asset_table
