#!/usr/bin/env bash
# Configures and builds Keplin, its tests and benchmarks in ./build. KEPLIN_WERROR=ON in the
# environment makes warnings errors (scripts/test.sh sets it); otherwise the build keeps its setting.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KEPLIN_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
  ${KEPLIN_WERROR:+"-DKEPLIN_WERROR=$KEPLIN_WERROR"} >/dev/null
cmake --build "$build_dir" -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))"
