#include "tern/core/assets/brotli_stream.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace tern::assets {
namespace {

struct DecoderRelease {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using DecoderHandle = std::unique_ptr<BrotliDecoderState, DecoderRelease>;

// A fixed output buffer keeps the decoder's working set small and the same for
// every file, however large; the stored bytes are constant data, read in place.
constexpr std::size_t buffer_size = 4096;

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stored) {
  DecoderHandle decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) {
    return std::nullopt;
  }

  std::vector<std::uint8_t> plain;
  plain.reserve(stored.size());
  std::array<std::uint8_t, buffer_size> output{};
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  for (;;) {
    std::size_t available_out = output.size();
    std::uint8_t* next_out = output.data();
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    plain.insert(plain.end(), output.data(), next_out);

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // The stored bytes are one stream and nothing else.
        if (available_in != 0) {
          return std::nullopt;
        }
        return plain;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return std::nullopt;  // every stored byte was offered: the stream was cut short
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace tern::assets
