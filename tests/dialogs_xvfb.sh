#!/usr/bin/env bash
# The requesters' real GTK dialogs on a private Xvfb display, driven with xdotool through
# dialogs-probe. Arguments: build directory, source directory. Exit 77 when Xvfb or xdotool
# is missing.
set -uo pipefail

build=${1:?build directory}
probe="$build/tools/dialogs/dialogs-probe"
helper="$build/vellanor-dialogs"

source "$(dirname "$0")/xvfb_support.bash"
xvfb_script_start Xvfb xdotool
[[ -x "$probe" && -x "$helper" ]] || fail "dialogs-probe or vellanor-dialogs is not built"
probe_pid=""
xvfb_cleanup_first() { [[ -n "$probe_pid" ]] && kill -- "-$probe_pid" 2>/dev/null; }
start_xvfb 1280x1024 || exit 1
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local"
export XDG_CACHE_HOME="$work/home/.cache" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
export GIO_USE_VFS=local GDK_BACKEND=x11 VELLANOR_DIALOGS="$helper"
mkdir -p "$HOME" "$work/files/sub"
touch "$work/files/alpha.txt" "$work/files/beta.dat"
files="$work/files"

failures=0
# How often a case runs its key sequence before it counts as failed: keys that reach a dialog
# still settling (a chooser loading its folder) can be lost, which shows in the result.
ATTEMPTS=3
# Seconds after the keys by which a dialog that took them all has closed (a typed text counts
# as taken once the dialog's entry shows it).
KEYS_TAKEN_BOUND=30

# A folder for a picture of each dialog that stays open after its keys, when the caller names
# one in DIALOGS_SHOTS (a look at the dialog tells which of its keys were lost).
shots=${DIALOGS_SHOTS:-}
shot_count=0

# show_stuck_dialog TITLE: says which window has the focus and which windows are mapped, and
# saves a picture of the screen into $shots when it is set and ImageMagick's import is there.
show_stuck_dialog() {
    echo "     focus: $(xdotool getwindowfocus getwindowname 2>/dev/null)"
    echo "     mapped windows:"
    xwininfo -root -tree 2>/dev/null | grep -E '^ +0x[0-9a-f]+ ' | while read -r id _; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' &&
            xwininfo -root -tree 2>/dev/null | grep -m 1 "^ *$id "
    done
    [[ -n "$shots" ]] && command -v import >/dev/null || return 0
    shot_count=$((shot_count + 1))
    mkdir -p "$shots"
    import -window root "$shots/$shot_count-${1// /-}.png" 2>/dev/null &&
        echo "     picture: $shots/$shot_count-${1// /-}.png"
}

# wait_ready NAME_PATTERN PID: waits until the dialog's window says it is ready for keys (the
# helper sets its role from the dialog's own loop once nothing else is pending: keys sent while
# it is still being set up may be lost); fails when PID ends first, or after the bound.
wait_ready() {
    local pattern=$1 pid=$2 window role end=$((SECONDS + XVFB_BOUND))
    while :; do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        if [[ -n "$window" ]]; then
            role=$(xprop -id "$window" WM_WINDOW_ROLE 2>/dev/null || true)
            [[ "$role" == *'"vellanor-dialog-ready"'* ]] && return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        ((SECONDS < end)) || { echo "     $pattern: not ready in $XVFB_BOUND s"; return 1; }
        sleep "$XVFB_POLL"
    done
}

# entry_text WINDOW: the text of the dialog's focused entry, as the helper keeps it in the
# window's _VELLANOR_ENTRY_TEXT property (empty before an entry had the focus).
entry_text() {
    xprop -id "$1" -notype _VELLANOR_ENTRY_TEXT 2>/dev/null |
        sed -n 's/^_VELLANOR_ENTRY_TEXT = "\(.*\)"$/\1/p'
}

# wait_entry NAME_PATTERN TEXT PID: waits until the dialog's entry begins with TEXT (a chooser
# completes a folder's name with its "/"): the dialog has then taken the keys that typed it,
# which on a busy machine can be tens of seconds after they were sent (the location entry loads
# each folder of the path for its completions, and a crowded /tmp stops the dialog's loop).
# Fails when PID ends first, or after the bound, saying what the entry held.
wait_entry() {
    local pattern=$1 text=$2 pid=$3 window seen="" end=$((SECONDS + XVFB_BOUND))
    while :; do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        [[ -n "$window" ]] && seen=$(entry_text "$window")
        [[ -n "$seen" && "$seen" == "$text"* ]] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        ((SECONDS < end)) || { echo "     the entry held \"$seen\" after $XVFB_BOUND s"; return 1; }
        sleep "$XVFB_POLL"
    done
}

# dialog_open NAME_PATTERN: whether a visible window's name matches.
dialog_open() { [[ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]]; }

# wait_closed TITLE: waits until the dialog has closed, at most KEYS_TAKEN_BOUND seconds.
wait_closed() {
    local title=$1 end=$((SECONDS + KEYS_TAKEN_BOUND))
    while dialog_open "^$title\$"; do
        ((SECONDS < end)) || return 1
        sleep "$XVFB_POLL"
    done
}

# attempt TITLE "KEYS..." PROBE_ARGS...: runs the probe, waits for the dialog's window to be
# mapped and focused, sends the keys (each word a key name, or "type:TEXT", which waits for the
# dialog's entry to show TEXT before the next key), waits for the probe to end and sets got to
# its last line (or to what went wrong).
attempt() {
    local title=$1 keys=$2
    shift 2
    wait_gone "^$title\$" || { got="(an earlier dialog is still open)"; return; }
    # timeout leads a process group of its own: the probe and the helper it starts.
    timeout -k 5 900 "$probe" "$@" >"$work/out" 2>"$work/err" &
    probe_pid=$!
    if find_window "^$title\$" "$probe_pid" >/dev/null &&
        wait_ready "^$title\$" "$probe_pid" &&
        focus_window "^$title\$" "$probe_pid" >/dev/null; then
        local key typed=1
        for key in $keys; do
            case $key in
            type:*)
                xdotool type --delay 40 "${key#type:}"
                wait_entry "^$title\$" "${key#type:}" "$probe_pid" || { typed=0; break; }
                ;;
            *) xdotool key "$key" ;;
            esac
        done
        # A dialog that took every key closes within moments, however busy the machine; one
        # still open long after lost some. A closed one may take its time to hand its result
        # over.
        local rc=124
        ((typed)) && wait_closed "$title" && { wait_exit "$probe_pid"; rc=$?; }
        if ((!typed)); then
            got="(the entry did not show the typed text)"
            show_stuck_dialog "$title"
        elif [[ $rc -eq 124 ]]; then
            got="(the dialog was still open $KEYS_TAKEN_BOUND s after the keys)"
            show_stuck_dialog "$title"
        else
            got=$(tail -n 1 "$work/out")
        fi
    else
        got="(no dialog to type into)"
    fi
    kill -- "-$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
    probe_pid=""
}

# check NAME WINDOW_TITLE EXPECTED "KEYS..." PROBE_ARGS...: compares the probe's result with
# EXPECTED, running the sequence again when it differs.
check() {
    local name=$1 title=$2 expected=$3 keys=$4 try got
    shift 4
    for try in $(seq "$ATTEMPTS"); do
        attempt "$title" "$keys" "$@"
        if [[ "$got" == "$expected" ]]; then
            local note=""
            [[ $try -gt 1 ]] && note=" (attempt $try)"
            echo "ok   $name$note"
            return
        fi
        # The probe's own output, for telling why an attempt failed.
        echo "     $name: attempt $try got \"$got\"; the probe printed:"
        cat "$work/out" "$work/err"
    done
    echo "FAIL $name: expected \"$expected\", got \"$got\" in $ATTEMPTS attempts"
    cat "$work/out"
    failures=$((failures + 1))
}

check "open: preset folder and name" "Probe Open" "result=$files/alpha.txt" "Return" \
    open "Probe Open" "$files/alpha.txt" "Text|*.txt|All|*.*" 2
# A typed path goes into the location field opened with ctrl+l: a leading "/" typed into the
# file list opens it too, but on a busy machine the rest can reach the list's search first.
# Return is pressed once, after the field shows the path: one pressed again while the chooser
# still looks the typed file up starts that look-up anew.
check "open: typed path" "Probe Open" "result=$files/beta.dat" \
    "ctrl+l type:$files/beta.dat Return" open "Probe Open" @none "Data|*.dat" 1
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
check "folder: typed path" "Probe Folder" "result=$files/sub/" \
    "ctrl+l type:$files/sub Return" folder "Probe Folder" /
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
