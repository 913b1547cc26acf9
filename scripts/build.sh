#!/usr/bin/env bash
# Configures and builds Keplin, its tests and benchmarks in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KEPLIN_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))"
