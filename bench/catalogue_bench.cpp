/*
 * Times what it costs to build the access tables at start: the catalogue alone, the resolved
 * capability alone, and an authority made from a fresh pair of both. The third figure contains the
 * first two, so the constructor's own share is roughly what is left after subtracting them.
 */
#include <benchmark/benchmark.h>

#include "host/context/acl_tables.hpp"
#include "tern/core/acl/runtime_authority.hpp"

namespace {

void BM_MakePermissionCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    auto catalogue = keplin::context::make_permission_catalogue();
    benchmark::DoNotOptimize(catalogue);
  }
}
BENCHMARK(BM_MakePermissionCatalogue)->Unit(benchmark::kMicrosecond);

void BM_MakeResolvedCapability(benchmark::State& state) {
  for (auto _ : state) {
    auto capability = keplin::context::make_resolved_capability();
    benchmark::DoNotOptimize(capability);
  }
}
BENCHMARK(BM_MakeResolvedCapability)->Unit(benchmark::kMicrosecond);

void BM_MakeRuntimeAuthority(benchmark::State& state) {
  for (auto _ : state) {
    tern::acl::RuntimeAuthority authority(keplin::context::make_permission_catalogue(),
                                          keplin::context::make_resolved_capability());
    benchmark::DoNotOptimize(authority);
  }
}
BENCHMARK(BM_MakeRuntimeAuthority)->Unit(benchmark::kMicrosecond);

}  // namespace
