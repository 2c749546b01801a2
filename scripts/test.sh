#!/usr/bin/env bash
# Sets everything up (packages, configure, build) and runs every test of both releases.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${DWGDELTA_BUILD_DIR:-$here/build}

bash "$here/scripts/setup.sh"

# The window tests on an X server of this run's own where no display is given (scripts/xvfb.sh).
source "$here/scripts/xvfb.sh"
start_xvfb test
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
