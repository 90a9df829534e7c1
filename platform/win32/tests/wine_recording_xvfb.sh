#!/usr/bin/env bash
# A game played in the real vellanor.exe under Wine (keys typed with xdotool into a 640 x 480
# Wine virtual desktop) is recorded in %APPDATA%\Vellanor\replays and, by --record, in a file of
# the test's; the recording verifies with the native replay tool and with the Windows one under
# Wine. Arguments: the Windows build dir, the source dir, the native build dir.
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
