#!/usr/bin/env bash
# Seeds the DXF reader's fuzz target with small slices of the shared drawings: the start of every
# file (header variables), a stretch of its entities closed by ENDSEC and EOF, small files whole, and
# the first kilobytes of the binary ones.
#   bash fuzz/make_seeds.sh [shared-drawings-folder] [corpus-folder]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shared=${1:-$here/../shared/drawings}
out=${2:-$here/build-fuzz/corpus}
mkdir -p "$out"

ending=$'  0\nENDSEC\n  0\nEOF\n'
while IFS= read -r -d '' file; do
  name=$(printf '%s' "${file#"$shared"/}" | tr '/ ' '__')
  size=$(stat -c %s "$file")
  if head -c 18 "$file" | grep -qa "AutoCAD Binary DXF"; then
    head -c 2048 "$file" >"$out/$name.head"
    ((size < 24000)) && cp "$file" "$out/$name"
    continue
  fi
  ((size < 8000)) && cp "$file" "$out/$name"
  { head -n 120 "$file"; printf '%s' "$ending"; } >"$out/$name.head"
  first=$(grep -n -m1 -a '^ENTITIES' "$file" | cut -d: -f1 || true)
  if [[ -n $first ]]; then
    { printf '  0\nSECTION\n  2\n'; sed -n "${first},$((first + 160))p" "$file"; printf '%s' "$ending"; } >"$out/$name.entities"
  fi
done < <(find "$shared" -type f \( -name '*.dxf' -o -name '*.dxfb' \) -print0)
echo "seeds: $(ls "$out" | wc -l) files in $out"
