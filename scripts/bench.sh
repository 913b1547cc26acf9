#!/usr/bin/env bash
# Builds and runs the benchmarks: the Google Benchmarks, then those that drive the real program
# (start-up read from the screen, the page's own work, frames around a click).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
source scripts/test-node.sh
use_test_node
scripts/build.sh
build_dir="${KEPLIN_BUILD_DIR:-build}"
export KEPLIN_BUILD_DIR="$(cd "$build_dir" && pwd)"
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
"$build_dir/keplin_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$report" --benchmark_out_format=json
node bench/support/serving_ratio.mjs "$report"
scripts/with-display.sh bash -c 'for bench in bench/*.mjs; do node "$bench"; done'
