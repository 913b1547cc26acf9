#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests (CTest), then the end-to-end tests of the
# real program in a private X display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${KEPLIN_BUILD_DIR:-build}"
export KEPLIN_BUILD_DIR="$(cd "$build_dir" && pwd)"

ctest --test-dir "$build_dir" --output-on-failure -j 8

scripts/with-display.sh node --test --test-concurrency="${KEPLIN_E2E_CONCURRENCY:-4}" --test-timeout=180000 tests/e2e/
