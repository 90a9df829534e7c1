#!/usr/bin/env bash
# `make install` into a prefix whose path holds spaces, from a build folder whose path holds
# spaces too: the program, its data and its manual page land there, and the program names the
# installed data folder among the places it looks. Arguments: build dir, source dir.
set -uo pipefail
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
command -v make >/dev/null || { echo "skipped: make is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix="$work/path with space/usr"
make --no-print-directory -C "$source_dir" install PREFIX="$prefix" \
    INSTALL_BUILD="$work/build with space" JOBS=2 >"$work/make.log" 2>&1 ||
    fail "make install: $(tail -n 20 "$work/make.log")"
for file in bin/vellanor share/vellanor/data/bush1.bmp share/man/man6/vellanor.6.gz; do
    [[ -s "$prefix/$file" ]] || fail "not installed: $prefix/$file"
done
help=$("$prefix/bin/vellanor" --help 2>&1) || fail "the installed program's --help: $help"
grep -qF "$prefix/share/vellanor/data" <<<"$help" || fail "the installed data folder unnamed: $help"
echo "ok: make install into \"$prefix\""
