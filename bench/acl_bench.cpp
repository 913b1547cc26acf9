/*
 * Times the two decisions of the access layer against an authority built from the program's own
 * tables: the check of a command key by name, and the admission of one file path under the
 * commands that such a check matched. Both benchmarks take their authority from make_authority
 * before the timed loop, so the figures hold decisions only and not the building of tables.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>

#include "host/context/acl_tables.hpp"
#include "tern/core/acl/path_scope.hpp"
#include "tern/core/acl/runtime_authority.hpp"
#include "tern/core/acl/temp_home_test_support.hpp"

namespace {

using tern::acl::Origin;
using tern::acl::RuntimeAuthority;

RuntimeAuthority make_authority() {
  return RuntimeAuthority(keplin::context::make_permission_catalogue(), keplin::context::make_resolved_capability());
}

void BM_CommandCheck(benchmark::State& state, std::string_view key) {
  const RuntimeAuthority authority = make_authority();
  const Origin local{};
  for (auto _ : state) {
    auto result = authority.check(key, "main", "main", local);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK_CAPTURE(BM_CommandCheck, allowed, "plugin:fs|exists");
BENCHMARK_CAPTURE(BM_CommandCheck, refused, "plugin:dialog|confirm");

// Writing the mirror file: the command scope of write_text_file, with the scopes already converted.
void BM_PathAdmission(benchmark::State& state) {
  tern::test::TempHome home;
  std::filesystem::create_directories(home.home() / "Documents");
  tern::test::TempHome::write_file(home.home() / "Documents/passwords.json", "[]");
  const std::string path = (home.home() / "Documents/passwords.json").string();

  const RuntimeAuthority authority = make_authority();
  const tern::acl::RuntimeFileScope runtime_scope;
  const tern::BaseDirectoryResolver directories("com.tolvi.keplin");
  // The check runs once, outside the loop: its matched commands are only an input to admit_path,
  // whose cost is the one measured here.
  const auto matched = authority.check("plugin:fs|write_text_file", "main", "main", Origin{}).commands;
  for (auto _ : state) {
    auto refusal = tern::acl::admit_path(path, authority, matched, "fs", runtime_scope, directories);
    // A value here is the reason for a refusal, so the path has to be admitted for the figure to
    // count.
    if (refusal) state.SkipWithError(refusal->c_str());
    benchmark::DoNotOptimize(refusal);
  }
}
BENCHMARK(BM_PathAdmission)->Unit(benchmark::kMicrosecond);

}  // namespace
