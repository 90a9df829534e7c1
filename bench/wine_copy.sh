#!/usr/bin/env bash
# The background's one-block copy by the blitter and by the C library's memcpy, natively and as
# a 32- and a 64-bit Windows program under Wine; RUNS (default 5) runs of each.
#   bench/wine_copy.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-release/wine-copy}
runs=${RUNS:-5}
mkdir -p "$out"
sources=("$root/bench/wine/copy_compare.cpp" "$root/runtime/screen/blit_kernels.cpp"
    "$root/runtime/screen/vector_support.cpp")
flags=(-std=c++20 -O3 -DNDEBUG -I"$root")
g++ "${flags[@]}" "${sources[@]}" -o "$out/copy_compare"
i686-w64-mingw32-g++-posix "${flags[@]}" -msse2 -mfpmath=sse -static "${sources[@]}" \
    -o "$out/copy_compare-x86.exe"
x86_64-w64-mingw32-g++-posix "${flags[@]}" -static "${sources[@]}" -o "$out/copy_compare-x64.exe"
for ((run = 1; run <= runs; ++run)); do
    echo "native:     $("$out/copy_compare")"
    echo "wine x86:   $("$root/tools/wine/wine-run" "$out/copy_compare-x86.exe" 2>/dev/null)"
    echo "wine x64:   $("$root/tools/wine/wine-run" "$out/copy_compare-x64.exe" 2>/dev/null)"
done
