/*
 * Compresses test text in one call into a complete Brotli stream, giving decoder tests real input;
 * a failed compression throws and so ends the test that asked for it.
 */
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tern::assets::testing {

/// Compresses `plain` into one Brotli stream with a 22-bit window.
inline std::vector<std::uint8_t> brotli_compress(std::string_view plain) {
  std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = stored.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size, stored.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  // The encoder has replaced the capacity in `size` by the number of bytes written.
  stored.resize(size);
  return stored;
}

}  // namespace tern::assets::testing
