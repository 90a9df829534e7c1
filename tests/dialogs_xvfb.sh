#!/usr/bin/env bash
# The requesters' real GTK dialogs on a private Xvfb display, driven with xdotool through
# dialogs-probe. Arguments: build directory, source directory. Exit 77 when Xvfb or xdotool
# is missing.
set -uo pipefail

build=${1:?build directory}
probe="$build/tools/dialogs/dialogs-probe"
helper="$build/vellanor-dialogs"

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "Xvfb or xdotool is missing: skipped"
    exit 77
}
[[ -x "$probe" && -x "$helper" ]] || {
    echo "dialogs-probe or vellanor-dialogs is not built" >&2
    exit 1
}

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

export DISPLAY=":$(head -1 "$work/display")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local"
export XDG_CACHE_HOME="$work/home/.cache" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
export GIO_USE_VFS=local GDK_BACKEND=x11 VELLANOR_DIALOGS="$helper"
unset WAYLAND_DISPLAY
mkdir -p "$HOME" "$work/files/sub"
touch "$work/files/alpha.txt" "$work/files/beta.dat"
files="$work/files"

failures=0

# check NAME WINDOW_TITLE EXPECTED "KEYS..." PROBE_ARGS...: runs the probe, waits for the
# dialog's window, focuses it, sends the keys (each word "type:TEXT" or a key name), and
# compares the probe's last line with EXPECTED.
check() {
    local name=$1 title=$2 expected=$3 keys=$4
    shift 4
    timeout 90 "$probe" "$@" >"$work/out" 2>"$work/err" &
    local probe_pid=$!
    local window
    window=$(timeout 45 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
    if [[ -z "$window" ]]; then
        echo "FAIL $name: no window \"$title\" appeared"
        kill "$probe_pid" 2>/dev/null
        wait "$probe_pid" 2>/dev/null
        failures=$((failures + 1))
        return
    fi
    sleep 1.5 # the chooser loads its folder after the window maps
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.3
    local key
    for key in $keys; do
        if [[ $key == type:* ]]; then
            xdotool type --delay 40 "${key#type:}"
        else
            xdotool key "$key"
        fi
        sleep 0.5
    done
    wait "$probe_pid"
    local got
    got=$(tail -1 "$work/out")
    if [[ "$got" == "$expected" ]]; then
        echo "ok   $name"
    else
        echo "FAIL $name: expected \"$expected\", got \"$got\""
        cat "$work/out" "$work/err"
        failures=$((failures + 1))
    fi
}

check "open: preset folder and name" "Probe Open" "result=$files/alpha.txt" "Return" \
    open "Probe Open" "$files/alpha.txt" "Text|*.txt|All|*.*" 2
check "open: typed path" "Probe Open" "result=$files/beta.dat" "type:$files/beta.dat Return" \
    open "Probe Open" @none "Data|*.dat" 1
# The first Escape closes the name field's completion list, the second the dialog.
check "open: Escape" "Probe Open" "result=" "Escape Escape" \
    open "Probe Open" "$files/alpha.txt" @none 0
check "save: new name in an existing folder" "Probe Save" "result=$files/new.txt" "Return" \
    save "Probe Save" "$files/new.txt" "Text|*.txt" 1
check "save: typed name" "Probe Save" "result=$files/sub/other.txt" \
    "ctrl+a type:$files/sub/other.txt Return" save "Probe Save" "$files/new.txt" @none 0
check "save: Escape" "Probe Save" "result=" "Escape" save "Probe Save" "$files/new.txt" @none 0
check "folder: initial folder" "Probe Folder" "result=$files/sub/" "Return" \
    folder "Probe Folder" "$files/sub"
check "folder: root" "Probe Folder" "result=/" "Return" folder "Probe Folder" /
check "folder: typed path" "Probe Folder" "result=$files/sub/" "type:$files/sub Return" \
    folder "Probe Folder" /
check "folder: Escape" "Probe Folder" "result=" "Escape" folder "Probe Folder" "$files"
check "colour: preset colour" "Colour" "result=1" "Return" colour
check "colour: Escape" "Colour" "result=-1" "Escape" colour
check "font: preset face and size" "Font" "result=1 face=DejaVu Sans Mono size=12 colour=0" \
    "Return" font "DejaVu Sans Mono" 12 256
check "font: Escape" "Font" "result=0 face=DejaVu Sans size=0 colour=0" "Escape" \
    font "DejaVu Sans" 10 0
check "printer: confirm" "Print" "result=1" "Down Return" printer
if ! grep -qx "Hello 1" "$work/out"; then
    echo "FAIL printer: no \"Hello 1\" line"
    failures=$((failures + 1))
fi
check "printer: Escape" "Print" "result=0" "Escape" printer

[[ $failures -eq 0 ]] || { echo "$failures dialog checks failed"; exit 1; }
echo "all dialog checks passed"
