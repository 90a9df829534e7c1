#!/usr/bin/env bash
# Start-up, memory and CPU of the real game full screen under Xvfb (no GPU), at 1920 x 1080 and
# 3840 x 2160: for each run, the time from exec to the first present, the peak resident memory
# after 60 presents, and the game's CPU time per second over 5 s of play (space pressed at
# present 60, the ladies walking). Prints each run and the ranges.
# Arguments: the build directory, then the number of runs (default 5).
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
runs=${2:-5}
source "$(dirname "$0")/../tests/xvfb_support.bash"
xvfb_script_start --skip-code 0 Xvfb xdotool

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
# Reads the game's report lines until one matches; false when the game ended first.
await_line() {
    local line
    while IFS= read -r -t 30 line <&5; do [[ "$line" == *"$1"* ]] && return 0; done
    return 1
}

# One run at a screen size: prints "start_ms peak_mb cpu_percent fps".
run_once() {
    start_xvfb "$1" >/dev/null || return 1
    rm -f "$work/report"; mkfifo "$work/report"
    local t0 t1 hwm c0 c1 s0 s1
    t0=$EPOCHREALTIME
    (cd "$build" && VELLANOR_STATS=1 SDL_AUDIODRIVER=dummy exec ./vellanor 2>"$work/report" \
        >/dev/null) &
    game_pid=$!
    exec 5<"$work/report"
    await_line "first present" || { echo "FAIL: no first present"; return 1; }
    t1=$EPOCHREALTIME
    await_line "frames 60 " || return 1
    hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$game_pid/status")
    # Without a window manager nothing gives the window the keyboard focus: give it.
    xdotool search --name Vellanor windowfocus --sync key space >/dev/null 2>&1
    await_line "frames 90 " || return 1
    c0=$(cpu_ticks); s0=$EPOCHREALTIME
    await_line "frames 390 " || return 1
    c1=$(cpu_ticks); s1=$EPOCHREALTIME
    exec 5<&-
    xvfb_stop_all
    awk -v t0="$t0" -v t1="$t1" -v hwm="$hwm" -v c0="$c0" -v c1="$c1" -v s0="$s0" -v s1="$s1" \
        -v hz="$ticks" 'BEGIN {
        printf "%.0f %.1f %.1f %.2f\n", 1000 * (t1 - t0), hwm / 1024,
            100 * (c1 - c0) / hz / (s1 - s0), 300 / (s1 - s0) }'
}

range() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

for size in 1920x1080 3840x2160; do
    : >"$work/results"
    for _ in $(seq "$runs"); do run_once "$size" >>"$work/results"; done
    echo "display at $size over $runs runs (each: start ms, peak MB, CPU % in play, frames/s):"
    sed 's/^/    /' "$work/results"
    printf '    exec to first present %s ms, peak memory %s MB, CPU %s %% of one core, %s frames/s\n' \
        "$(cut -d' ' -f1 "$work/results" | range)" "$(cut -d' ' -f2 "$work/results" | range)" \
        "$(cut -d' ' -f3 "$work/results" | range)" "$(cut -d' ' -f4 "$work/results" | range)"
done
