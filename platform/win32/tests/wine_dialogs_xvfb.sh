#!/usr/bin/env bash
# The requesters on Windows are the system's common dialogs, shown in the program's process:
# under Wine on Xvfb, driven with xdotool through dialogs-probe.exe (open, save, colour, font,
# folder; the printer dialog, which without a printer says so and cancels).
# Arguments: the Windows build dir, the source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
probe="$build/platform/win32/tests/dialogs-probe.exe"
for tool in wine Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[[ -f "$probe" ]] || { echo "FAIL: dialogs-probe.exe is not built"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vellanor-wine-dialogs-XXXXXX")
xvfb_pid=
source "$source_dir/tools/wine/wine_prefix.bash"
cleanup() {
    wine_prefix_remove "$work/wine"
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A prefix of its own: its Wine desktop process then belongs to this X server, whatever other
# tests of the run started in the shared one.
wine_prefix_use "$work/wine"
source "$source_dir/tests/xvfb_support.bash"
start_xvfb 1024x768 || exit 1
wine_prefix_ready || { echo "FAIL: no Wine prefix"; exit 1; }

# The test's files on drive C:.
name=$(basename "$work")
files="$WINEPREFIX/drive_c/$name"
mkdir -p "$files/sub"
touch "$files/alpha.txt" "$files/beta.dat"
c="C:\\$name"

failures=0
# check NAME TITLE EXPECTED "KEYS..." PROBE_ARGS...: runs the probe, waits for the dialog's
# window, focuses it, sends the keys (each word "type:TEXT" or a key name) and compares the
# probe's result line with EXPECTED.
check() {
    local what=$1 title=$2 expected=$3 keys=$4
    shift 4
    (cd "$work" && exec timeout -k 5 120 wine "$probe" "$@") >"$work/out" 2>"$work/err" &
    local probe_pid=$! window
    window=$(timeout -k 5 90 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null |
        head -n 1)
    if [[ -z "$window" ]]; then
        echo "FAIL $what: no window \"$title\""
        kill "$probe_pid" 2>/dev/null
        wait "$probe_pid" 2>/dev/null
        failures=$((failures + 1))
        return
    fi
    xdotool mousemove 1 1 windowfocus --sync "$window" 2>/dev/null
    for key in $keys; do
        if [[ $key == type:* ]]; then
            xdotool type --delay 1 "${key#type:}"
        else
            xdotool key "$key"
        fi
    done
    wait "$probe_pid"
    local got
    got=$(grep '^result=' "$work/out" | tr -d '\r')
    if [[ "$got" == "result=$expected" ]]; then
        echo "ok: $what: result=$expected"
    else
        echo "FAIL $what: expected 'result=$expected', got '$got' $(tr -d '\r' <"$work/err" | tail -n 2)"
        failures=$((failures + 1))
    fi
}

filters='Text|*.txt|All|*.*'
check "open with a preset" Pick "$c\\alpha.txt" Return open Pick "$c\\alpha.txt" "$filters" 1
check "open a typed path" Pick "$c\\beta.dat" "type:$c\\beta.dat Return" open Pick @none "$filters" 2
check "open, Escape" Pick "" Escape open Pick "$c\\alpha.txt" "$filters" 1
check "save under a new name" Keep "$c\\new.txt" Return save Keep "$c\\new.txt" Text\|\*.txt 1
check "save, Escape" Keep "" Escape save Keep "$c\\new.txt" Text\|\*.txt 1
check "colour" Color 1 Return colour
check "font" Font "1 face=DejaVu Sans size=12 colour=0" Return font "DejaVu Sans" 12 256
# Under Wine the first folder browser of a prefix can open without its preset selection (seen
# on a loaded machine; the later ones keep it): the cancelled one goes first.
check "folder, Escape" "Browse for Folder" "" Escape folder Choose "$c\\sub"
check "folder" "Browse for Folder" "$c\\sub\\" Return folder Choose "$c\\sub"
check "printer without a printer" Print 0 Return printer

[[ $failures -eq 0 ]] || { echo "$failures dialog checks failed"; exit 1; }
