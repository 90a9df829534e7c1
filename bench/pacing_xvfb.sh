#!/usr/bin/env bash
# Frame pacing and CPU: the real game under Xvfb (1280 x 1024) for 10 seconds, 4 on the
# instructions screen and 6 of play (before the lady can reach the bee). Prints the presented
# frames per second (goal 60 +- 1), the game process's CPU time per second (goal under 10% of
# one core), the longest present of the span (the stats lines' max) and how far the time between
# two stats lines (30 presents, 0.5 s at 60 Hz) strayed from 30 periods. Argument: the build
# directory.
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
source "$(dirname "$0")/../tests/xvfb_support.bash"
source "$(dirname "$0")/present_stats.bash"
xvfb_script_start --skip-code 0 Xvfb xdotool
start_xvfb 1280x1024 || exit 1
(cd "$build" && VELLANOR_STATS=1 SDL_AUDIODRIVER=dummy exec ./vellanor) 2>"$work/stderr" &
game_pid=$!
xvfb_log="$work/stderr"
find_window Vellanor "$game_pid" >/dev/null || fail "no Vellanor window"
# Measured from the first report of presented frames on, with the window focused by then (SDL
# may replace the window it mapped first).
until [[ $(stats_frames "$work/stderr") -gt 0 ]]; do
    kill -0 "$game_pid" 2>/dev/null || { echo "FAIL: the game ended"; exit 1; }
    sleep "$XVFB_POLL"
done
xdotool mousemove 640 512 2>/dev/null || true
focus_window Vellanor "$game_pid" >/dev/null || fail "the Vellanor window took no focus"

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
frames() { grep 'vellanor: frames' "$work/stderr" | tail -n 1 | awk '{ print $3, $5 }'; }
cpu0=$(cpu); t0=$(date +%s.%N); f0=$(frames)
sleep 4
xdotool keydown space; sleep 0.1; xdotool keyup space
sleep 5.9
cpu1=$(cpu); t1=$(date +%s.%N); f1=$(frames)
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait "$game_pid" || true; game_pid=

awk -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v f0="$f0" -v f1="$f1" 'BEGIN {
    split(f0, a, " "); split(f1, b, " ")
    printf "pacing: %.2f presented frames per second, CPU %.1f%% of one core, over %.1f s\n",
        (b[1] - a[1]) / (b[2] - a[2]), 100 * (c1 - c0) / hz / (t1 - t0), t1 - t0 }'
bench_present_jitter "$work/stderr" "${f0%% *}" "${f1%% *}" 60
