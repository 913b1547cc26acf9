#include "tern/tools/asset_table/brotli_encode.hpp"

#include <brotli/encode.h>

#include <stdexcept>

namespace tern::asset_table {

std::vector<std::uint8_t> brotli_encode(std::string_view plain) {
  constexpr int window_bits = 22;
  std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(plain.size()));
  if (stored.empty()) {
    stored.resize(16);  // the bound is zero for inputs too large to bound, and a stream never is empty
  }
  std::size_t size = stored.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, window_bits, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size, stored.data())) {
    throw std::runtime_error("Brotli compression failed");
  }
  stored.resize(size);
  return stored;
}

}  // namespace tern::asset_table
