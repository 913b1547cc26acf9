#!/usr/bin/env bash
# Configures and builds Keplin in ./build (or $KEPLIN_BUILD_DIR): with --program the program alone,
# otherwise everything, its tests and benchmarks among it. KEPLIN_WERROR=ON in the environment makes
# warnings errors (scripts/test.sh sets it); otherwise the build keeps its setting.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KEPLIN_BUILD_DIR:-build}"
settings=(-G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}")
[ -z "${KEPLIN_WERROR:-}" ] || settings+=("-DKEPLIN_WERROR=$KEPLIN_WERROR")
targets=()
if [ "${1:-}" = "--program" ]; then
  # A new build folder leaves the tests out, so that GoogleTest and Google Benchmark need not be
  # installed; one that is set up already keeps its setting, so that starting Keplin does not
  # take the tests away from a developer's folder.
  [ -f "$build_dir/CMakeCache.txt" ] || settings+=(-DBUILD_TESTING=OFF)
  targets=(--target keplin)
else
  # Given on the command line, this wins over the OFF that a folder first set up by --program keeps.
  settings+=(-DBUILD_TESTING=ON)
fi
cmake -S . -B "$build_dir" "${settings[@]}" >/dev/null
cmake --build "$build_dir" -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))" "${targets[@]}"
