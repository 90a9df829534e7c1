#!/usr/bin/env bash
# The Debian package: CPack writes it from the build, dpkg-deb lists the program, the data, the
# desktop entry, the icons, the metadata and the manual page with the shared libraries declared
# as dependencies, and the game unpacked into a temporary root, started from another folder under
# Xvfb, finds its data and shows the instructions. Arguments: build dir, source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
export LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp:fast_unwind_on_malloc=0"
[[ -f "$build/CPackConfig.cmake" && -x "$build/vellanor" ]] || { echo "the game is not built"; exit 1; }

source "$(dirname "$0")/installed_support.bash"
installed_setup cpack dpkg-deb dpkg-shlibdeps Xvfb import convert compare

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
deb=$(find "$work/package" -maxdepth 1 -name 'vellanor_*.deb' | head -n 1)
[[ -n "$deb" ]] || fail "no package written: $(cat "$work/cpack.log")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libstdc++6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: '$depends'"
done
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||' >"$work/contents"
prefix=$(sed -n 's|/bin/vellanor$||p' "$work/contents")
[[ -n "$prefix" ]] || fail "the package holds no bin/vellanor"
id=org.vellanor.vellanor
for file in bin/vellanor share/vellanor/data/bush1.bmp share/vellanor/data/intro.wav \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    share/man/man6/vellanor.6 share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/vellanor.png; do
    grep -qx "$prefix/$file" "$work/contents" || fail "the package lacks /$prefix/$file"
done
echo "ok: the package holds the game under /$prefix and depends on: $depends"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
installed_plays "$work/root/$prefix/bin/vellanor"
echo "ok: the game unpacked into a temporary root finds its data and shows the instructions"
