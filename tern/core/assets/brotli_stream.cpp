#include "tern/core/assets/brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tern::assets {
namespace {

struct DecoderRelease {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using DecoderHandle = std::unique_ptr<BrotliDecoderState, DecoderRelease>;

// Where the decoded size is unknown, the output starts at a few times the stored size and doubles.
constexpr std::size_t unknown_size_factor = 4;
constexpr std::size_t smallest_output = 4096;

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stored,
                                                              std::size_t plain_size) {
  DecoderHandle decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) {
    return std::nullopt;
  }

  // Decoding straight into the result, sized right, takes one call and no copy; a wrong size only
  // costs another round.
  std::vector<std::uint8_t> plain(plain_size != 0 ? plain_size
                                                  : std::max(stored.size() * unknown_size_factor, smallest_output));
  std::size_t produced = 0;
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  for (;;) {
    std::size_t available_out = plain.size() - produced;
    std::uint8_t* next_out = plain.data() + produced;
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    produced = static_cast<std::size_t>(next_out - plain.data());

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // The stored bytes are one stream and nothing else.
        if (available_in != 0) {
          return std::nullopt;
        }
        plain.resize(produced);
        return plain;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return std::nullopt;  // every stored byte was offered: the stream was cut short
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        plain.resize(std::max(plain.size() * 2, smallest_output));
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace tern::assets
