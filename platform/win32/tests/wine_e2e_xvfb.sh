#!/usr/bin/env bash
# The real 32-bit vellanor.exe under Wine on Xvfb: on the root desktop, where the mode switch
# fails, it shows the display message and exits 0 after Return; in a 640 x 480 Wine virtual
# desktop without a sound device it plays silently, saying so in one line, keys typed with
# xdotool reach DirectInput, the screen shows the replay's frames, and Escape ends it with 0.
# Arguments: the Windows build dir, the source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
game="$build/vellanor.exe"
replay="$build/tools/replay/vellanor-replay.exe"
source "$source_dir/platform/win32/tests/wine_xvfb_support.bash"
wine_xvfb_start vellanor-wine-e2e wine Xvfb xdotool import convert compare
[[ -f "$game" && -f "$replay" && -d "$build/data" ]] || { echo "FAIL: the game is not built"; exit 1; }

# This test changes the prefix's desktop setting, so it has a prefix of its own.
wine_prefix_use "$work/wine"
start_xvfb 800x600 || exit 1
wine_prefix_ready || fail "no Wine prefix"

desktop() { # on: every program in a 640 x 480 virtual desktop; off: on the root desktop
    if [[ $1 == on ]]; then
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v vellanor /t REG_SZ /d 640x480 /f
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d vellanor /f
    else
        wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f
    fi >/dev/null 2>&1
    wineserver -w
}

# Starts the game in the background with the message box trace on.
start_game() {
    (cd "$build" && WINEDEBUG=+msgbox exec wine "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
}

# Waits up to 120 s for the game to end; its exit code in $rc.
wait_game() {
    for _ in $(seq 1200); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "the game still runs"
    wait "$game_pid"
    rc=$?
    game_pid=
}

# A start-up failure: the message box "Error" with TEXT, dismissed with Return, exit code 0.
expect_failure_box() {
    local text=$1 what=$2 box
    start_game
    box=$(timeout -k 5 120 xdotool search --sync --name '^Error$' 2>/dev/null | head -n 1)
    [[ -n "$box" ]] || fail "$what: no message box"
    for _ in $(seq 100); do grep -qF "$text" "$work/game.log" && break; sleep 0.1; done
    grep -qF "MSGBOX_OnInit L\"$text\"" "$work/game.log" || fail "$what: the box does not say '$text'"
    xdotool mousemove 400 300 windowfocus --sync "$box" key Return 2>/dev/null
    wait_game
    [[ $rc -eq 0 ]] || fail "$what: exit code $rc"
    echo "ok: $what: \"$text\", exit code 0 after Return"
}

# --- start-up failures ---
desktop off
expect_failure_box "Could Not Initialize 640x480x16 Display" "root desktop"

# --- the reference frames from the headless replay ---
printf '0 -\n1 space\n2 -\n3 escape\n' >"$work/script"
printf '0 -\n1 space\n2 -\n3 right\n4 -\n' >"$work/script-moved"
mkdir -p "$work/ref" "$work/ref-moved"
"$source_dir/tools/wine/wine-run" "$replay" --data "Z:$build/data" --script "Z:$work/script" \
    --frames 8 --dump "Z:$work/ref" --dump-frames 1,3,8 >/dev/null || fail "replay of the reference frames"
"$source_dir/tools/wine/wine-run" "$replay" --data "Z:$build/data" --script "Z:$work/script-moved" \
    --frames 60 --dump "Z:$work/ref-moved" --dump-frames 60 >/dev/null || fail "replay of the moved bee"
mv "$work/ref-moved/frame-000060.bmp" "$work/ref/moved.bmp"

# --- the game in the virtual desktop, which Wine puts at (0, 0) of the X screen ---
# Without the prefix's null ALSA device Wine's DirectSound finds no device: the game plays on
# the silent one, and one line says so.
mv "$HOME/.asoundrc" "$HOME/asoundrc.off"
desktop on
start_game
window=$(timeout -k 5 120 xdotool search --sync --name 'vellanor - Wine desktop' 2>/dev/null | head -n 1)
[[ -n "$window" ]] || fail "no Wine desktop window"
timeout -k 5 120 xdotool search --sync --name '^Vellanor$' >/dev/null 2>&1 || fail "no Vellanor window"
mv "$HOME/asoundrc.off" "$HOME/.asoundrc"
[[ $(grep -c "^vellanor: no sound device (.*): the game plays without sound" "$work/game.log") -eq 1 ]] ||
    fail "no sound device: not one line saying so: $(grep -v '^[0-9a-f]*:' "$work/game.log")"
grep -q "MSGBOX_OnInit" "$work/game.log" && fail "no sound device: a message box: $(grep MSGBOX "$work/game.log")"
echo "ok: without a sound device the game starts, and one line says so"
# Without a window manager nothing gives the desktop the keyboard focus: give it.
xdotool mousemove 320 240 windowfocus --sync "$window" 2>/dev/null || true

shot() { timeout -k 5 20 import -window root "$work/$1.png" 2>/dev/null || fail "screenshot $1"; }
crop_shot() { convert "$work/$1.png" -crop "$3x$4+$2" +repage "$work/$1-$5.png"; }
crop_ref() { convert "$work/ref/$1" -crop "$3x$4+$2" +repage "$work/ref-$5.png"; }
differ() { compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }
same() { awk -v d="$(differ "$1" "$2")" 'BEGIN { exit !(d != "" && d < 0.02) }'; }

# Takes screenshots until the region equals the replay's frame there (with `differs` set: until
# it no longer does), up to 60 s.
shows() {
    local name=$1 frame=$2 at=$3 w=$4 h=$5
    crop_ref "$frame" "$at" "$w" "$h" "$name"
    for _ in $(seq 120); do
        shot "$name"
        crop_shot "$name" "$at" "$w" "$h" region
        if [[ -n "${differs:-}" ]]; then
            same "$work/$name-region.png" "$work/ref-$name.png" || return 0
        else
            same "$work/$name-region.png" "$work/ref-$name.png" && return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
        sleep 0.5
    done
    echo "MAE $(differ "$work/$name-region.png" "$work/ref-$name.png")"
    return 1
}

# Holds a key until the screen shows the replay's picture for it (a busy machine may miss a
# short press), then lets go.
press_until() {
    local key=$1
    shift
    xdotool keydown "$key"
    shows "$@"
    local shown=$?
    xdotool keyup "$key"
    return $shown
}

shows instructions frame-000001.bmp 80+90 320 160 || fail "instructions text differs from the replay"
echo "ok: the instructions screen shows its text"
# A tap (down and up at once, shorter than a frame) still reads as down once.
xdotool key space
shows play frame-000003.bmp 32+32 384 32 || fail "the play frame shows no maze after a tap of space"
echo "ok: a tap of space reaches DirectInput: a play frame shows the maze"
press_until Right moved moved.bmp 64+64 32 32 || fail "the bee did not leave its start tile"
echo "ok: the bee moves after Right"
# Alt+Enter: a window with a caption over the top of the picture, then full screen again.
# Each is held until the screen shows the change.
xdotool keydown alt keydown Return
differs=1 shows windowed moved.bmp 0+0 640 16 || fail "Alt+Enter shows no window"
xdotool keyup Return keyup alt
xdotool keydown alt keydown Return
shows fullscreen moved.bmp 0+0 640 16 || fail "a second Alt+Enter does not bring full screen back"
xdotool keyup Return keyup alt
echo "ok: Alt+Enter switches to a window and back"
press_until Escape credits frame-000008.bmp 48+45 150 280 || fail "the credits do not show"
echo "ok: Escape shows the credits"
wait_game
[[ $rc -eq 0 ]] || fail "exit code $rc after Escape"
echo "ok: the game ends with exit code 0"
