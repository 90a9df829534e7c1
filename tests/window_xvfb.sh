#!/usr/bin/env bash
# The game's window in a real X server: Alt+Enter alternates between full screen and a window
# with and without a window manager; the window is the largest whole multiple of 640 x 480 that
# fits the usable area, frame included, and can be resized (not below 640 x 480, not beyond what
# SDL can allocate), with the picture filling the largest 4:3 box, crisp and centred.
# Sizes are read with xwininfo and xprop. Arguments: build dir, source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/xvfb_support.bash"
xvfb_script_start Xvfb xdotool xwininfo xprop import convert
game="$build/vellanor"
replay="$build/tools/replay/vellanor-replay"
[[ -x "$game" && -x "$replay" && -d "$build/data" ]] || fail "the game is not built"
xvfb_log="$work/game.log"

# The instructions screen as the headless replay draws it, the reference for the picture.
printf '0 -\n' >"$work/script"
"$replay" --data "$build/data" --script "$work/script" --frames 1 --dump "$work/ref" \
    --dump-frames 1 >/dev/null || fail "replay of the reference frame"

# Starts the game with these options; $audio is its SDL audio driver (dummy by default). Each
# start begins from the default settings: what an earlier one saved (Alt+Enter, a resize) is
# removed first, unless $keep_config is set.
start_game() {
    [[ -n "${keep_config:-}" ]] || rm -rf "$work/config"
    (cd "$build" && SDL_AUDIODRIVER="${audio:-dummy}" exec "$game" "$@") >"$work/game.log" 2>&1 &
    game_pid=$!
    window=$(find_window Vellanor "$game_pid") || fail "no Vellanor window: $(cat "$work/game.log")"
}

# The client area of the game's window: WIDTHxHEIGHT+X+Y in screen coordinates.
geometry() {
    xwininfo -id "$window" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}

# The game's visible window now: SDL may replace the window it mapped first.
refresh_window() {
    local now
    now=$(xdotool search --onlyvisible --name Vellanor 2>/dev/null | head -n 1)
    [[ -n "$now" ]] && window=$now
    return 0
}

# Waits until the window's geometry is the one given (the window manager and the game take
# their time on a loaded machine); only a stuck case reaches the bound.
await_geometry() {
    local want=$1 what=$2 got= end=$((SECONDS + XVFB_BOUND))
    while ((SECONDS < end)); do
        refresh_window
        got=$(geometry)
        [[ "$got" == "$want" ]] && { echo "ok: $what is $want"; return 0; }
        sleep 0.1
    done
    fail "$what: want $want, got $got"
}

# The same for a framed window: its size exactly, its place within 4 pixels, as the window
# manager may revise its frame's extents after the game has placed the window by them.
await_near() {
    local want=$1 what=$2 got= end=$((SECONDS + XVFB_BOUND))
    local size=${want%%+*} place=${want#*+}
    local want_x=${place%%+*} want_y=${place#*+}
    while ((SECONDS < end)); do
        refresh_window
        got=$(geometry)
        local gx=${got#*+}
        local got_x=${gx%%+*} got_y=${gx#*+}
        if [[ "${got%%+*}" == "$size" ]] && ((got_x - want_x <= 4 && want_x - got_x <= 4 &&
                                               got_y - want_y <= 4 && want_y - got_y <= 4)); then
            echo "ok: $what is $got (centred: $want)"
            return 0
        fi
        sleep 0.1
    done
    fail "$what: want $want, got $got"
}

toggle() {
    refresh_window
    xdotool mousemove 10 10 windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+Return
}

# The picture at PLACE (WIDTHxHEIGHT+X+Y on the screen) shows the instructions screen (mean
# error under BOUND, 0.02 by default: a picture scaled down is softer). Retries until the game
# has drawn it.
shows_picture() {
    local place=$1 what=$2 bound=${3:-0.02} d= end=$((SECONDS + XVFB_BOUND))
    convert "$work/ref/frame-000001.bmp" -crop 320x160+80+90 +repage "$work/ref-text.png"
    while ((SECONDS < end)); do
        timeout -k 5 20 import -window root "$work/shot.png" 2>/dev/null || fail "screenshot"
        convert "$work/shot.png" -crop "$place" +repage -sample 640x480\! \
            -crop 320x160+80+90 +repage "$work/text.png"
        d=$(compare -metric MAE "$work/text.png" "$work/ref-text.png" null: 2>&1 |
            sed -n 's/.*(\(.*\)).*/\1/p')
        if awk -v d="$d" -v bound="$bound" 'BEGIN { exit !(d != "" && d < bound) }'; then
            echo "ok: $what shows the picture at $place"
            return 0
        fi
        sleep 0.2
    done
    fail "$what: the picture is not at $place (MAE $d)"
}

# Waits until the settings file says KEY = VALUE: Alt+Enter and resizes are written there.
await_setting() {
    local key=$1 value=$2 file="$work/config/vellanor/settings.ini" end=$((SECONDS + XVFB_BOUND))
    while ((SECONDS < end)); do
        grep -Eq "^$key *= *$value\b" "$file" 2>/dev/null && { echo "ok: saved $key = $value"; return 0; }
        sleep 0.1
    done
    fail "the settings file does not say $key = $value: $(cat "$file" 2>&1)"
}

# Black around the picture: the mean of a strip of the screen is 0.
black_at() {
    local area=$1 what=$2 mean
    mean=$(convert "$work/shot.png" -crop "$area" +repage -format '%[fx:mean]' info:)
    awk -v m="$mean" 'BEGIN { exit !(m == 0) }' || fail "$what: not black at $area (mean $mean)"
}

# --- a bare X server at 1920 x 1080: full screen is the desktop itself, the window 2x ---
start_xvfb 1920x1080 || exit 1
start_game
await_geometry 1920x1080+0+0 "full screen on a bare server"
# Without a GPU no GL is loaded: its software stack would only be thrown away.
if ! compgen -G "/dev/dri/renderD*" >/dev/null; then
    gl=$(grep -E 'libGL|libEGL|libGLX|_dri\.so|libgallium' "/proc/$game_pid/maps" | head -n 3)
    [[ -z "$gl" ]] || fail "GL loaded without a GPU: $gl"
    echo "ok: no GL without a GPU"
fi
for round in 1 2; do
    toggle
    await_geometry 1280x960+320+60 "the window on a bare server ($round)"
    await_setting display window
    toggle
    await_geometry 1920x1080+0+0 "full screen again on a bare server ($round)"
    await_setting display fullscreen
done
shows_picture 1440x1080+240+0 "full screen filled"
black_at 240x1080+0+0 "full screen"

# The window resized by hand: the picture fills the largest 4:3 box, centred.
toggle
await_geometry 1280x960+320+60 "the window"
shows_picture 1280x960+320+60 "the window at 2x"
xdotool windowsize --sync "$window" 1500 1000 2>/dev/null
await_geometry 1500x1000+320+60 "the resized window"
await_setting scale 2
shows_picture 1333x1000+403+60 "the resized window, filled"
black_at 83x1000+320+60 "the resized window's left margin"
xdotool windowsize --sync "$window" 1000 700 2>/dev/null
await_geometry 1000x700+320+60 "the smaller window"
shows_picture 933x700+353+60 "the smaller window, filled"
black_at 33x700+320+60 "the smaller window's left margin"
# Never smaller than 640 x 480 for a window manager; without one (as here) a smaller window
# shows the whole picture scaled down, never cut.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
[[ "$hints" == *"program specified minimum size: 640 by 480"* ]] || fail "no minimum size: $hints"
echo "ok: the window's minimum size is 640 x 480"
xdotool windowsize --sync "$window" 500 400 2>/dev/null
await_geometry 500x400+320+60 "the window below its minimum"
shows_picture 500x375+320+72 "the window below its minimum, scaled down" 0.05
# No maximum size below the screen's, and none beyond what SDL can allocate: a window grown past
# it is brought back and the game goes on.
read -r max_w max_h < <(sed -n 's/.*program specified maximum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")
(( ${max_w:-0} >= 1920 && ${max_h:-0} >= 1080 )) || fail "the window cannot grow to the screen: $hints"
(( max_w <= 8192 && max_h <= 8192 )) || fail "the window may grow past 8192: $hints"
xdotool windowsize --sync "$window" 23171 23171 2>/dev/null
await_geometry "${max_w}x${max_h}+320+60" "the window grown past its maximum"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after the window grew: $(cat "$work/game.log")"
xdotool windowsize --sync "$window" 1280 960 2>/dev/null
await_geometry 1280x960+320+60 "the window back at 2x"
shows_picture 1280x960+320+60 "the window back at 2x"
echo "ok: the window can be resized"
# The window comes back as the player left it: moved and resized, the game ended and started
# again, it has that size at that place. (A move alone so soon after Alt+Enter could be the
# window manager's placing; the resize after it is the player's, and keeps the place too.)
xdotool windowmove --sync "$window" 200 100 2>/dev/null
xdotool windowsize --sync "$window" 1000 700 2>/dev/null
await_geometry 1000x700+200+100 "the window moved and resized to keep"
await_setting size "1000 700"
await_setting place "200 100"
end_program "$game_pid"; game_pid=
keep_config=1 start_game
await_geometry 1000x700+200+100 "the window started again"
shows_picture 933x700+233+100 "the window started again"
end_program "$game_pid"; game_pid=
# A scale that does not fit the desktop: the largest that does, and one line says so.
start_game --scale 3
await_geometry 1280x960+320+60 "the window of --scale 3"
told=$(grep -c "scale 3 (1920 x 1440) does not fit the desktop's 1920 x 1080; the window is 1280 x 960 (scale 2)" "$work/game.log")
[[ "$told" == 1 ]] || fail "--scale 3 was not told in one line: $(cat "$work/game.log")"
echo "ok: --scale 3 on 1920 x 1080 says it is 2"
end_program "$game_pid"; game_pid=
# --window --scale 1: the window at 1x however much room there is, also after full screen.
start_game --window --scale 1
await_geometry 640x480+640+300 "the window of --scale 1"
toggle
await_geometry 1920x1080+0+0 "full screen from --window"
toggle
await_geometry 640x480+640+300 "the window of --scale 1 again"
xvfb_stop_all

# --- a laptop's 1366 x 768 with a panel: the usable area is 1366 x 740 from row 28 ---
# The server keeps the root window's properties: it never resets (start_xvfb).
start_xvfb 1366x768 || exit 1
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA 0,28,1366,740
start_game
toggle
await_geometry 640x480+363+158 "the window in the usable area"
end_program "$game_pid"; game_pid=
# Started as a window: the same place at once, and the bee as its icon. With --nosound it
# runs where no sound device opens.
audio=nosuchdriver start_game --window --nosound
await_geometry 640x480+363+158 "the window of --window"
# Read whole first: grep -q leaving early would end xprop by SIGPIPE, a failure under pipefail.
icon=$(xprop -id "$window" _NET_WM_ICON 2>&1)
[[ "$icon" == *"Icon (64 x 64)"* ]] || fail "no 64 x 64 icon: ${icon:0:200}"
echo "ok: the window shows the bee's icon"
xvfb_stop_all

# --- with a window manager (openbox) at 1280 x 1024: 2x and its frame do not fit ---
if command -v openbox >/dev/null; then
    start_xvfb 1280x1024 || exit 1
    # Started again if it ends before it manages the screen (on a loaded machine its first
    # connection can fail).
    end=$((SECONDS + XVFB_BOUND))
    wm_pid=
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        ((SECONDS < end)) || fail "openbox did not start: $(cat "$work/openbox.log")"
        if [[ -z "$wm_pid" ]] || ! kill -0 "$wm_pid" 2>/dev/null; then
            openbox >"$work/openbox.log" 2>&1 &
            wm_pid=$!
        fi
        sleep 0.1
    done
    start_game
    await_geometry 1280x1024+0+0 "full screen with a window manager"
    toggle
    # The frame's extents (left, right, top, bottom), once the window has its frame.
    end=$((SECONDS + XVFB_BOUND))
    while ((SECONDS < end)); do
        refresh_window
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
        [[ -n "$extents" && "$extents" != "0, 0, 0, 0" ]] && break
        sleep 0.1
    done
    IFS=', ' read -r left right top bottom <<<"$extents"
    [[ -n "$bottom" ]] || fail "no frame extents from the window manager"
    x=$(( left + (1280 - left - right - 640) / 2 )); y=$(( top + (1024 - top - bottom - 480) / 2 ))
    await_near "640x480+$x+$y" "the framed window"
    actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS 2>&1)
    [[ "$actions" == *_NET_WM_ACTION_MAXIMIZE_HORZ* ]] ||
        fail "the window manager may not maximise the window"
    echo "ok: the window can be maximised"
    toggle
    await_geometry 1280x1024+0+0 "full screen again with a window manager"
    toggle
    await_near "640x480+$x+$y" "the framed window again"
else
    echo "skipped: openbox is not installed, the window manager part"
fi
echo "ok: all window cases"
