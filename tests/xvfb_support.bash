# Helpers for the scripts that drive programs under a private X server. Each waits for a
# condition (a display number written, a window mapped, focus taken, a process ended) and gives
# up only after a generous bound, so that a slow or busy machine never trips one; a bound that
# runs out means the case is stuck. Needs $work, a scratch folder of the caller.

# Seconds for a server, a window or a focus change to appear, and for a program to end once it
# was asked to. Measured on bash's SECONDS, so that waiting starts no process but the poll.
XVFB_BOUND=${XVFB_BOUND:-240}
# Seconds between two looks at a condition: often enough to add little to a test, seldom
# enough that the looking does not load a busy machine further.
XVFB_POLL=0.1

# start_xvfb WIDTHxHEIGHT: starts Xvfb on a display number it picks itself (so parallel tests
# never share one), exports DISPLAY and XDG_CONFIG_HOME (in $work) and sets xvfb_pid.
start_xvfb() {
    : >"$work/display" # emptied here: the server's own redirection may come after the first look
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local end=$((SECONDS + XVFB_BOUND))
    until [[ -s "$work/display" ]]; do
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended: $(cat "$work/xvfb.log")"; return 1; }
        ((SECONDS < end)) || { echo "Xvfb gave no display in $XVFB_BOUND s"; return 1; }
        sleep "$XVFB_POLL"
    done
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset WAYLAND_DISPLAY
    # The game's settings file goes to the test's own folder, never the user's.
    export XDG_CONFIG_HOME="$work/config"
}

# find_window NAME_PATTERN PID: prints the first visible window whose name matches, once PID
# has mapped it; fails when PID ends first or after the bound.
find_window() {
    local pattern=$1 pid=$2 window end=$((SECONDS + XVFB_BOUND))
    while :; do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        [[ -n "$window" ]] && { echo "$window"; return 0; }
        kill -0 "$pid" 2>/dev/null || { echo "no window \"$pattern\": the program ended" >&2; return 1; }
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
        kill -0 "$pid" 2>/dev/null || { echo "no window \"$pattern\" to focus: the program ended" >&2; return 1; }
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
