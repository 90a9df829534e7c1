#!/usr/bin/env bash
# The installed game: cmake --install into a temporary prefix puts the program, the data, the
# desktop entry, the icons, the AppStream metadata and the manual page in their places, and the
# installed program, started from another folder under Xvfb, finds its data and shows the
# instructions; so does the build's own program, its data beside it. Arguments: build dir, source
# dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
export LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp:fast_unwind_on_malloc=0"
[[ -x "$build/vellanor" && -d "$build/data" ]] || { echo "the game is not built"; exit 1; }

source "$(dirname "$0")/installed_support.bash"
installed_setup Xvfb import convert compare

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
id=org.vellanor.vellanor
for file in bin/vellanor share/vellanor/data/bush1.bmp share/vellanor/data/intro.wav \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" share/man/man6/vellanor.6.gz; do
    [[ -s "$prefix/$file" ]] || fail "not installed: $file"
done
[[ $(find "$prefix/share/vellanor/data" -type f | wc -l) -eq $(find "$build/data" -type f | wc -l) ]] ||
    fail "the installed data folder lacks files of the build's"
grep -qx 'Categories=Game;ArcadeGame;' "$prefix/share/applications/$id.desktop" ||
    fail "the desktop entry's categories"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) ||
        fail "desktop-file-validate: $out"
    [[ -z "$out" ]] || fail "desktop-file-validate: $out"
fi
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) ||
        fail "appstreamcli validate: $out"
fi
for size in 32 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vellanor.png"
    [[ -s "$icon" ]] || fail "no ${size} px icon"
    got=$(identify -format '%wx%h' "$icon" 2>/dev/null)
    [[ "$got" == "${size}x${size}" ]] || fail "the ${size} px icon is $got"
done
echo "ok: cmake --install puts the program, data, desktop entry, icons, metadata and manual page"

installed_plays "$prefix/bin/vellanor"
echo "ok: the installed game started from another folder finds its data and shows the instructions"

installed_plays "$build/vellanor"
echo "ok: the build's program started from another folder finds the data beside it"
