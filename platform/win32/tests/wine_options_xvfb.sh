#!/usr/bin/env bash
# The game's options under Wine on a 1920 x 1080 root desktop without a sound device: --help,
# --version and a bad option in captioned message boxes that fit a 640 x 480 screen; --window
# --nosound starts silently in a window that fits the desktop, centred, the picture at whole
# multiples there (--scale 1: once) and filling the 4:3 box of a window made wider;
# F12 saves the game's picture (without the notice M shows over the window), M mutes, P pauses
# under a PAUSED banner, all under a user named José; Alt+Enter where the mode cannot be set
# keeps the window where the player left it and says why in a box, once; the window comes back
# at the size and place the player gave it, and a scale that does not fit says so; the game in
# a folder named in CJK
# characters, started from another folder, finds its data, and the replay tool's --data there
# gives the same frames. Arguments: the Windows build dir, the source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
game="$build/vellanor.exe"
replay="$build/tools/replay/vellanor-replay.exe"
source "$source_dir/platform/win32/tests/wine_xvfb_support.bash"
wine_xvfb_start vellanor-wine-options wine Xvfb xdotool xwininfo import convert compare
[[ -f "$game" && -f "$replay" && -d "$build/data" ]] || { echo "FAIL: the game is not built"; exit 1; }

wine_prefix_use "$work/wine"
start_xvfb 1920x1080 || exit 1
# A user name outside ASCII: the prefix's user folder, so %APPDATA% and the Pictures folder, is
# C:\users\José.
export USER=José LOGNAME=José
wine_prefix_ready || fail "no Wine prefix"
[[ -d "$WINEPREFIX/drive_c/users/José" ]] || fail "Wine made no user folder named José"
rm -f "$HOME/.asoundrc" # no sound device from here on

# Starts EXE with the arguments in the background from FOLDER, the message box trace on.
start_in() {
    local folder=$1
    shift
    (cd "$folder" && WINEDEBUG=+msgbox exec wine "$@") >"$work/game.log" 2>&1 &
    game_pid=$!
}

finish_game() {
    wait_exit "$game_pid" 120
    rc=$?
    game_pid=
}

geometry() { # the window's client area on the screen: x y width height
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# --- --help, --version, a bad option: a message box each, captioned, that fits a 640 x 480
# screen (its caption on it too), dismissed with Return ---
expect_box() {
    local text=$1 code=$2 w h
    shift 2
    start_in "$build" "$game" "$@"
    box=$(find_window '^Vellanor$' "$game_pid") || fail "$*: no message box captioned Vellanor"
    for _ in $(seq 100); do grep -qF "MSGBOX_OnInit" "$work/game.log" && break; sleep 0.1; done
    grep -qF "MSGBOX_OnInit L\"$text" "$work/game.log" || fail "$*: the box does not begin '$text'"
    read -r _ _ w h < <(geometry "$box")
    ((w <= 640 && h <= 450)) || fail "$*: a box of ${w}x$h does not fit a 640 x 480 screen with its caption"
    focus_window '^Vellanor$' "$game_pid" >/dev/null && xdotool key Return
    finish_game
    [[ $rc -eq $code ]] || fail "$*: exit code $rc, not $code"
    echo "ok: $*: a ${w}x$h box with \"$text...\", exit code $code"
}
expect_box "vellanor 1." 0 --version
expect_box "Usage: vellanor.exe [option]...\n\nOptions\n" 0 --help
expect_box "vellanor: unknown option '--bogus'\n\nOptions\n" 2 --bogus

# --- the reference frame from the headless replay ---
printf '0 -\n1 -\n' >"$work/script"
"$source_dir/tools/wine/wine-run" "$replay" --data "Z:$build/data" --script "Z:$work/script" \
    --frames 1 --dump "Z:$work" --dump-frames 1 >/dev/null || fail "replay of the reference frame"
convert "$work/frame-000001.bmp" -crop 320x160+80+90 +repage "$work/ref-1.png"
convert "$work/ref-1.png" -scale 200% "$work/ref-2.png"

# Waits until the screen at (X, Y) shows the instructions at SCALE.
shows_instructions() {
    local x=$1 y=$2 scale=$3 w=$((320 * $3)) h=$((160 * $3)) mae
    for _ in $(seq 120); do
        timeout -k 5 20 import -window root "$work/shot.png" 2>/dev/null || fail "screenshot"
        convert "$work/shot.png" -crop "${w}x${h}+$((x + 80 * scale))+$((y + 90 * scale))" +repage \
            "$work/region.png"
        mae=$(compare -metric MAE "$work/region.png" "$work/ref-$scale.png" null: 2>&1 |
              sed -n 's/.*(\(.*\)).*/\1/p')
        awk -v d="$mae" 'BEGIN { exit !(d != "" && d < 0.02) }' && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
        sleep 0.5
    done
    echo "MAE $mae"
    return 1
}

# The game's window: its caption, with the best score once a game is in the table.
game_window='^Vellanor( - best [0-9]+)?$'

# Starts the game windowed and checks the window's size and place: WIDTH x HEIGHT, centred
# across the screen, wholly on it.
expect_window() {
    local folder=$1 exe=$2 width=$3 height=$4 scale=$5
    shift 5
    start_in "$folder" "$exe" --window --nosound "$@"
    window=$(find_window "$game_window" "$game_pid") || fail "no game window"
    local x y w h
    for _ in $(seq 100); do
        read -r x y w h < <(geometry "$window")
        [[ "$w" == "$width" && "$h" == "$height" ]] && break
        sleep 0.1
    done
    [[ "$w" == "$width" && "$h" == "$height" ]] || fail "window ${w}x$h, not ${width}x$height"
    [[ $x -eq $(((1920 - width) / 2)) ]] || fail "window at x $x, not centred"
    ((y >= 0 && y + height <= 1080 && y >= (1080 - height) / 2)) || fail "window at y $y: off the screen or not centred"
    shows_instructions "$x" "$y" "$scale" || fail "the window does not show the instructions at ${scale}x"
    grep -q MSGBOX_OnInit "$work/game.log" && fail "a message box: $(grep MSGBOX_OnInit "$work/game.log")"
    echo "ok: a ${w}x$h window at ($x, $y), the picture at ${scale}x, no message box without a sound device"
}

quit_game() {
    focus_window "$game_window" "$game_pid" >/dev/null || fail "the window takes no focus"
    for _ in $(seq 120); do
        kill -0 "$game_pid" 2>/dev/null || break
        xdotool key Escape
        sleep 0.5
    done
    finish_game
    [[ $rc -eq 0 ]] || fail "exit code $rc after Escape"
}

expect_window "$build" "$game" 1280 960 2
# M and F12 at once: the picture as a PNG in the Pictures folder, named on stderr, without the
# notice the host shows over the window for M; M: muted, and remembered.
focus_window "$game_window" "$game_pid" >/dev/null || fail "the window takes no focus"
xdotool key m F12
for _ in $(seq 300); do grep -q "screenshot saved as" "$work/game.log" && break; sleep 0.1; done
saved=$(sed -n 's/.*screenshot saved as //p' "$work/game.log" | head -n 1 | tr -d '\r')
[[ -n "$saved" ]] || fail "F12 saved no screenshot"
png=$(winepath -u "$saved" 2>/dev/null)
[[ -f "$png" ]] || fail "no file $png for $saved"
# Deflated: the instructions screen stored was 1.2 MB.
size=$(stat -c %s "$png")
((size < 65536)) || fail "the screenshot of the instructions screen is $size bytes, not under 64 KB"
convert "$png" -crop 320x160+80+90 +repage "$work/saved-region.png"
mae=$(compare -metric MAE "$work/saved-region.png" "$work/ref-1.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v d="$mae" 'BEGIN { exit !(d != "" && d < 0.02) }' || fail "the screenshot is not the picture (MAE $mae)"
convert "$png" -crop 320x60+160+30 +repage "$work/saved-top.png"
convert "$work/frame-000001.bmp" -crop 320x60+160+30 +repage "$work/ref-top.png"
mae=$(compare -metric MAE "$work/saved-top.png" "$work/ref-top.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v d="$mae" 'BEGIN { exit !(d != "" && d < 0.02) }' || fail "the screenshot holds the host's notice (MAE $mae)"
echo "ok: F12 saved the picture as $saved, $size bytes"
[[ "$saved" == 'C:\users\José\Pictures'* ]] || fail "the screenshot is not in José's folder: $saved"
settings="$WINEPREFIX/drive_c/users/José/AppData/Roaming/Vellanor/settings.ini"
muted() { grep -qs '^muted *= *yes' "$settings"; }
for _ in $(seq 300); do muted && break; sleep 0.1; done
muted || fail "M did not mute in $settings (the settings files: $(find "$WINEPREFIX/drive_c/users" -name settings.ini))"
others=$(find "$WINEPREFIX/drive_c" -name Vellanor -not -path "$WINEPREFIX/drive_c/users/José/AppData/Roaming/Vellanor")
[[ -z "$others" ]] || fail "a settings folder with a mangled name: $others"
echo "ok: M mutes, and the settings file under José's %APPDATA% remembers it"
# A window made wider: the picture fills the largest 4:3 box, 1333 x 1000, centred, black around.
read -r x y _ < <(geometry "$window")
xdotool windowsize "$window" 1600 1000
for _ in $(seq 100); do read -r _ _ w h < <(geometry "$window"); [[ $w == 1600 ]] && break; sleep 0.1; done
[[ $w == 1600 && $h == 1000 ]] || fail "the window did not take 1600 x 1000 (${w}x$h)"
filled() { # the box, scaled back to 640 x 480, is the picture; the margins are black
    timeout -k 5 20 import -window root "$work/wide.png" 2>/dev/null || return 1
    convert "$work/wide.png" -crop "1333x1000+$((x + 133))+$y" +repage -filter box -resize 640x480! \
        "$work/box.png"
    mae=$(compare -metric MAE "$work/box.png" "$work/frame-000001.bmp" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    awk -v d="$mae" 'BEGIN { exit !(d != "" && d < 0.03) }' || return 1
    convert "$work/wide.png" -crop "133x1000+$x+$y" +repage "$work/left.png"
    convert "$work/wide.png" -crop "134x1000+$((x + 1466))+$y" +repage "$work/right.png"
    [[ "$(convert "$work/left.png" "$work/right.png" +append -format '%[fx:maxima]' info:)" == 0 ]]
}
for _ in $(seq 120); do filled && break; sleep 0.5; done
filled || fail "the picture does not fill the 4:3 box of a 1600 x 1000 window (MAE $mae)"
echo "ok: a 1600 x 1000 window shows the picture filling its 1333 x 1000 box, black around"
# Alt+Enter: the root desktop cannot switch to 640 x 480 x 16, so the window comes back as the
# player left it (sized back to 2x and moved away first, to see that it keeps both).
xdotool windowsize "$window" 1280 960
xdotool windowmove "$window" 40 60
left_there() { read -r x y w h < <(geometry "$window"); [[ "$x $y $w $h" == "40 60 1280 960" ]]; }
for _ in $(seq 100); do left_there && break; sleep 0.1; done
left_there || fail "the window cannot be sized and moved ($x $y $w $h)"
tried() { grep -ci "ChangeDisplaySettings" "$work/game.log"; }
tries=$(tried)
focus_window "$game_window" "$game_pid" >/dev/null || fail "the window takes no focus"
xdotool keydown alt keydown Return
for _ in $(seq 600); do (($(tried) > tries)) && break; sleep 0.1; done
xdotool keyup Return keyup alt
(($(tried) > tries)) || fail "Alt+Enter did not try the full-screen mode"
# Once the keys are let go, a box says why, once a run.
refused=$(find_window '^Vellanor: full screen$' "$game_pid") || fail "Alt+Enter: no box says why"
for _ in $(seq 100); do grep -qF "MSGBOX_OnInit" "$work/game.log" && break; sleep 0.1; done
grep -qF 'MSGBOX_OnInit L"Full screen cannot be set here' "$work/game.log" ||
    fail "Alt+Enter: the box says $(grep MSGBOX_OnInit "$work/game.log")"
grep -qF 'Under Wine, a virtual desktop' "$work/game.log" || fail "Alt+Enter: the box does not say what Wine needs"
focus_window '^Vellanor: full screen$' "$game_pid" >/dev/null && xdotool key Return
wait_gone '^Vellanor: full screen$' || fail "the box did not close"
for _ in $(seq 100); do left_there && break; sleep 0.1; done
left_there || fail "after Alt+Enter the window is not where the player left it ($x $y $w $h)"
shows_instructions "$x" "$y" 2 || fail "after Alt+Enter the window shows no picture"
# A second Alt+Enter keeps the window again, without a box (counted after the pause below,
# frames later).
tries=$(tried)
focus_window "$game_window" "$game_pid" >/dev/null || fail "the window takes no focus"
xdotool keydown alt keydown Return
for _ in $(seq 600); do (($(tried) > tries)) && break; sleep 0.1; done
xdotool keyup Return keyup alt
(($(tried) > tries)) || fail "a second Alt+Enter did not try the full-screen mode"
for _ in $(seq 100); do left_there && break; sleep 0.1; done
left_there || fail "after a second Alt+Enter the window is not where the player left it ($x $y $w $h)"
echo "ok: Alt+Enter where the mode cannot be set keeps the window, and a box says why"
# P pauses: in play the ladies walk, so the picture changes; paused it holds still; P again and
# it moves on.
read -r x y w h < <(geometry "$window")
window_shot() { timeout -k 5 20 import -window root -crop "${w}x$h+$x+$y" "$work/$1.png" 2>/dev/null; }
alike() { [[ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" == 0 ]]; }
# A row of the window's middle third that is one yellow all across: the edge of the PAUSED
# banner (the maze has no such row).
banner_in() {
    convert "$work/$1.png" +repage -crop "${w}x$((h / 3))+0+$((h / 3))" +repage -depth 8 txt:- |
        awk '
        NR > 1 {
            split($1, at, /[,:]/)
            for (i = 2; i <= NF; i++) if ($i ~ /^#/) c = substr($i, 2, 6)
            if (!(at[2] in first)) { first[at[2]] = c; same[at[2]] = 1 }
            else if (c != first[at[2]]) same[at[2]] = 0
        }
        END {
            for (y in same) if (same[y] && first[y] ~ /^[EeFf].[C-Fc-f]..[0-7]/) exit 0
            exit 1
        }'
}
changes() { # the window's picture changes within 30 s
    window_shot before
    for _ in $(seq 60); do window_shot now; alike before now || return 0; sleep 0.5; done
    return 1
}
focus_window "$game_window" "$game_pid" >/dev/null || fail "the window takes no focus"
xdotool key space
changes || fail "space did not start the game"
changes || fail "the game in play does not move"
xdotool key p
# Within a few looks: left alone, the bee is caught before long and the still game-over screen
# would pass for a pause.
for _ in 1 2 3; do window_shot a; sleep 1; window_shot b; alike a b && break; done
alike a b || fail "P did not pause the game"
sleep 2
window_shot c
alike a c || fail "the paused game moved on"
banner_in a || fail "the paused window shows no PAUSED banner"
xdotool key p
changes || fail "P again did not end the pause"
banner_in now && fail "the banner stays after the pause"
echo "ok: P pauses the game under a PAUSED banner and P again lets it go on"
[[ $(grep -c MSGBOX_OnInit "$work/game.log") -eq 1 ]] || fail "more than one box: $(grep MSGBOX_OnInit "$work/game.log")"
echo "ok: the second Alt+Enter showed no box"
quit_game
echo "ok: Escape ends the windowed game with exit code 0"

# --- the window comes back as the player left it: sized and moved, the game quit and started
# again, at that size and place; and a scale that does not fit says what the window is ---
settings_file() { find "$WINEPREFIX/drive_c/users" -name settings.ini | head -n 1; }
start_in "$build" "$game" --window --nosound
window=$(find_window "$game_window" "$game_pid") || fail "no game window"
xdotool windowsize "$window" 1000 700
xdotool windowmove "$window" 200 100
for _ in $(seq 300); do grep -qs '^size *= *1000 700' "$(settings_file)" && break; sleep 0.1; done
grep -qs '^size *= *1000 700' "$(settings_file)" || fail "the size is not kept: $(cat "$(settings_file)")"
for _ in $(seq 300); do read -r x y w h < <(geometry "$window"); [[ $x == 200 ]] && break; sleep 0.1; done
kept=$(geometry "$window")
[[ "$kept" == "200 100 1000 700" ]] || fail "the window is at $kept, not 200 100 1000 700"
for _ in $(seq 300); do grep -qs '^place *= *' "$(settings_file)" && ! grep -qs '^place *= *centred' "$(settings_file)" && break; sleep 0.1; done
quit_game
start_in "$build" "$game" --window --nosound
window=$(find_window "$game_window" "$game_pid") || fail "no game window the second time"
for _ in $(seq 100); do [[ "$(geometry "$window")" == "$kept" ]] && break; sleep 0.1; done
[[ "$(geometry "$window")" == "$kept" ]] || fail "started again at $(geometry "$window"), not $kept"
quit_game
echo "ok: a window sized to 1000 x 700 and moved comes back so: $kept"
start_in "$build" "$game" --window --nosound --scale 3
window=$(find_window "$game_window" "$game_pid") || fail "no game window for --scale 3"
line="scale 3 (1920 x 1440) does not fit the desktop's"
for _ in $(seq 100); do grep -q "$line" "$work/game.log" && break; sleep 0.1; done
[[ $(grep -c "$line" "$work/game.log") == 1 ]] || fail "--scale 3 was not told in one line"
echo "ok: $(grep "$line" "$work/game.log" | tr -d '\r')"
quit_game
rm -f "$(settings_file)" # a new player from here on

# --- a folder named in CJK characters, the game started from another folder ---
cjk="$work/蜜蜂の庭"
mkdir -p "$cjk" "$work/elsewhere"
cp -r "$build/data" "$game" "$cjk/"
expect_window "$work/elsewhere" "$cjk/vellanor.exe" 640 480 1 --scale 1
grep -q "no data folder" "$work/game.log" && fail "the game found no data: $(cat "$work/game.log")"
quit_game
echo "ok: the game in $cjk, started from elsewhere, finds its data"
mkdir -p "$work/cjk-dump"
(cd "$work/elsewhere" && "$source_dir/tools/wine/wine-run" "$replay" --data "Z:$cjk/data" \
    --script "Z:$work/script" --frames 1 --dump "Z:$work/cjk-dump" --dump-frames 1 >/dev/null) ||
    fail "the replay tool with --data in $cjk"
cmp -s "$work/cjk-dump/frame-000001.bmp" "$work/frame-000001.bmp" || fail "the replay's frame from $cjk differs"
echo "ok: the replay tool's --data in $cjk gives the same frame"
