#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tern::assets {

/// Decodes `stored`, which must be exactly one complete Brotli stream; any
/// decoding error, a stream cut short or bytes after its end give none.
std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stored);

}  // namespace tern::assets
