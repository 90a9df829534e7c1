#!/usr/bin/env bash
# The programs' resources, read from the exe files as a Windows shell would: the game's icon
# (the bee at 16 to 256 pixels, its 32-pixel image the desktop's PNG), the version information
# and the manifest of the game and the replay tool; and the zip's exe stripped of debug
# information, with zlib linked in. Arguments: the Windows build dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
for tool in wrestool icotool compare zip unzip; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
game="$build/vellanor.exe"
replay="$build/tools/replay/vellanor-replay.exe"
[[ -f "$game" && -f "$replay" ]] || { echo "FAIL: the programs are not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vellanor-resources-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# --- the icon ---
wrestool -x -t 14 "$game" -o "$work/game.ico" 2>/dev/null || fail "the game has no icon"
sizes=$(icotool -l "$work/game.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32.*/\1x\2/p' | tr '\n' ' ')
[[ "$sizes" == "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ]] || fail "icon sizes: $sizes"
icotool -x -w 32 -o "$work/icon-32.png" "$work/game.ico" || fail "the 32-pixel icon does not decode"
differ=$(compare -metric AE "$work/icon-32.png" "$build/icons/vellanor-32.png" null: 2>&1)
[[ "$differ" == 0 ]] || fail "the 32-pixel icon differs from the bee's PNG in $differ pixels"
icotool -x -w 16 -o "$work/icon-16.png" "$work/game.ico" || fail "the 16-pixel icon does not decode"
opaque=$(convert "$work/icon-16.png" -alpha extract -threshold 50% -format '%[fx:round(mean*256)]' info:)
((opaque > 40 && opaque < 220)) || fail "the 16-pixel icon is not the bee on a clear ground ($opaque of 256 opaque)"
echo "ok: the game's icon has the bee at $sizes"

# --- the version and the manifest, of both programs ---
version=$(sed -n 's/^project(vellanor VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
for exe in "$game" "$replay"; do
    name=$(basename "$exe" .exe)
    strings=$(wrestool -x --raw -t 16 "$exe" 2>/dev/null | strings -el)
    for field in ProductName Vellanor FileVersion "$version" OriginalFilename "$name.exe"; do
        grep -qxF "$field" <<<"$strings" || fail "$name: no '$field' in its version information"
    done
    manifest=$(wrestool -x --raw -t 24 "$exe" 2>/dev/null)
    grep -q '<activeCodePage[^>]*>UTF-8</activeCodePage>' <<<"$manifest" || fail "$name: no UTF-8 code page"
    grep -q '<dpiAware[^>]*>true</dpiAware>' <<<"$manifest" || fail "$name: not DPI-aware"
    # Windows 7 is the oldest version named.
    grep -q 'supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"' <<<"$manifest" ||
        fail "$name: Windows 7 not among the supported versions"
    echo "ok: $name.exe carries version $version and its manifest"
done

# --- the zip's exe ---
"$source_dir/platform/win32/package.sh" "$build" "$work/game.zip" >/dev/null || fail "package"
unzip -q "$work/game.zip" -d "$work/unzipped" || fail "the zip does not unpack"
shipped="$work/unzipped/vellanor/vellanor.exe"
x86_64-w64-mingw32-objdump -h "$shipped" | grep -q '\.debug_' && fail "the zip's exe has debug sections"
wrestool -l "$shipped" | grep -q 'type=group_icon' || fail "stripping lost the icon"
echo "ok: the zip's exe is stripped: $(stat -c %s "$shipped") bytes (built: $(stat -c %s "$game"))"
# zlib is linked in, as the C++ runtime is: the zip holds no DLL for it.
dlls=$(x86_64-w64-mingw32-objdump -p "$shipped" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')
grep -qi 'zlib\|libz' <<<"$dlls" && fail "the exe imports zlib from a DLL: $dlls"
echo "ok: the exe imports only $dlls"
