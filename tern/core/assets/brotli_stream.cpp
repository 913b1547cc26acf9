#include "tern/core/assets/brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tern::assets {
namespace {

struct DecoderRelease {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using DecoderHandle = std::unique_ptr<BrotliDecoderState, DecoderRelease>;

// Fixed staging buffers keep the decoder's working set small and the same for
// every file, however large.
constexpr std::size_t buffer_size = 4096;

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stored) {
  DecoderHandle decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) {
    return std::nullopt;
  }

  std::vector<std::uint8_t> plain;
  plain.reserve(stored.size());
  std::array<std::uint8_t, buffer_size> input{};
  std::array<std::uint8_t, buffer_size> output{};
  std::size_t consumed = 0;

  std::size_t available_in = 0;
  const std::uint8_t* next_in = input.data();
  for (;;) {
    if (available_in == 0 && consumed < stored.size()) {
      const std::size_t chunk = std::min(buffer_size, stored.size() - consumed);
      std::copy_n(stored.data() + consumed, chunk, input.data());
      consumed += chunk;
      available_in = chunk;
      next_in = input.data();
    }

    std::size_t available_out = output.size();
    std::uint8_t* next_out = output.data();
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    plain.insert(plain.end(), output.data(), next_out);

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // The stored bytes are one stream and nothing else.
        if (available_in != 0 || consumed != stored.size()) {
          return std::nullopt;
        }
        return plain;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stored.size()) {
          return std::nullopt;  // the stream was cut short
        }
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace tern::assets
