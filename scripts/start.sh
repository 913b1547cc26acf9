#!/usr/bin/env bash
# Sets up, builds and starts Keplin: installs only what building and running it needs, and builds
# the program alone (scripts/test.sh sets up and builds the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --program
exec "${KEPLIN_BUILD_DIR:-build}/keplin"
