#!/usr/bin/env bash
# The tree as a subproject of another build: an outer project that add_subdirectory()s it
# configures, and the level generator builds and writes the level records into the tree's own
# build folder, not the outer one's. Arguments: build dir, source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

mkdir "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<OUTER
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES CXX)
add_subdirectory("$source_dir" vellanor)
OUTER
cmake -S "$work/outer" -B "$work/build" -DVELLANOR_TESTS=OFF -DVELLANOR_BENCH=OFF \
    -DVELLANOR_DIALOGS=OFF -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" \
    -DCMAKE_CXX_FLAGS="$(cache CMAKE_CXX_FLAGS)" >"$work/configure.log" 2>&1 ||
    fail "configuring as a subproject: $(cat "$work/configure.log")"
echo "ok: the tree configures as a subproject"

cmake --build "$work/build" --target vellanor_levels -j 2 >"$work/build.log" 2>&1 ||
    fail "building the level records as a subproject: $(cat "$work/build.log")"
[[ -s "$work/build/vellanor/generated/game/level_data.h" ]] ||
    fail "the level records are not in the subproject's own build folder"
[[ ! -e "$work/build/generated" ]] || fail "the subproject wrote into the outer build folder"
echo "ok: its generated files go to its own build folder"
