// Serving cost of the embedded page: a full decode of the largest file, and
// the perfect-hash lookup alone.
#include <benchmark/benchmark.h>

#include <string_view>

#include "host/assets/keplin_assets.hpp"
#include "tern/core/assets/asset_provider.hpp"
#include "tern/core/assets/perfect_hash.hpp"

namespace {

void get_largest_file(benchmark::State& state) {
  const tern::assets::AssetProvider provider{keplin::asset_descriptor()};
  for (auto _ : state) {
    auto bytes = provider.get("/lucide-offline.js");
    if (!bytes) {
      state.SkipWithError("/lucide-offline.js is not in the table");
      break;
    }
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(get_largest_file)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void lookup_one_key(benchmark::State& state) {
  const auto descriptor = keplin::asset_descriptor();
  std::string_view key = "/main.js";
  for (auto _ : state) {
    benchmark::DoNotOptimize(key);
    const auto* entry = tern::assets::find(descriptor.assets, key);
    benchmark::DoNotOptimize(entry);
  }
}
BENCHMARK(lookup_one_key)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
