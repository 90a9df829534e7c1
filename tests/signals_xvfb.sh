#!/usr/bin/env bash
# Quit signals end the game with exit code 0 in every state it waits in: SIGTERM, SIGINT and
# SIGHUP while the start-up message box is shown (no display driver: the display message) and
# while it plays in its window. The box's processes are gone afterwards, also when the game is
# killed outright. With standard error a pipe whose reader has gone (SIGPIPE at each message
# unless ignored), the messages are lost and the game goes on. Arguments: build dir,
# source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/xvfb_support.bash"
xvfb_script_start Xvfb xdotool xwininfo
game="$build/vellanor"
[[ -x "$game" && -d "$build/data" ]] || fail "the game is not built"

start_xvfb 800x600 || exit 1

# Every process below PID, its children's children included.
descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# Waits until the message box (a top-level window named "Error") is shown. SDL names it in
# UTF-8 only, which xdotool does not match, so the window tree is read.
await_box() {
    local end=$((SECONDS + XVFB_BOUND))
    until xwininfo -root -tree 2>/dev/null | grep -q '"Error"'; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its box: $(cat "$work/game.log")"
        ((SECONDS < end)) || fail "no message box in $XVFB_BOUND s"
        sleep "$XVFB_POLL"
    done
}

# Waits until none of PIDS runs; WHAT names the case when one outlives the bound.
await_ended() {
    local what=$1 pids=$2 pid state
    local end=$((SECONDS + XVFB_BOUND))
    for pid in $pids; do
        # Ended processes may stay zombies until their new parent reaps them.
        while state=$(ps -o stat= -p "$pid") && [[ "$state" != Z* ]]; do
            ((SECONDS < end)) || fail "$what: process $pid outlived the game ($state)"
            sleep "$XVFB_POLL"
        done
    done
}

# Starts the game with no display driver, so that it shows its start-up box; sets game_pid
# and box (the box's processes).
start_with_box() {
    (cd "$build" && SDL_VIDEODRIVER=bogus SDL_AUDIODRIVER=dummy exec "$game" --window) \
        >"$work/game.log" 2>&1 &
    game_pid=$!
    await_box
    box=$(descendants "$game_pid")
    [[ -n "$box" ]] || fail "the box has no process of its own"
}

# Sends SIGNAL to the game, which must end with code 0, leaving none of PIDS running.
signal_ends_game() {
    local signal=$1 what=$2 pids=$3 rc
    kill -"$signal" "$game_pid"
    wait_exit "$game_pid"; rc=$?
    [[ $rc -eq 124 ]] && fail "$what: the game ignored SIG$signal"
    game_pid=
    [[ $rc -eq 0 ]] || fail "$what: SIG$signal ended the game with code $rc"
    await_ended "$what" "$pids"
    echo "ok: SIG$signal $what ends the game with code 0, nothing left behind"
}

for signal in TERM INT HUP; do
    start_with_box
    signal_ends_game "$signal" "with the message box up" "$box"
    end=$((SECONDS + XVFB_BOUND))
    while xwininfo -root -tree 2>/dev/null | grep -q '"Error"'; do
        ((SECONDS < end)) || fail "the message box outlived the game"
        sleep "$XVFB_POLL"
    done
done

# Killed outright, the game cannot end the box itself: the box goes with it all the same.
start_with_box
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=
await_ended "SIGKILL" "$box"
echo "ok: SIGKILL with the message box up takes the box with the game"

for signal in TERM INT HUP; do
    (cd "$build" && SDL_AUDIODRIVER=dummy exec "$game" --window) >"$work/game.log" 2>&1 &
    game_pid=$!
    find_window Vellanor "$game_pid" >/dev/null || fail "no window: $(cat "$work/game.log")"
    signal_ends_game "$signal" "in play" "$(descendants "$game_pid")"
done
# Standard error a pipe whose only reader has ended: the start-up's warning on a damaged
# settings file, then each F12's line, are lost, and the game plays on (a second F12 is saved
# after the first one's line) until SIGTERM ends it with code 0.
mkdir -p "$work/config/vellanor" "$work/pictures"
printf 'volume = loud\n' >"$work/config/vellanor/settings.ini"
exec {dead}> >(exit 0)
reader=$!
while kill -0 "$reader" 2>/dev/null; do sleep "$XVFB_POLL"; done
(cd "$build" && SDL_AUDIODRIVER=dummy XDG_PICTURES_DIR="$work/pictures" exec "$game" --window) \
    >/dev/null 2>&"$dead" &
game_pid=$!
exec {dead}>&-
if ! find_window Vellanor "$game_pid" >/dev/null; then
    wait_exit "$game_pid"; rc=$?; game_pid=
    fail "with stderr a broken pipe the game ended at its start-up warning (exit code $rc)"
fi
for n in 1 2; do
    focus_window Vellanor "$game_pid" >/dev/null || fail "the window takes no focus"
    xdotool key F12
    end=$((SECONDS + XVFB_BOUND))
    until [[ -s "$work/pictures/vellanor-000$n.png" ]]; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended at the message of screenshot $((n - 1))"
        ((SECONDS < end)) || fail "F12 saved no screenshot $n in $XVFB_BOUND s"
        sleep "$XVFB_POLL"
    done
done
signal_ends_game TERM "with stderr a pipe whose reader has gone" "$(descendants "$game_pid")"

echo "ok: all signal cases"
