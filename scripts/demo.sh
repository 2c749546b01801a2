#!/usr/bin/env bash
# Sets everything up (packages, configure, build), then compares the two sample revisions with
# -CMPDWG in the headless host and shows where the result folder is and what it found.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${DWGDELTA_BUILD_DIR:-$here/build}
release=${DWGDELTA_RELEASE:-17}

bash "$here/scripts/setup.sh"

printf -- '-CMPDWG\n%s\n%s\n' "$here/samples/plan-rev1.dxf" "$here/samples/plan-rev2.dxf" |
  "$build_dir/cadhost/cadhost$release" --console --load "$build_dir/modules/dwgdelta$release.arx"
