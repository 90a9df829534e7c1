#!/usr/bin/env bash
# The Windows replay tool under Wine gives exactly the Linux replay tool's output: the same
# events and the same dumped frames, byte for byte, on scripts that go through the instructions,
# play, a catch, the game over, a level clear and the credits.
# Arguments: the Windows build dir, the source dir, the native build dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
native=${3:-$source_dir/build}
windows_tool="$build/tools/replay/vellanor-replay.exe"
linux_tool="$native/tools/replay/vellanor-replay"
command -v wine >/dev/null || { echo "skipped: wine is not installed"; exit 77; }
[[ -x "$linux_tool" ]] || { echo "skipped: no native replay tool in $native"; exit 77; }
[[ -f "$windows_tool" && -d "$build/data" ]] || { echo "FAIL: the Windows build is incomplete"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vellanor-wine-replay-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Wine's Z: drive is the root of the file system.
win() { echo "Z:$1"; }

check() {
    local name=$1 frames=$2
    local script="$source_dir/platform/win32/tests/scripts/$name.txt"
    mkdir -p "$work/$name/linux" "$work/$name/windows"
    "$linux_tool" --data "$build/data" --script "$script" --dump "$work/$name/linux" \
        --dump-frames "$frames" >"$work/$name/linux.out" 2>&1 || fail "$name: the Linux tool failed"
    # A run that ends before printing anything never reached the game (Wine's own start failed,
    # as it rarely does when a shared prefix is busy): it is tried once more, and said so.
    local attempt status
    for attempt in 1 2; do
        status=0
        "$source_dir/tools/wine/wine-run" "$windows_tool" --data "$(win "$build/data")" \
            --script "$(win "$script")" --dump "$(win "$work/$name/windows")" \
            --dump-frames "$frames" >"$work/$name/windows.out" 2>"$work/$name/windows.err" ||
            status=$?
        [[ $status -eq 0 || -s "$work/$name/windows.out" ]] && break
        echo "note: $name: the Windows tool ended with status $status before any output" \
            "(attempt $attempt): $(cat "$work/$name/windows.err")"
    done
    [[ $status -eq 0 ]] ||
        fail "$name: the Windows tool failed with status $status: $(cat "$work/$name/windows.err")"
    cmp "$work/$name/linux.out" "$work/$name/windows.out" ||
        fail "$name: the events differ: $(diff "$work/$name/linux.out" "$work/$name/windows.out" | head -5)"
    local dumped
    dumped=$(cd "$work/$name/linux" && ls)
    [[ -n "$dumped" ]] || fail "$name: no frames dumped"
    [[ "$dumped" == "$(cd "$work/$name/windows" && ls)" ]] || fail "$name: other frames dumped"
    for f in $dumped; do
        cmp -s "$work/$name/linux/$f" "$work/$name/windows/$f" || fail "$name: $f differs"
    done
    echo "ok: $name: $(wc -l <"$work/$name/linux.out") events and $(wc -w <<<"$dumped") frames match"
}

check session 1,2,258,259,300,302,341,400
check level-clear 1602,1603,1700,1795,1800,2000
# The data folder named with backslashes opens as well as with slashes.
"$source_dir/tools/wine/wine-run" "$windows_tool" --data "$(win "$build/data" | tr / '\\')" \
    --script "$(win "$source_dir/platform/win32/tests/scripts/session.txt")" \
    >"$work/backslashes.out" 2>&1 || fail "a data folder with backslashes: $(cat "$work/backslashes.out")"
cmp -s "$work/session/linux.out" "$work/backslashes.out" || fail "a data folder with backslashes differs"
echo "ok: a data folder named with backslashes gives the same run"
grep -q '^exit 0$' "$work/session/linux.out" || fail "the session does not end with exit 0"
grep -q '^sound 3$' "$work/level-clear/linux.out" || fail "the level is not cleared"
