#!/usr/bin/env bash
# The game survives a lost display under Wine: vellanor-display-loss (the game with its
# DirectDraw surfaces answering DDERR_SURFACELOST on demand, until RestoreAllSurfaces) runs in a
# 640 x 480 virtual desktop; the background picture is changed on disk, then the display is lost.
# The frames before the loss equal the replay tool's with the old picture, the frames after it
# the replay tool's with the new one and a display-lost event at the same present: the mode and
# the surfaces came back and the sprites were read again from their files. Before that, P holds
# the game: its count of frames stands still until P again.
# Arguments: the Windows build dir, the source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
game="$build/platform/win32/tests/vellanor-display-loss.exe"
replay="$build/tools/replay/vellanor-replay.exe"
source "$source_dir/platform/win32/tests/wine_xvfb_support.bash"
wine_xvfb_start vellanor-wine-loss wine Xvfb xdotool
[[ -f "$game" && -f "$replay" && -d "$build/data" ]] || { echo "FAIL: the game is not built"; exit 1; }

# Waits up to 120 s for a condition, failing when the game ends first.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 1200); do
        "$@" && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended before $what"
        sleep 0.1
    done
    fail "no $what in 120 s"
}

# This test changes the prefix's desktop setting, so it has a prefix of its own.
wine_prefix_use "$work/wine"
start_xvfb 800x600 || exit 1
wine_prefix_ready || fail "no Wine prefix"
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v vellanor /t REG_SZ /d 640x480 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d vellanor /f >/dev/null 2>&1
wineserver -w

# The game beside a copy of the data, whose background picture the test changes.
mkdir -p "$work/game" "$work/dump" "$work/old" "$work/new"
cp "$game" "$work/game/"
cp -r "$build/data" "$work/game/data"
cp -r "$build/data" "$work/new-data"
# A band of the background's pixels becomes another colour (past the header, within the picture).
change_background() {
    head -c 60000 /dev/zero | tr '\0' '\177' |
        dd of="$1/clear.bmp" bs=1 seek=100000 conv=notrunc status=none
}
change_background "$work/new-data"

(cd "$work/game" && VELLANOR_STATS="Z:$work/stats" VELLANOR_LOSS_TRIGGER="Z:$work/trigger" \
    VELLANOR_LOSS_DUMP="Z:$work/dump" exec wine ./vellanor-display-loss.exe) >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout -k 5 120 xdotool search --sync --name 'vellanor - Wine desktop' 2>/dev/null | head -n 1)
[[ -n "$window" ]] || fail "no Wine desktop window"
# Without a window manager nothing gives the desktop the keyboard focus: give it.
xdotool mousemove 320 240 windowfocus --sync "$window" 2>/dev/null || true
# Thirty presents made (the report's first count): the sprites are loaded and the instructions
# are showing.
wait_for "presents" grep -q "^vellanor: frames" "$work/stats"

# P holds the game: the count of its frames (shown or run unseen) stands still for a second of
# looks; P again and it counts on.
frames_now() { tr -d '\r' <"$work/dump/frames.txt" 2>/dev/null; }
holds_still() {
    local at
    at=$(frames_now)
    for _ in 1 2 3 4 5; do sleep 0.2; [[ "$(frames_now)" == "$at" ]] || return 1; done
}
xdotool key p
held=
for _ in $(seq 20); do holds_still && { held=$(frames_now); break; }; done
[[ -n "$held" ]] || fail "P did not hold the game: its frames went on to $(frames_now)"
xdotool key p
counts_on() { local n; n=$(frames_now); [[ $n =~ ^[0-9]+$ ]] && ((n > held)); }
wait_for "frames after P again" counts_on
echo "ok: P holds the game at frame $held, and P again lets it go on"

change_background "$work/game/data"
touch "$work/trigger"
wait_for "display loss" test -s "$work/dump/loss.txt"
read -r lost _ <"$work/dump/loss.txt"
last=$((lost + 8))
wait_for "frame $last after the loss" test -s "$work/dump/frame-$(printf %06d "$last").bmp"
kill "$game_pid" 2>/dev/null
wait "$game_pid" 2>/dev/null
game_pid=
grep -q "^vellanor: frames" "$work/stats" || fail "no statistics"

# The replay of the same presents: the instructions untouched, the display lost after `lost`.
printf '0 -\n%d display-lost\n' "$lost" >"$work/script"
frames=$(seq -s, 1 "$last")
"$source_dir/tools/wine/wine-run" "$replay" --data "Z:$build/data" --script "Z:$work/script" \
    --frames "$last" --dump "Z:$work/old" --dump-frames "$frames" >"$work/old.out" 2>&1 ||
    fail "replay with the old picture: $(cat "$work/old.out")"
"$source_dir/tools/wine/wine-run" "$replay" --data "Z:$work/new-data" --script "Z:$work/script" \
    --frames "$last" --dump "Z:$work/new" --dump-frames "$frames" >"$work/new.out" 2>&1 ||
    fail "replay with the new picture: $(cat "$work/new.out")"

before=0
after=0
for shot in "$work/dump"/frame-*.bmp; do
    name=$(basename "$shot")
    number=$((10#${name//[^0-9]/}))
    if ((number <= lost)); then
        cmp -s "$shot" "$work/old/$name" || fail "$name before the loss differs from the replay's"
        before=$((before + 1))
    else
        [[ -f "$work/new/$name" ]] || fail "$name: the replay has no such frame"
        cmp -s "$shot" "$work/new/$name" ||
            fail "$name after the loss differs from the replay's with the new picture"
        cmp -s "$shot" "$work/old/$name" && fail "$name after the loss still shows the old picture"
        after=$((after + 1))
    fi
done
# The present after `lost` met the lost surfaces and showed nothing, in both.
[[ -f "$work/dump/frame-$(printf %06d $((lost + 1))).bmp" ]] && fail "the lost present was shown"
[[ -f "$work/old/frame-$(printf %06d $((lost + 1))).bmp" ]] && fail "the replay showed the lost present"
((before >= 1 && after == 7)) || fail "frames around the loss: $before before, $after after"
echo "ok: $before frames before the loss match the replay's, $after after it match the replay's" \
    "with the background changed on disk and a display-lost event after present $lost"
