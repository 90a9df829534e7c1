#!/usr/bin/env bash
# The runtime as an installed library: its component installs into a temporary prefix (and the
# game's own install leaves it out), and examples/ builds on its own against that prefix with
# find_package(VellanorRuntime); the fxdemo so built runs through every scene. Arguments: build
# dir, source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --component VellanorRuntime --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install --component VellanorRuntime: $(cat "$work/install.log")"
for file in include/vellanor/runtime/screen/screen.h include/vellanor/runtime/core/arrays.h \
    include/vellanor/platform/platform.h lib/libvellanor_runtime.a lib/libvellanor_platform.a \
    lib/cmake/VellanorRuntime/VellanorRuntimeConfig.cmake; do
    [[ -s "$work/prefix/$file" ]] || fail "not installed: $file"
done
[[ ! -e "$work/prefix/include/vellanor/runtime/screen/display_state.h" ]] ||
    fail "an internal header was installed"
echo "ok: the runtime's headers, libraries and package are installed"

cmake --install "$build" --prefix "$work/game" >"$work/game.log" 2>&1 || fail "cmake --install: $(cat "$work/game.log")"
[[ ! -e "$work/game/lib" && ! -e "$work/game/include" ]] || fail "the game's install holds the library"
echo "ok: the game's install leaves the library out"

# The example is compiled as the runtime was (a sanitizer build's libraries need its flags).
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
cmake -S "$source_dir/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" -DCMAKE_CXX_FLAGS="$(cache CMAKE_CXX_FLAGS)" \
    -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" >"$work/configure.log" 2>&1 ||
    fail "configuring examples/ against the package: $(cat "$work/configure.log")"
cmake --build "$work/example" -j 2 >"$work/build.log" 2>&1 || fail "building fxdemo: $(cat "$work/build.log")"
grep -q -- "-I$work/prefix/include/vellanor\|-isystem $work/prefix/include/vellanor" \
    "$work/example/CMakeFiles/fxdemo.dir/flags.make" || fail "fxdemo did not take the installed headers"
echo "ok: examples/ builds out of the tree against the installed package"

out=$(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -k 5 120 \
    "$work/example/fxdemo" --frames 21 2>&1)
rc=$?
[[ $rc -eq 0 ]] || fail "the installed-package fxdemo: exit code $rc: $out"
scenes="shadow|fill mask|light map|brighten rectangle|translucent|buffered drawing|gamma fade"
[[ $(grep -cE "^fxdemo: ($scenes)$" <<<"$out") -eq 7 ]] || fail "its scenes were '$out'"
echo "ok: that fxdemo runs through every scene"
