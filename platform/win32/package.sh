#!/usr/bin/env bash
# Packs a Windows build into a zip a player unzips and runs: vellanor.exe (stripped of its debug
# information), data/, README.txt.
#   platform/win32/package.sh BUILD_DIR OUT.zip
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# The strip of the exe's own architecture.
strip_for() {
    case $(x86_64-w64-mingw32-objdump -f "$1" | sed -n 's/.*file format //p') in
    pei-i386) echo i686-w64-mingw32-strip ;;
    *) echo x86_64-w64-mingw32-strip ;;
    esac
}
[[ -f "$build/vellanor.exe" && -d "$build/data" ]] || { echo "package: $build is not built" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/vellanor"
"$(strip_for "$build/vellanor.exe")" -o "$stage/vellanor/vellanor.exe" "$build/vellanor.exe"
cp -r "$build/data" "$stage/vellanor/data"
# Windows readers expect CR LF line ends.
sed 's/$/\r/' "$source_dir/platform/win32/README.txt" >"$stage/vellanor/README.txt"
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
rm -f "$out"
(cd "$stage" && TZ=UTC find vellanor -exec touch -d @0 {} + && zip -qrX "$out" vellanor)
echo "wrote $out"
