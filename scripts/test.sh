#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests (CTest), then the end-to-end tests of the
# real program, each test file in an X display of its own. Warnings fail the build here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
source scripts/test-node.sh
use_test_node
KEPLIN_WERROR=ON scripts/build.sh
build_dir="${KEPLIN_BUILD_DIR:-build}"
export KEPLIN_BUILD_DIR="$(cd "$build_dir" && pwd)"

ctest --test-dir "$build_dir" --output-on-failure -j 8

# Each test file starts an X display of its own (see tests/e2e/harness.mjs), so files can run side by side.
KEPLIN_E2E_DISPLAY=per-file node --test --test-concurrency="${KEPLIN_E2E_CONCURRENCY:-4}" --test-timeout=300000 tests/e2e/
