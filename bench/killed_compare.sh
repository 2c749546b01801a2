#!/usr/bin/env bash
# kill -9 at MOMENTS moments (20) spread over a -CMPDWG of ENTITIES entities (300,000) in the
# headless host, each over an earlier result of the same drawing name: after every kill the result
# folder must hold one run's result whole (the earlier one, or the killed run's own when the kill
# came after its very end), and the next run must succeed and leave nothing beside the folder.
#   bash bench/killed_compare.sh [ENTITIES] [MOMENTS]     (build/ of this tree; files in $TMPDIR)
# Prints one line a moment and a summary; exit status 1 when any moment broke the rule.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DWGDELTA_BUILD_DIR:-$here/build}
entities=${1:-300000}
moments=${2:-20}
host="$build/cadhost/cadhost17"
work="${TMPDIR:-/tmp}/dwgdelta-killed-compare"
rm -rf "$work"
mkdir -p "$work/old" "$work/new" "$work/results"
cp "$build/modules/dwgdelta17.arx" "$work/dwgdelta.arx"
printf '[CMP]\nTempPath=%s\n' "$work/results" >"$work/settings.ini"
"$build/bench/make_large_dxf" "$work/old/plan.dxf" "$entities" original >/dev/null
"$build/bench/make_large_dxf" "$work/new/plan.dxf" "$entities" revision >/dev/null
folder="$work/results/compare_plan_dxf"

script() { printf -- '-CMPDWG\n%s\n%s\n' "$work/old/plan.dxf" "$1"; }
run() { script "$1" | "$host" --console --load "$work/dwgdelta.arx" >"$work/host.log" 2>&1; }
# The three files' digests: what "whole" is compared by.
digest() { (cd "$folder" 2>/dev/null && sha256sum cmp.txt compare1.dwg compare2.dwg 2>/dev/null) || true; }
beside() { ls -A "$work/results" | tr '\n' ' '; }

# The killed run's own result, and how long an uninterrupted run takes.
start=$(date +%s.%N)
run "$work/new/plan.dxf"
seconds=$(echo "$(date +%s.%N) - $start" | bc)
revision=$(digest)
run "$work/old/plan.dxf"
earlier=$(digest)
[ -n "$earlier" ] && [ "$earlier" != "$revision" ] || { echo "killed_compare: no earlier result to start from" >&2; exit 1; }
printf 'killed_compare: %s entities, an uninterrupted run takes %.2f s; %s moments\n' "$entities" "$seconds" "$moments"

broken=0 kept=0 replaced=0
for ((moment = 1; moment <= moments; ++moment)); do
  delay=$(echo "$seconds * $moment / ($moments + 1)" | bc -l)
  script "$work/new/plan.dxf" | "$host" --console --load "$work/dwgdelta.arx" >"$work/killed.log" 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  after=$(digest)
  left=$(beside)
  if [ "$after" = "$earlier" ]; then state="the earlier result, whole"; kept=$((kept + 1))
  elif [ "$after" = "$revision" ]; then state="the killed run's result, whole (killed once it was in place)"; replaced=$((replaced + 1))
  else state="MIXED OR PARTIAL"; broken=1
  fi
  next="succeeded"
  if ! run "$work/old/plan.dxf" || [ "$(digest)" != "$earlier" ]; then next="FAILED"; broken=1; fi
  clean="nothing beside"
  if [ "$(beside)" != "compare_plan_dxf " ]; then clean="LEFT: $(beside)"; broken=1; fi
  printf '  moment %2d (%.2f s): %s; left beside: %s; next run %s, %s\n' "$moment" "$delay" "$state" "${left% }" "$next" "$clean"
done
printf 'killed_compare: %d of %d kills left the earlier result whole, %d came once its result was in place; %s\n' \
  "$kept" "$moments" "$replaced" "$( ((broken)) && echo "BROKEN" || echo "every time one run's result, whole, and the next run succeeded")"
rm -rf "$work"
exit "$broken"
