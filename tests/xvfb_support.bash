# Helpers for the scripts that drive programs under a private X server: their common start
# (xvfb_script_start), and waits for a condition (a display number written, a window mapped,
# focus taken, a process ended) that give up only after a generous bound, so that a slow or
# busy machine never trips one; a bound that runs out means the case is stuck. A wait for a
# program's window fails at once when the program ends or shows a start-up message instead.

# Seconds for a server, a window or a focus change to appear, and for a program to end once it
# was asked to. Measured on bash's SECONDS, so that waiting starts no process but the poll.
XVFB_BOUND=${XVFB_BOUND:-240}
# Seconds a program has to end on SIGTERM at clean-up before it is killed.
XVFB_STOP_BOUND=${XVFB_STOP_BOUND:-20}
# Seconds between two looks at a condition: often enough to add little to a test, seldom
# enough that the looking does not load a busy machine further.
XVFB_POLL=0.1

XVFB_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# In the sanitizer build, leaks of the system libraries SDL drives are not ours to report.
export LSAN_OPTIONS="suppressions=$XVFB_SOURCE_DIR/tests/lsan.supp:fast_unwind_on_malloc=0"

fail() { echo "FAIL: $*"; exit 1; }

# xvfb_script_start [--skip-code N] [--work-prefix NAME] TOOL...: the start of every script
# here. Skips the script (exit code N, default 77) when a TOOL is not installed; makes the
# scratch folder $work (under TMPDIR, named NAME-XXXXXX when given); empties xvfb_pid, game_pid
# and wm_pid; at exit runs the caller's xvfb_cleanup_first when it defines one, ends game_pid,
# wm_pid and the server, and removes $work.
xvfb_script_start() {
    local skip_code=77 prefix= tool
    while [[ $# -gt 0 ]]; do
        case "$1" in
            --skip-code) skip_code=$2; shift 2 ;;
            --work-prefix) prefix=$2; shift 2 ;;
            *) break ;;
        esac
    done
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit "$skip_code"; }
    done
    if [[ -n "$prefix" ]]; then
        work=$(mktemp -d "${TMPDIR:-/tmp}/$prefix-XXXXXX")
    else
        work=$(mktemp -d)
    fi
    xvfb_pid=; game_pid=; wm_pid=
    trap xvfb_script_end EXIT
}

xvfb_script_end() {
    if declare -F xvfb_cleanup_first >/dev/null; then xvfb_cleanup_first || true; fi
    xvfb_stop_all
    rm -rf "$work"
}

# end_program PID: ends the caller's child PID with SIGTERM, with SIGKILL when it is still
# there after XVFB_STOP_BOUND seconds; nothing when PID is empty.
end_program() {
    [[ -n "$1" ]] || return 0
    local rc=0
    kill "$1" 2>/dev/null || true
    wait_exit "$1" "$XVFB_STOP_BOUND" >/dev/null 2>&1 || rc=$?
    if [[ $rc -eq 124 ]]; then kill -9 "$1" 2>/dev/null || true; fi
    wait "$1" 2>/dev/null || true
}

# Ends the game, the window manager and the server, and empties their pids.
xvfb_stop_all() {
    end_program "$game_pid"
    end_program "$wm_pid"
    end_program "$xvfb_pid"
    game_pid=; wm_pid=; xvfb_pid=
}

# start_xvfb WIDTHxHEIGHT [SERVER OPTION...]: starts Xvfb on a display number it picks itself
# (so parallel tests never share one), exports DISPLAY, XDG_CONFIG_HOME and XDG_DATA_HOME (in
# $work) and sets
# xvfb_pid. -noreset: a server resets when its last client leaves and refuses connections
# meanwhile, and a program started then (or SDL's probe of the display, then the display
# itself) would find no display.
start_xvfb() {
    local size=$1
    shift
    : >"$work/display" # emptied here: the server's own redirection may come after the first look
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local end=$((SECONDS + XVFB_BOUND))
    until [[ -s "$work/display" ]]; do
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended: $(cat "$work/xvfb.log")"; return 1; }
        ((SECONDS < end)) || { echo "Xvfb gave no display in $XVFB_BOUND s"; return 1; }
        sleep "$XVFB_POLL"
    done
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset WAYLAND_DISPLAY
    # The game's settings, best scores and recordings go to the test's own folders, never the
    # user's.
    export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data-home"
}

# The program's log (its standard error), set by a caller that keeps one: a start-up message is
# then named by its text.
xvfb_log=
xvfb_box_looked=-1

# program_gone PID: true when PID has ended or shows a start-up message box (a window titled
# "Error", which SDL names in UTF-8 only, so xdotool cannot match it); says which on stderr.
program_gone() {
    local pid=$1 message
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program ended${xvfb_log:+: $(tail -n 3 "$xvfb_log" 2>/dev/null | tr '\n' ' ')}" >&2
        return 0
    fi
    # The window tree is read once a second at most: walking it loads a busy server.
    ((SECONDS != xvfb_box_looked)) || return 1
    xvfb_box_looked=$SECONDS
    xwininfo -root -tree 2>/dev/null | grep -q '^ *0x[0-9a-f]* "Error": ' || return 1
    message=$([[ -n "$xvfb_log" ]] && grep '^Error: ' "$xvfb_log" 2>/dev/null | tail -n 1)
    echo "the program shows a start-up message: ${message:-a box titled Error}" >&2
    return 0
}

# find_window NAME_PATTERN PID: prints the first visible window whose name matches, once PID
# has mapped it; fails when PID ends or shows a start-up message first, or after the bound.
find_window() {
    local pattern=$1 pid=$2 window end=$((SECONDS + XVFB_BOUND))
    while :; do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        [[ -n "$window" ]] && { echo "$window"; return 0; }
        program_gone "$pid" && { echo "no window \"$pattern\"" >&2; return 1; }
        ((SECONDS < end)) || { echo "no window \"$pattern\" in $XVFB_BOUND s" >&2; return 1; }
        sleep "$XVFB_POLL"
    done
}

# focus_window NAME_PATTERN PID: gives the visible window whose name matches the keyboard focus
# (without a window manager nothing else does) and prints it once the server reports it
# focused. The window is looked up at each try: a program may replace the window it mapped
# first (SDL does when its renderer needs other window flags).
focus_window() {
    local pattern=$1 pid=$2 window end=$((SECONDS + XVFB_BOUND))
    while :; do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        if [[ -n "$window" ]]; then
            timeout -k 1 10 xdotool windowfocus --sync "$window" 2>/dev/null
            [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$window" ]] && { echo "$window"; return 0; }
        fi
        program_gone "$pid" && { echo "no window \"$pattern\" to focus" >&2; return 1; }
        ((SECONDS < end)) || { echo "window \"$pattern\" took no focus in $XVFB_BOUND s" >&2; return 1; }
        sleep "$XVFB_POLL"
    done
}

# wait_gone NAME_PATTERN: returns once no visible window's name matches.
wait_gone() { wait_gone_within "$1" "$XVFB_BOUND"; }

# wait_gone_within NAME_PATTERN SECONDS: the same, failing after SECONDS.
wait_gone_within() {
    local end=$((SECONDS + $2))
    while [[ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]]; do
        ((SECONDS < end)) || { echo "window \"$1\" still there after $2 s" >&2; return 1; }
        sleep "$XVFB_POLL"
    done
}

# wait_exit PID [SECONDS]: waits for the caller's child PID to end and returns its exit code;
# 124 when it still runs after SECONDS (default the bound).
wait_exit() {
    local pid=$1 end=$((SECONDS + ${2:-$XVFB_BOUND}))
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS < end)) || return 124
        sleep "$XVFB_POLL"
    done
    wait "$pid"
}

# stats_frames LOG: the last count of presented frames that VELLANOR_STATS wrote to LOG (0
# before the first).
stats_frames() {
    awk '/^vellanor: frames / { n = $3 } END { print n + 0 }' "$1"
}

# node_verify PEER RECORDING DATA REFERENCE: verifies RECORDING with the web build's replay tool
# under Node.js and fails unless it prints what REFERENCE (the native tool's output) holds;
# says "skipped" when $source_dir/build-web has no such tool.
node_verify() {
    local node tool="$source_dir/build-web/tools/replay/vellanor-replay.js"
    node=$(command -v node || command -v nodejs)
    if [[ -z "$node" || ! -f "$tool" ]]; then
        echo "skipped: no Node tool in $source_dir/build-web (make web builds it)"
        return 0
    fi
    "$node" "$tool" --data "$3" --verify "$2" >"$work/node.out" 2>&1 ||
        fail "the Node tool does not verify the $1 recording: $(head -c 600 "$work/node.out")"
    cmp -s "$4" "$work/node.out" || fail "the Node tool differs: $(diff "$4" "$work/node.out")"
    echo "ok: the $1 recording verifies with the Node tool of build-web, line for line"
}
