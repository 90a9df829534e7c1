#!/usr/bin/env bash
# The Debian package as `make deb` makes it (in a build folder of the test's own): dpkg-deb lists
# the program in /usr/games, the data, the desktop entry, the icons, the metadata, the
# compressed manual page and changelog and the copyright file, with the shared libraries
# declared as dependencies; lintian, when installed, reports no error and no warning; and the
# game unpacked into a temporary root, started from another folder under Xvfb, finds its data
# and shows the instructions. Arguments: build dir (for the reference frame), source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
[[ -x "$build/tools/replay/vellanor-replay" ]] || { echo "the replay tool is not built"; exit 1; }

source "$(dirname "$0")/installed_support.bash"
installed_setup make cpack dpkg-deb dpkg-shlibdeps Xvfb import convert compare

make --no-print-directory -C "$source_dir" deb DEB_BUILD="$work/build-deb" JOBS=2 \
    >"$work/make.log" 2>&1 || fail "make deb: $(tail -n 20 "$work/make.log")"
deb=$(find "$work/build-deb/package" -maxdepth 1 -name 'vellanor_*.deb' | head -n 1)
[[ -n "$deb" ]] || fail "no package written: $(tail -n 20 "$work/make.log")"

if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian: $(cat "$work/lintian.log")"
    findings=$(grep -E '^[EW]: ' "$work/lintian.log")
    [[ -z "$findings" ]] || fail "lintian: $findings"
    echo "ok: lintian reports no error and no warning"
else
    echo "skipped: lintian is not installed, the package's check"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libstdc++6 zlib1g; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: '$depends'"
done
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||' >"$work/contents"
prefix=usr
id=org.vellanor.vellanor
for file in games/vellanor share/vellanor/data/bush1.bmp share/vellanor/data/intro.wav \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    share/man/man6/vellanor.6.gz share/doc/vellanor/changelog.gz share/doc/vellanor/copyright \
    share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/vellanor.png; do
    grep -qx "$prefix/$file" "$work/contents" || fail "the package lacks /$prefix/$file"
done
echo "ok: the package holds the game under /$prefix and depends on: $depends"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
installed_plays "$work/root/$prefix/games/vellanor"
echo "ok: the game unpacked into a temporary root finds its data and shows the instructions"
