#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests (CTest), then the end-to-end tests of the
# real program in a private X server with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${KEPLIN_BUILD_DIR:-build}"
export KEPLIN_BUILD_DIR="$(cd "$build_dir" && pwd)"

ctest --test-dir "$build_dir" --output-on-failure -j 8

# A display of our own, so that the tests never draw on the user's screen.
display_number=$((90 + RANDOM % 100))
while [ -e "/tmp/.X11-unix/X$display_number" ]; do display_number=$((display_number + 1)); done
export DISPLAY=":$display_number"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "${openbox_pid:-}" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 0.5

node --test --test-concurrency="${KEPLIN_E2E_CONCURRENCY:-4}" --test-timeout=180000 tests/e2e/
