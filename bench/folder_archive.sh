#!/bin/sh
# Makes an archive of N pairs in two issues (the sample plan and its revision, the shared drawings
# copied unchanged: those are compared in full all the same) and times dwgdelta-diff -r on it with -j 1
# and with -j of every core; with kind dxf or dwg only drawings of that kind. Prints seconds, the
# speed-up as a ratio, and the peak memory of the whole run (the largest one process, as time -v says).
#   bench/folder_archive.sh BUILD_DIR N [dxf|dwg|all] [SHARED_DRAWINGS]
set -eu
build=$1 n=$2 kind=${3:-all} shared=${4:-$(dirname "$0")/../../shared/drawings}
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$build/cadhost/dwgdelta-diff17
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/A" "$work/B" "$work/tmp"
set --
for f in "$here"/samples/plan-rev1.dxf "$shared"/*/*.dxf "$shared"/*/*.dwg; do
  case "$kind:$f" in dxf:*.dwg|dwg:*.dxf) continue ;; esac
  # Drawings the host refuses are no measure of the comparison.
  "$tool" -q "$f" "$f" >/dev/null 2>&1 || continue
  set -- "$@" "$f"
done
i=0
while [ "$i" -lt "$n" ]; do
  for f in "$@"; do
    [ "$i" -lt "$n" ] || break
    d=$((i % 10)); name=$i-$(basename "$f")
    mkdir -p "$work/A/$d" "$work/B/$d"
    cp "$f" "$work/A/$d/$name"
    case "$f" in
      */plan-rev1.dxf) cp "$here/samples/plan-rev2.dxf" "$work/B/$d/$name" ;;
      *) cp "$f" "$work/B/$d/$name" ;;
    esac
    i=$((i + 1))
  done
done
cores=$(nproc)
for j in 1 "$cores"; do
  start=$(date +%s.%N)
  TMPDIR=$work/tmp /usr/bin/time -f "%M" -o "$work/mem$j" "$tool" -r -j "$j" --json "$work/j$j.json" "$work/A" "$work/B" >/dev/null 2>"$work/err$j" || true
  end=$(date +%s.%N)
  echo "$start $end" > "$work/t$j"
done
t1=$(awk '{print $2-$1}' "$work/t1"); tn=$(awk '{print $2-$1}' "$work/t$cores")
cmp -s "$work/j1.json" "$work/j$cores.json" && same=yes || same=no
echo "pairs=$n kind=$kind -j1=${t1}s -j$cores=${tn}s speed-up=$(awk "BEGIN{printf \"%.2f\", $t1/$tn}") per-pair(-j1)=$(awk "BEGIN{printf \"%.3f\", $t1/$n}")s peak-kB(-j1)=$(tail -1 "$work/mem1") peak-kB(-j$cores)=$(tail -1 "$work/mem$cores") json-equal=$same"
