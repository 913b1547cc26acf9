// Serving cost of the embedded page: a full decode of the largest file through the provider, beside
// the decoder's own limit (one call into a buffer of the right size, made once), and the perfect-hash
// lookup alone.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <string_view>
#include <vector>

#include "host/assets/keplin_assets.hpp"
#include "tern/core/assets/asset_provider.hpp"
#include "tern/core/assets/perfect_hash.hpp"

namespace {

constexpr std::string_view largest_file = "/lucide-offline.js";

// The provider is made once, outside the loop; each round pays for the lookup, the decode and the
// buffer that the bytes are returned in.
void get_largest_file(benchmark::State& state) {
  const tern::assets::AssetProvider provider{keplin::asset_descriptor()};
  for (auto _ : state) {
    auto bytes = provider.get(largest_file);
    if (!bytes) {
      state.SkipWithError("the largest file is not in the table");
      // SkipWithError only marks the run as failed; the break is what leaves the loop before the
      // empty result is dereferenced.
      break;
    }
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(get_largest_file)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void decode_largest_file_in_one_call(benchmark::State& state) {
  const auto descriptor = keplin::asset_descriptor();
  const auto* entry = tern::assets::find(descriptor.assets, largest_file);
  if (entry == nullptr) {
    state.SkipWithError("the largest file is not in the table");
    return;
  }
  // Sized from the plain size that the table records, and allocated before the loop so that no
  // round pays for it.
  std::vector<std::uint8_t> plain(entry->value.plain_size);
  for (auto _ : state) {
    // The decoder reads this as the room in the buffer and overwrites it with the length written,
    // so it is set again for each call.
    std::size_t size = plain.size();
    if (BrotliDecoderDecompress(entry->value.bytes.size(), entry->value.bytes.data(), &size, plain.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS) {
      state.SkipWithError("the largest file does not decode");
      break;
    }
    benchmark::DoNotOptimize(plain.data());
  }
}
BENCHMARK(decode_largest_file_in_one_call)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void lookup_one_key(benchmark::State& state) {
  const auto descriptor = keplin::asset_descriptor();
  std::string_view key = "/main.js";
  for (auto _ : state) {
    // Makes the compiler treat the key as unknown in each round; otherwise it could work out the
    // lookup of a constant once and leave nothing to time.
    benchmark::DoNotOptimize(key);
    const auto* entry = tern::assets::find(descriptor.assets, key);
    benchmark::DoNotOptimize(entry);
  }
}
BENCHMARK(lookup_one_key)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
