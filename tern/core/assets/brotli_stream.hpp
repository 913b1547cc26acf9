#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tern::assets {

/// Decodes `stored`, which must be exactly one complete Brotli stream; any
/// decoding error, a stream cut short or bytes after its end give none.
/// `plain_size`, the decoded size when known (0 when not), only sizes the
/// output buffer: the stream alone decides what comes out.
std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stored,
                                                              std::size_t plain_size = 0);

}  // namespace tern::assets
