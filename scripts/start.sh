#!/usr/bin/env bash
# Sets up, builds and starts Keplin.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec "${KEPLIN_BUILD_DIR:-build}/keplin"
