#!/usr/bin/env bash
# Builds both releases with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their
# own, runs every test, then compares each pair of a corpus of damaged and hostile drawings in the
# console host of both releases. Any sanitizer report, crash or hang fails the run, leaks included.
# Run by hand: it takes a while. DWGDELTA_JOBS sets how many compile and test jobs run at once
# (8 unless set).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${DWGDELTA_SANITIZE_DIR:-$here/build-sanitize}
jobs=${DWGDELTA_JOBS:-8}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDWGDELTA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" -j"$jobs"

# What is let off, each with why, is in the two suppression files beside this script: third-party
# libraries only.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/scripts/sanitize-leaks.supp:print_suppressions=0}
# Some tests load the other release's module into a host, to see it refused: both releases' platform
# libraries are then in one process, with the same globals of the same sizes. Globals of one name
# and different sizes are still reported.
export ASAN_OPTIONS=${ASAN_OPTIONS:-suppressions=$here/scripts/sanitize-address.supp:detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:detect_odr_violation=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The window tests run on an X server of this run's own, as scripts/test.sh runs them: offscreen,
# every test that reads the screen would skip.
source "$here/scripts/xvfb.sh"
start_xvfb sanitize
failed=0
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs" --timeout 900 || failed=1

corpus="$build_dir/damaged-drawings"
rm -rf "$corpus"
python3 "$here/scripts/damaged_drawings.py" "$corpus"
for release in 15 17; do
  for case_dir in "$corpus"/*/; do
    case_dir=${case_dir%/}
    name=$(basename "$(ls "$case_dir/old")")
    cp "$build_dir/modules/dwgdelta$release.arx" "$case_dir/dwgdelta.arx"
    log="$case_dir/r$release.log"
    # A hang is a failure too: every case ends within the minute even under the sanitizers.
    status=0
    printf -- '-CMPDWG\n%s\n%s\n' "$case_dir/old/$name" "$case_dir/new/$name" |
      timeout 300 "$build_dir/cadhost/cadhost$release" --console --load "$case_dir/dwgdelta.arx" >"$log" 2>&1 || status=$?
    if ((status == 124)) || grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$log" || ((status > 1)); then
      echo "sanitize: r$release $(basename "$case_dir"): status $status" >&2
      tail -n 30 "$log" >&2
      failed=1
    fi
  done
done
if ((failed)); then
  echo "sanitize: FAILED" >&2
  exit 1
fi
echo "sanitize: clean"
