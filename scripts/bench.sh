#!/usr/bin/env bash
# Builds and runs the benchmarks: the Google Benchmarks, then those that drive the real program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${KEPLIN_BUILD_DIR:-build}"
export KEPLIN_BUILD_DIR="$(cd "$build_dir" && pwd)"
"$build_dir/keplin_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=":$((190 + RANDOM % 50))"
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
fi
for bench in bench/*.mjs; do node "$bench"; done
