#!/usr/bin/env bash
# A game played in the real vellanor.exe under Wine (keys typed with xdotool into a 640 x 480
# Wine virtual desktop) is recorded in %APPDATA%\Vellanor\replays and, by --record, in a file of
# the test's; the recording verifies with the native replay tool, with the Windows one under
# Wine and with the web build's one under Node.js (when build-web has it). The other peers'
# recordings verify with the Windows tool: the SDL game's (left by tests/recording_xvfb.sh in
# NATIVE/recordings-made) and the page's (left by the web test in build-web/recordings-made),
# each skipped with a line when absent. Share links cross too: the Windows game's --link of its
# recording verifies in the native game, the native game's link of the SDL recording in the
# Windows game, which refuses it with one character changed in one line.
# Arguments: the Windows build dir, the source dir, the native build dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
native=${3:-$source_dir/build}
game="$build/vellanor.exe"
windows_tool="$build/tools/replay/vellanor-replay.exe"
linux_tool="$native/tools/replay/vellanor-replay"
source "$source_dir/platform/win32/tests/wine_xvfb_support.bash"
wine_xvfb_start vellanor-wine-recording wine Xvfb xdotool
[[ -x "$linux_tool" ]] || { echo "skipped: no native replay tool in $native"; exit 77; }
[[ -f "$game" && -f "$windows_tool" && -d "$build/data" ]] || fail "the game is not built"

wine_prefix_use "$work/wine"
start_xvfb 800x600 || exit 1
wine_prefix_ready || fail "no Wine prefix"
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v vellanor /t REG_SZ /d 640x480 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d vellanor /f >/dev/null 2>&1
wineserver -w

(cd "$build" && VELLANOR_STATS="Z:$work/stats" exec wine "$game" --record "Z:$work/game.replay") \
    >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout -k 5 120 xdotool search --sync --name 'vellanor - Wine desktop' 2>/dev/null | head -n 1)
[[ -n "$window" ]] || fail "no Wine desktop window"
xdotool mousemove 320 240 windowfocus --sync "$window" 2>/dev/null || true

frames() {
    [[ -f "$work/stats" ]] || { echo 0; return; }
    awk '/^vellanor: frames / { n = $3 } END { print n + 0 }' "$work/stats"
}
# after FRAMES: waits until the game has presented FRAMES more frames than now.
after() {
    local until=$(($(frames) + $1)) end=$((SECONDS + XVFB_BOUND))
    while (($(frames) < until)); do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
        ((SECONDS < end)) || fail "the game presents no frames"
        sleep "$XVFB_POLL"
    done
}
after 30
xdotool key space
after 30
xdotool keydown Right
after 10
xdotool keyup Right
after 30
xdotool key Escape
wait_exit "$game_pid"
rc=$?
game_pid=
[[ $rc -eq 0 ]] || fail "the game's exit code: $rc"
[[ -f "$work/game.replay" ]] || fail "no recording from --record"
grep -q '^# peer win32$' "$work/game.replay" || fail "not the win32 peer's: $(head -n 4 "$work/game.replay")"
kept=$(find "$WINEPREFIX/drive_c/users" -path '*/Vellanor/replays/*.replay' | head -n 1)
[[ -n "$kept" ]] || fail "nothing in %APPDATA%\\Vellanor\\replays"
cmp -s "$kept" "$work/game.replay" || fail "the kept recording is not the one of --record"
echo "ok: the game under Wine is recorded in %APPDATA%\\Vellanor\\replays and by --record"

"$linux_tool" --data "$build/data" --verify "$work/game.replay" >"$work/linux.out" 2>&1 ||
    fail "the native tool does not verify it: $(cat "$work/linux.out")"
"$source_dir/tools/wine/wine-run" "$windows_tool" --data "Z:$build/data" \
    --verify "Z:$work/game.replay" >"$work/windows.out" 2>&1 ||
    fail "the Windows tool does not verify it: $(cat "$work/windows.out")"
cmp -s <(tr -d '\r' <"$work/windows.out") "$work/linux.out" ||
    fail "the tools differ: $(diff "$work/linux.out" "$work/windows.out")"
echo "ok: the recording verifies with the native replay tool and the Windows one under Wine"

# The other peers' recordings, verified by the Windows tool (the same lines as the native tool's).
windows_verifies() { # NAME FILE
    "$linux_tool" --data "$build/data" --verify "$2" >"$work/$1-linux.out" 2>&1 ||
        fail "the native tool does not verify the $1 recording: $(cat "$work/$1-linux.out")"
    "$source_dir/tools/wine/wine-run" "$windows_tool" --data "Z:$build/data" \
        --verify "Z:$2" >"$work/$1-windows.out" 2>&1 ||
        fail "the Windows tool does not verify the $1 recording: $(cat "$work/$1-windows.out")"
    cmp -s <(tr -d '\r' <"$work/$1-windows.out") "$work/$1-linux.out" ||
        fail "the tools differ on the $1 recording: $(diff "$work/$1-linux.out" "$work/$1-windows.out")"
    echo "ok: the $1 recording ($(awk '$2 == "frames" { print $3; exit }' "$2") frames) verifies with the Windows tool under Wine"
}
sdl_recording="$native/recordings-made/sdl.replay"
page_recording="$source_dir/build-web/recordings-made/page.replay"
if [[ -f "$sdl_recording" ]]; then
    windows_verifies SDL "$sdl_recording"
else
    echo "skipped: no SDL recording in $native/recordings-made (tests/recording_xvfb.sh leaves it)"
fi
if [[ -f "$page_recording" ]]; then
    windows_verifies page "$page_recording"
else
    echo "skipped: no page recording in $source_dir/build-web/recordings-made (the web test leaves it)"
fi

# The Windows recording under Node.js, with the web build's tool.
node_verify Windows "$work/game.replay" "$build/data" "$work/linux.out"

# Share links across the peers: the Windows game's link of its recording verifies in the native
# game, and the native game's link of a recording in the Windows game.
native_game="$native/vellanor"
[[ -x "$native_game" ]] || fail "no native game in $native"
windows_link=$("$source_dir/tools/wine/wine-run" "$game" --link "Z:$work/game.replay" | tr -d '\r') ||
    fail "the Windows game's --link: $windows_link"
[[ $windows_link == "index.html#play="* ]] || fail "the Windows game's --link printed '$windows_link'"
(cd "$work" && "$native_game" --verify-recording "$windows_link") >"$work/link-linux.out" 2>&1 ||
    fail "the native game does not verify the Windows link: $(cat "$work/link-linux.out")"
cmp -s "$work/link-linux.out" "$work/linux.out" ||
    fail "the Windows link verifies otherwise: $(diff "$work/linux.out" "$work/link-linux.out")"
linked="$work/game.replay"
[[ -f "$sdl_recording" ]] && linked=$sdl_recording
link=$("$native_game" --link "$linked") || fail "the native game's --link: $link"
"$source_dir/tools/wine/wine-run" "$game" --verify-recording "$link" >"$work/link-windows.out" 2>&1 ||
    fail "the Windows game does not verify the native link: $(cat "$work/link-windows.out")"
"$linux_tool" --data "$build/data" --verify "$linked" >"$work/linked-linux.out" 2>&1
cmp -s <(tr -d '\r' <"$work/link-windows.out") "$work/linked-linux.out" ||
    fail "the native link verifies otherwise: $(diff "$work/linked-linux.out" "$work/link-windows.out")"
data=${link#index.html#play=}
at=$((${#data} / 2))
other=A
[[ ${data:at:1} == A ]] && other=B
"$source_dir/tools/wine/wine-run" "$game" --verify-recording \
    "index.html#play=${data:0:at}$other${data:at+1}" >"$work/changed.out" 2>"$work/changed.err"
rc=$?
tr -d '\r' <"$work/changed.err" | grep -v -e '^[0-9a-f]*:err:' -e '^[0-9a-f]*:fixme:' >"$work/changed.lines"
[[ $rc -eq 2 && ! -s "$work/changed.out" && $(wc -l <"$work/changed.lines") -eq 1 ]] &&
    grep -q "^vellanor: index.html#play=.*: a damaged link: " "$work/changed.lines" ||
    fail "the Windows game on a changed link: exit $rc: $(cat "$work/changed.out" "$work/changed.err")"
echo "ok: links cross between the native and the Windows game; one character changed is refused: $(cat "$work/changed.lines")"

# --scores --verify: the table and each game's verdict in a message box (read from Wine's trace
# of it), dismissed with Return; exit 0 while the recording proves the game, 1 once its score
# was changed.
scores_box() { # EXIT_CODE TEXT: the box's text holds TEXT and the program ends with EXIT_CODE
    (cd "$build" && WINEDEBUG=+msgbox exec wine "$game" --scores --verify) >"$work/scores.log" 2>&1 &
    game_pid=$!
    local end=$((SECONDS + XVFB_BOUND))
    until grep -q "MSGBOX_OnInit" "$work/scores.log"; do
        kill -0 "$game_pid" 2>/dev/null || fail "--scores --verify ended without a box: $(cat "$work/scores.log")"
        ((SECONDS < end)) || fail "--scores --verify showed no box"
        sleep "$XVFB_POLL"
    done
    grep "MSGBOX_OnInit" "$work/scores.log" | grep -qF "$2" ||
        fail "--scores --verify: the box lacks '$2': $(grep MSGBOX_OnInit "$work/scores.log")"
    local desktop
    desktop=$(xdotool search --name 'vellanor - Wine desktop' 2>/dev/null | head -n 1)
    [[ -n "$desktop" ]] || fail "--scores --verify: no Wine desktop window"
    # Return until the box is gone: a key sent before the box has the focus is lost.
    while kill -0 "$game_pid" 2>/dev/null; do
        ((SECONDS < end)) || fail "--scores --verify: the box stays after Return"
        xdotool mousemove 320 240 windowfocus --sync "$desktop" key Return 2>/dev/null || true
        sleep 1
    done
    wait "$game_pid"
    rc=$?
    game_pid=
    [[ $rc -eq $1 ]] || fail "--scores --verify: exit code $rc, not $1"
}
scores_box 0 '1 of 1 games verified'
sed -i 's/^# score .*/# score 99999/' "$kept"
scores_box 1 '0 of 1 games verified'
echo "ok: --scores --verify proves the table's game in its box, and finds its recording changed"
