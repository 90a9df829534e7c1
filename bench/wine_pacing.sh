#!/usr/bin/env bash
# The Windows program under Wine on Xvfb, in a 640 x 480 virtual desktop: 4 s on the
# instructions screen, then about 3.5 s of play with the bee flying down its column and picking
# flowers (a blip each). Prints the presented frames per second (goal 60 within 1 %), the CPU
# of the game's process and of the Wine server per second (goal: the game under 25 % of one
# core), the copy-and-flip time of one present (goal under 1 ms) and the time from sound_play
# to the sound's play cursor leaving its start, looked at once a present (goal under 30 ms), and
# the longest present and the pacing's jitter over 30 presents (bench/present_stats.bash).
# Then the minimal DirectDraw program (vellanor-minimal-directdraw: a 640 x 480 x 16 flip chain
# filled each frame and the same four sounds in DirectSound buffers, played at the presents the
# replay tool gives for the same keys; written apart from the game's pacer, it sleeps to each
# due time with one Sleep and never spins) over the same presents: the game's CPU against it
# (goal at most 1.2 times). Last, 50 plays of a sound with the play cursor polled on the counter.
# Arguments: the Windows build directory (default build-windows-x86) and the X server's depth
# (default 24; at 16 Wine shows the 16-bit mode without converting it).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build-windows-x86}" && pwd)
depth=${2:-24}
for tool in wine Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "wine pacing: $tool is not installed, skipped"; exit 0; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vellanor-wine-bench-XXXXXX")
xvfb_pid=; game_pid=
source "$source_dir/tools/wine/wine_prefix.bash"
source "$source_dir/bench/present_stats.bash"
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    wine_prefix_remove "$work/wine"
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

wine_prefix_use "$work/wine"
Xvfb -displayfd 3 -screen 0 "800x600x$depth" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
wine_prefix_ready
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v vellanor /t REG_SZ /d 640x480 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d vellanor /f >/dev/null 2>&1
wineserver -w

(cd "$build" && VELLANOR_STATS="Z:$work/stats" exec wine ./vellanor.exe) >"$work/log" 2>&1 &
game_pid=$!
window=$(timeout 60 xdotool search --sync --name 'vellanor - Wine desktop' 2>/dev/null | head -n 1)
[[ -n "$window" ]] || { echo "FAIL: no Wine desktop"; exit 1; }
xdotool mousemove 320 240 windowfocus --sync "$window" 2>/dev/null || true
for _ in $(seq 300); do [[ -s "$work/stats" ]] && break; sleep 0.1; done
[[ -s "$work/stats" ]] || { echo "FAIL: no statistics written"; exit 1; }

ticks=$(getconf CLK_TCK)

# The newest process matching PATTERN that runs in this run's Wine prefix (other Wine programs
# may run on the machine at the same time).
own_process() {
    local pid
    for pid in $(pgrep -f "$1" | sort -rn); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null &&
            { echo "$pid"; return; }
    done
}
game_unix=$(own_process 'vellanor\.exe')
server=$(own_process wineserver)
cpu() { [[ -n "$1" && -r /proc/$1/stat ]] && awk '{ print $14 + $15 }' "/proc/$1/stat" || echo 0; }
last() { tail -n 1 "$work/stats"; }
sleep 1
g0=$(cpu "$game_unix"); s0=$(cpu "$server"); t0=$(date +%s.%N); l0=$(last)
sleep 3
xdotool keydown space; sleep 0.2; xdotool keyup space
xdotool keydown Down; sleep 3.5; xdotool keyup Down
g1=$(cpu "$game_unix"); s1=$(cpu "$server"); t1=$(date +%s.%N); l1=$(last)
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
for _ in $(seq 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
game_pid=

# Present times: the lines written during the measured span.
awk -v from="$(awk '{ print $3 }' <<<"$l0")" -v to="$(awk '{ print $3 }' <<<"$l1")" \
    '$3 > from && $3 <= to { n++; mean += $9; copy += $27; if ($12 > max) max = $12 } END {
        printf "%.3f %.3f %.3f\n", mean / n, max, copy / n }' "$work/stats" >"$work/present"
awk -v g0="$g0" -v g1="$g1" -v s0="$s0" -v s1="$s1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    -v l0="$l0" -v l1="$l1" -v p="$(cat "$work/present")" -v depth="$depth" 'BEGIN {
    split(l0, a, " "); split(l1, b, " "); split(p, q, " ")
    printf "X depth %d bits\n", depth
    printf "wine pacing: %.2f presented frames per second over %.1f s; CPU: game %.1f%%, wineserver %.1f%% of one core\n",
        (b[3] - a[3]) / (b[5] - a[5]), t1 - t0, 100 * (g1 - g0) / hz / (t1 - t0),
        100 * (s1 - s0) / hz / (t1 - t0)
    printf "wine present (copy into the DirectDraw back buffer and flip): mean %.3f ms (copy %.3f ms), max %.3f ms\n",
        q[1], q[3], q[2]
    printf "wine sound_play to first sample played: %d plays, mean %.1f ms, min %.1f ms, max %.1f ms\n",
        b[15], b[17], b[20], b[23] }' | tee "$work/game-figures"
echo "wine $(bench_present_jitter "$work/stats" "$(awk '{ print $3 }' <<<"$l0")" \
    "$(awk '{ print $3 }' <<<"$l1")" 60)"

# --- the minimal program over the same presents: 120 to 522, the sounds where the game played
# them (from the native replay tool for the same keys: space at 300, Down from 312 to 522) ---
minimal="$build/platform/win32/tests/vellanor-minimal-directdraw.exe"
native_replay="$source_dir/build/tools/replay/vellanor-replay"
if [[ ! -f "$minimal" || ! -x "$native_replay" ]]; then
    echo "wine minimal: no minimal program or native replay tool, skipped"
    exit 0
fi
printf '0 -\n300 space\n312 down\n522 -\n' >"$work/keys"
"$native_replay" --data "$build/data" --script "$work/keys" --frames 522 |
    awk '/^present/ { p = $2 } /^sound/ { print p, $2 }' >"$work/schedule"
mkdir -p "$work/marks"
(cd "$build" && exec wine "$minimal" "Z:$build/data" "Z:$work/schedule" 522 "Z:$work/marks") \
    >"$work/minimal.log" 2>&1 &
game_pid=$!
for _ in $(seq 600); do [[ -f "$work/marks/start" ]] && break; sleep 0.05; done
[[ -f "$work/marks/start" ]] || { echo "FAIL: the minimal program did not start"; exit 1; }
minimal_unix=$(own_process 'vellanor-minimal-directdraw\.exe')
m0=$(cpu "$minimal_unix"); t0=$(date +%s.%N)
for _ in $(seq 600); do [[ -f "$work/marks/end" ]] && break; sleep 0.05; done
m1=$(cpu "$minimal_unix"); t1=$(date +%s.%N)
wait "$game_pid" 2>/dev/null || true
game_pid=
game_cpu=$(sed -n 's/.*CPU: game \([0-9.]*\)%.*/\1/p' "$work/game-figures")
awk -v m0="$m0" -v m1="$m1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v game="$game_cpu" \
    -v plays="$(wc -l <"$work/schedule")" 'BEGIN {
    minimal = 100 * (m1 - m0) / hz / (t1 - t0)
    printf "wine minimal DirectDraw program, %d plays of the same four sounds: CPU %.1f%% of one core over %.1f s; the game takes %.2f times as much (goal at most 1.2)\n",
        plays, minimal, t1 - t0, (minimal > 0 ? game / minimal : 0) }'

# sound_play to the play cursor leaving the start, polled on the counter (vellanor-sound-latency).
latency="$build/platform/win32/tests/vellanor-sound-latency.exe"
if [[ -f "$latency" ]]; then
    echo "wine sound_play to the play cursor moving (polled): $(wine "$latency" "Z:$build/data/blip.wav" 50)"
fi
