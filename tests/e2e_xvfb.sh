#!/usr/bin/env bash
# The real game in a real X server: Xvfb, real key presses with xdotool, screenshots of the root
# window compared with what the headless replay of the same assets presents, played where no
# sound device opens. Also the start-up failures without a display. Arguments: build dir, source
# dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/xvfb_support.bash"
xvfb_script_start Xvfb xdotool xwininfo import convert
game="$build/vellanor"
replay="$build/tools/replay/vellanor-replay"
[[ -x "$game" && -x "$replay" && -d "$build/data" ]] || fail "the game is not built"

# --- start-up failures: no X display at all, or one that does not open ---
# Output goes to files, not pipes: a helper process the libraries leave behind must not hold
# the test up; -k kills a game that ignores the first signal.
(cd "$build" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy \
    timeout -k 5 "$XVFB_BOUND" "$game" >"$work/no-display.log" 2>&1); rc=$?
out=$(cat "$work/no-display.log")
[[ $rc -eq 0 ]] || fail "no display: exit code $rc"
grep -q "Could Not Initialize 640x480x16 Display" <<<"$out" || fail "no display: got '$out'"
# A DISPLAY whose server is not there: one line names it, and no other driver is tried.
number=$((RANDOM % 1000 + 5000))
while [[ -e "/tmp/.X11-unix/X$number" ]]; do number=$((number + 1)); done
(cd "$build" && env -u WAYLAND_DISPLAY DISPLAY=":$number" SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy \
    timeout -k 5 "$XVFB_BOUND" "$game" >"$work/bad-display.log" 2>&1); rc=$?
out=$(cat "$work/bad-display.log")
[[ $rc -eq 0 ]] || fail "an X display that does not open: exit code $rc"
grep -q "the X display :$number does not open" <<<"$out" || fail "the X display unnamed: '$out'"
grep -qi "wayland\|kms\|drm" <<<"$out" && fail "other drivers tried after X: '$out'"
grep -q "Could Not Initialize 640x480x16 Display" <<<"$out" || fail "no display message: '$out'"
echo "ok: start-up failures report and exit 0"

# --- the reference frames from the headless replay: the instructions and a play frame ---
printf '0 -\n1 space\n2 -\n3 escape\n' >"$work/script"
"$replay" --data "$build/data" --script "$work/script" --frames 8 --dump "$work/ref" \
    --dump-frames 1,3,8 >/dev/null || fail "replay of the reference frames"
# ... and the start tile once the bee has flown off it to the right: an empty path tile.
printf '0 -\n1 space\n2 -\n3 right\n4 -\n' >"$work/script-moved"
"$replay" --data "$build/data" --script "$work/script-moved" --frames 60 --dump "$work/ref-moved" \
    --dump-frames 60 >/dev/null || fail "replay of the moved bee"
mv "$work/ref-moved/frame-000060.bmp" "$work/ref/moved.bmp"

# --- the game under Xvfb at 1280 x 1024: the 640 x 480 picture at 2x, 32 rows from the top ---
start_xvfb 1280x1024 || exit 1
# VELLANOR_STATS counts the presented frames in the log: how far the game has got. The audio
# driver cannot open: the game plays on a silent device, and one line says so.
(cd "$build" && VELLANOR_STATS=1 SDL_AUDIODRIVER=nosuchdriver exec "$game") >"$work/game.log" 2>&1 &
game_pid=$!
xvfb_log="$work/game.log"
find_window Vellanor "$game_pid" >/dev/null || fail "no Vellanor window: $(cat "$work/game.log")"
[[ $(grep -c "^vellanor: no sound device (.*): the game plays without sound$" "$work/game.log") -eq 1 ]] ||
    fail "no sound device: not one line saying so: $(cat "$work/game.log")"
grep -q "Sound Card" "$work/game.log" && fail "no sound device: a message box: $(cat "$work/game.log")"
echo "ok: without a sound device the game starts, and one line says so"

shot() { timeout -k 5 "$XVFB_BOUND" import -window root "$work/$1.png" 2>/dev/null || fail "screenshot $1"; }
# The region (x, y, w, h) of the 640 x 480 picture, from a screenshot, at 1x.
crop_shot() { convert "$work/$1.png" -crop 1280x960+0+32 +repage -sample 640x480 \
    -crop "$3x$4+$2" +repage "$work/$1-$5.png"; }
crop_ref() { convert "$work/ref/$1" -crop "$3x$4+$2" +repage "$work/ref-$5.png"; }
# Mean absolute difference of two pictures, 0..1.
differ() { compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }
same() { awk -v d="$(differ "$1" "$2")" 'BEGIN { exit !(d != "" && d < 0.02) }'; }

# Takes screenshots until the region of the picture equals the replay's frame there, while the
# game runs (a loaded machine may take a while to draw). Leaves the matching shot as NAME.png.
shows() {
    local name=$1 frame=$2 at=$3 w=$4 h=$5 end=$((SECONDS + XVFB_BOUND))
    crop_ref "$frame" "$at" "$w" "$h" "$name"
    while kill -0 "$game_pid" 2>/dev/null && ((SECONDS < end)); do
        shot "$name"
        crop_shot "$name" "$at" "$w" "$h" region
        same "$work/$name-region.png" "$work/ref-$name.png" && return 0
    done
    kill -0 "$game_pid" 2>/dev/null || echo "the game ended: $(tail -n 3 "$work/game.log")"
    [[ -f "$work/$name-region.png" ]] && echo "MAE $(differ "$work/$name-region.png" "$work/ref-$name.png")"
    return 1
}

# A tap: the game counts a key let go within one frame as down for one read, as the replay's
# one-frame presses are.
tap() { xdotool key --delay 0 "$1"; }

shows instructions frame-000001.bmp 80+90 320 160 || fail "instructions text differs from the replay"
echo "ok: the instructions screen shows its text"

# The window is focused once it shows its first picture: SDL may have replaced the window it
# mapped first. The pointer goes over it too, as a player's would be.
xdotool mousemove 640 512 2>/dev/null
focus_window Vellanor "$game_pid" >/dev/null || fail "the Vellanor window took no focus"

tap space
shows play frame-000003.bmp 32+32 384 32 || fail "the play frame shows no maze"
echo "ok: a play frame shows the maze"

tap Right
shows moved moved.bmp 64+64 32 32 || fail "the bee did not leave its start tile"
echo "ok: the bee moves after an arrow key"

tap Escape
escaped=$(stats_frames "$work/game.log")
shows credits frame-000008.bmp 48+45 150 280 || fail "the credits do not show"
# The credits roll for 481 frames and the game ends: wait for that as long as frames keep
# being presented; a game that presents far more, or none for the bound, is stuck.
end=$((SECONDS + XVFB_BOUND))
seen=$escaped
while kill -0 "$game_pid" 2>/dev/null; do
    now=$(stats_frames "$work/game.log")
    [[ $now -gt $seen ]] && { seen=$now; end=$((SECONDS + XVFB_BOUND)); }
    [[ $((seen - escaped)) -le 2000 ]] || fail "the game still runs $((seen - escaped)) frames after Escape"
    ((SECONDS < end)) || fail "the game presented no frame for $XVFB_BOUND s after Escape"
    sleep "$XVFB_POLL"
done
wait "$game_pid"; rc=$?; game_pid=
[[ $rc -eq 0 ]] || fail "exit code $rc after Escape"
echo "ok: Escape shows the credits and ends with code 0 (about $((seen - escaped)) frames after Escape)"
