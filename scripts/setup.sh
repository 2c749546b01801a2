#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (only what is missing), and Node.js with the
# DWG converter's npm package from its lock file (tools/dwg2dxf), then configures and builds every
# target of both releases into build/ (or $DWGDELTA_BUILD_DIR).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${DWGDELTA_BUILD_DIR:-$here/build}

# chromium: the tests open the HTML report of dwgdelta-diff in a real headless browser.
# xvfb: the X server the window tests run on; libxcb1-dev: the framework asks that server itself
# whether a window shows yet. parallel: a test runs dwgdelta-diff's shards through GNU parallel.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev fonts-dejavu-core chromium
          libxcb1-dev xvfb parallel)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# DWG files are converted by LibreDWG run with Node.js: Debian's package, unless a node is there.
command -v node >/dev/null 2>&1 || missing+=(nodejs)

updated=0
apt_install() {
  echo "setup: installing $*"
  if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt_get=(sudo apt-get)
  else
    echo "setup: cannot install packages without root. Please run as root:" >&2
    echo "  apt-get update && apt-get install -y $*" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ((!updated)); then
    "${apt_get[@]}" update -qq
    updated=1
  fi
  "${apt_get[@]}" install -y -qq --no-install-recommends "$@" || {
    echo "setup: apt-get could not install: $*" >&2
    exit 1
  }
}

if ((${#missing[@]})); then apt_install "${missing[@]}"; fi
# Debian's nodejs comes without npm; other builds of Node.js bring their own.
command -v npm >/dev/null 2>&1 || apt_install npm

# The converter's npm dependencies, exactly as the lock file pins them; skipped while the installed
# ones are those of the current lock file.
converter=$here/tools/dwg2dxf
stamp=$converter/node_modules/.dwgdelta-lock
lock_sum=$(sha256sum "$converter/package-lock.json" | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ] ||
   [ ! -f "$converter/node_modules/@mlightcad/libredwg-web/package.json" ]; then
  echo "setup: installing the DWG converter's npm packages in tools/dwg2dxf"
  (cd "$converter" && npm ci --no-audit --no-fund --loglevel=error) || {
    echo "setup: npm ci failed in $converter: DWG files cannot be read until it succeeds" >&2
    exit 1
  }
  echo "$lock_sum" >"$stamp"
fi

cmake -S "$here" -B "$build_dir" -G Ninja ${DWGDELTA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
