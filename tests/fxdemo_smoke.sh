#!/usr/bin/env bash
# The fxdemo example runs through every scene and exits 0: once under SDL's offscreen driver,
# once in a real window under Xvfb, where a screenshot must show its picture. Arguments:
# build dir, source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
demo="$build/examples/fxdemo"
[[ -x "$demo" ]] || { echo "skipped: fxdemo is not built"; exit 77; }
source "$(dirname "$0")/xvfb_support.bash"
# Leaks are not looked for here, and the slow unwinder of the sanitizer's malloc deadlocks in
# libgcc when the offscreen driver's software GL registers its compiled code's unwind tables.
unset LSAN_OPTIONS
# SDL's video drivers keep some allocations past SDL_Quit; in a sanitizer build the leak check
# would report those, not ours (the unit tests check the runtime's own memory).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

scenes="shadow|fill mask|light map|brighten rectangle|translucent|buffered drawing|gamma fade"
out=$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -k 5 "$XVFB_BOUND" "$demo" --frames 21 2>&1)
rc=$?
[[ $rc -eq 0 ]] || fail "offscreen: exit code $rc: $out"
[[ $(grep -cE "^fxdemo: ($scenes)$" <<<"$out") -eq 7 ]] || fail "offscreen: scenes were '$out'"
echo "ok: offscreen run through all scenes"

xvfb_script_start Xvfb xdotool xwininfo import convert
xvfb_log="$work/demo.log"

start_xvfb 1024x768 || exit 1
# The last scene fades to black: the picture is looked for before it begins.
SDL_AUDIODRIVER=dummy FXDEMO_FRAMES=420 timeout -k 5 900 "$demo" >"$work/demo.log" 2>&1 &
game_pid=$!
find_window fxdemo "$game_pid" >/dev/null || fail "no fxdemo window: $(cat "$work/demo.log")"
mean=0
while kill -0 "$game_pid" 2>/dev/null && ! grep -q "^fxdemo: gamma fade$" "$work/demo.log"; do
    timeout -k 5 "$XVFB_BOUND" import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"
    mean=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:int(mean*1000)]' info:)
    [[ $mean -gt 20 ]] && break
done
[[ $mean -gt 20 ]] || fail "the window showed nothing before the last scene (mean $mean/1000)"
wait "$game_pid"
rc=$?
game_pid=
[[ $rc -eq 0 ]] || fail "Xvfb: exit code $rc: $(cat "$work/demo.log")"
[[ $(grep -cE "^fxdemo: ($scenes)$" "$work/demo.log") -eq 7 ]] || fail "Xvfb: scenes were $(cat "$work/demo.log")"
echo "ok: a real window under Xvfb showed the scenes and the demo exited 0"
