#!/usr/bin/env bash
# Builds and runs the benchmarks: the Google Benchmarks, then those that drive the real program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
source scripts/test-node.sh
use_test_node
scripts/build.sh
build_dir="${KEPLIN_BUILD_DIR:-build}"
export KEPLIN_BUILD_DIR="$(cd "$build_dir" && pwd)"
"$build_dir/keplin_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
scripts/with-display.sh bash -c 'for bench in bench/*.mjs; do node "$bench"; done'
