#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (only what is missing), then configures and
# builds every target of both releases into build/ (or $DWGDELTA_BUILD_DIR).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${DWGDELTA_BUILD_DIR:-$here/build}

# xvfb: the X server the window tests run on; libxcb1-dev: the framework asks that server itself
# whether a window shows yet.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev fonts-dejavu-core
          libxcb1-dev xvfb)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt_get=(sudo apt-get)
  else
    echo "setup: cannot install packages without root. Please run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${apt_get[@]}" update -qq
  "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" || {
    echo "setup: apt-get could not install: ${missing[*]}" >&2
    exit 1
  }
fi

cmake -S "$here" -B "$build_dir" -G Ninja ${DWGDELTA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
