#!/usr/bin/env bash
# Games played in the real game under Xvfb (keys sent by xdotool) are recorded, and each
# recording verifies with the native replay tool: a game ended by its game over (space on the
# game-over screen), then a second game ended by Escape. --record FILE holds the first of them,
# the table lists both, --scores prints it and the window's title gives the best score. The
# first is left in BUILD/recordings-made/sdl.replay for the other peers' tests, verifies with
# the web build's replay tool under Node.js when build-web has one, and goes into a share link
# (--link) that --verify-recording and --play read, while the link with one character changed
# is refused in one line. Arguments: build dir, source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
source "$(dirname "$0")/xvfb_support.bash"
xvfb_script_start Xvfb xdotool
game="$build/vellanor"
replay="$build/tools/replay/vellanor-replay"
[[ -x "$game" && -x "$replay" && -d "$build/data" ]] || fail "the game is not built"

start_xvfb 1280x1024 || exit 1
replays="$XDG_DATA_HOME/vellanor/replays"
(cd "$build" && VELLANOR_STATS=1 SDL_AUDIODRIVER=dummy exec "$game" --window \
    --record "$work/first.replay") >"$work/game.log" 2>&1 &
game_pid=$!
xvfb_log="$work/game.log"
focus_window Vellanor "$game_pid" >/dev/null || fail "the Vellanor window took no focus"

# after FRAMES: waits until the game has presented FRAMES more frames than now.
after() {
    local until=$(($(stats_frames "$work/game.log") + $1)) end=$((SECONDS + XVFB_BOUND))
    while (($(stats_frames "$work/game.log") < until)); do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(tail -n 3 "$work/game.log")"
        ((SECONDS < end)) || fail "the game presents no frames"
        sleep "$XVFB_POLL"
    done
}
recordings() { compgen -G "$replays/*.replay" | wc -l; }

after 30
xdotool key space
after 60
# The bee stands still until a lady catches it; space then ends the game-over screen.
end=$((SECONDS + XVFB_BOUND))
while [[ $(recordings) -eq 0 ]]; do
    ((SECONDS < end)) || fail "no recording after the game over"
    xdotool key space
    after 30
done
echo "ok: the first game, ended by its game over, is recorded"
# The window's title gives the table's best score once there is one.
best=$(awk '/^game = / { print $3; exit }' "$XDG_CONFIG_HOME/vellanor/scores.ini")
find_window "^Vellanor - best $best\$" "$game_pid" >/dev/null || fail "the title lacks the best score"
echo "ok: the window's title gives the best score, $best"
# The second game: space, a move, Escape (the credits, then the end).
after 30
xdotool key space
after 30
xdotool key Right
after 30
# Tab shows the table over the picture and hides it: the host's key, never in a recording.
xdotool key Tab
after 30
xdotool key Tab
after 30
xdotool key Escape
wait_exit "$game_pid"
rc=$?
game_pid=
[[ $rc -eq 0 ]] || fail "the game's exit code: $rc"
[[ $(recordings) -eq 2 ]] || fail "recordings: $(ls "$replays")"

for recording in "$replays"/*.replay "$work/first.replay"; do
    "$replay" --data "$build/data" --verify "$recording" >"$work/verify.out" 2>&1 ||
        fail "$(basename "$recording") does not verify: $(cat "$work/verify.out")"
    grep -q '^# peer sdl$' "$recording" || fail "$(basename "$recording"): not the sdl peer's"
    grep -qE '^[0-9]+ (.* )?15( |$)' "$recording" && fail "$(basename "$recording") holds Tab"
done
first=$(compgen -G "$replays/*.replay" | sort | head -n 1)
cmp -s "$first" "$work/first.replay" || fail "--record FILE is not the first game's recording"
echo "ok: both recordings and --record FILE verify with the replay tool"
# The SDL peer's recording for the Windows test (written whole, then renamed into place).
mkdir -p "$build/recordings-made"
cp "$work/first.replay" "$build/recordings-made/.sdl.replay.new" &&
    mv -f "$build/recordings-made/.sdl.replay.new" "$build/recordings-made/sdl.replay" ||
    fail "cannot leave the recording in $build/recordings-made"
echo "ok: the recording is left in $build/recordings-made/sdl.replay"

# The web build's replay tool under Node.js gives the native tool's verification, line for line.
"$replay" --data "$build/data" --verify "$work/first.replay" >"$work/native.out" 2>&1
node_verify SDL "$work/first.replay" "$build/data" "$work/native.out"

# The recording as a share link: made by --link, read back by --verify-recording. One character
# of its data changed is one line on stderr, exit 2, as for a file that is not a recording.
link=$(cd "$work" && timeout -k 5 "$XVFB_BOUND" "$game" --link "$work/first.replay") ||
    fail "--link: $link"
[[ $link == "index.html#play="* ]] || fail "--link printed '$link'"
page_link=$(cd "$work" && "$game" --link "$work/first.replay" https://example.org/vellanor/)
[[ $page_link == "https://example.org/vellanor/#play=${link#index.html#play=}" ]] ||
    fail "--link FILE PAGE printed '$page_link'"
(cd "$work" && timeout -k 5 "$XVFB_BOUND" "$game" --verify-recording "$link") \
    >"$work/link.out" 2>&1 || fail "--verify-recording LINK: $(cat "$work/link.out")"
(cd "$work" && timeout -k 5 "$XVFB_BOUND" "$game" --verify-recording first.replay) \
    >"$work/file.out" 2>&1 || fail "--verify-recording first.replay: $(cat "$work/file.out")"
cmp -s "$work/file.out" "$work/link.out" ||
    fail "the link verifies otherwise than its file: $(diff "$work/file.out" "$work/link.out")"
data=${link#index.html#play=}
at=$((${#data} / 2))
other=A
[[ ${data:at:1} == A ]] && other=B
changed="index.html#play=${data:0:at}$other${data:at+1}"
for option in --verify-recording --play; do
    (cd "$work" && timeout -k 5 "$XVFB_BOUND" "$game" "$option" "$changed") \
        >"$work/changed.out" 2>"$work/changed.err"
    rc=$?
    [[ $rc -eq 2 && ! -s "$work/changed.out" && $(wc -l <"$work/changed.err") -eq 1 ]] &&
        grep -q "^vellanor: index.html#play=.*: a damaged link: " "$work/changed.err" ||
        fail "$option of a changed link: exit $rc: $(cat "$work/changed.out" "$work/changed.err")"
done
echo "ok: --link makes a link that verifies as its file; one character changed is refused: $(cat "$work/changed.err")"

(cd "$work" && timeout -k 5 "$XVFB_BOUND" "$game" --scores) >"$work/scores.out" 2>&1 ||
    fail "--scores: $(cat "$work/scores.out")"
for recording in "$replays"/*.replay; do
    grep -qF "$(basename "$recording")" "$work/scores.out" ||
        fail "--scores lacks $(basename "$recording"): $(cat "$work/scores.out")"
done
echo "ok: --scores lists both games"

# A damaged line of the table costs one warning; every game of the table is proven by its
# recording, and one whose recording was changed is not.
scores_file="$XDG_CONFIG_HOME/vellanor/scores.ini"
echo "game = lots" >>"$scores_file"
(cd "$work" && timeout -k 5 "$XVFB_BOUND" "$game" --scores --verify) >"$work/proven.out" \
    2>"$work/proven.err" || fail "--scores --verify: $(cat "$work/proven.out" "$work/proven.err")"
[[ $(wc -l <"$work/proven.err") -eq 1 ]] && grep -q "1 line ignored" "$work/proven.err" ||
    fail "the damaged line: $(cat "$work/proven.err")"
grep -qx "2 of 2 games verified" "$work/proven.out" || fail "not proven: $(cat "$work/proven.out")"
sed -i 's/^# score .*/# score 99999/' "$first"
(cd "$work" && timeout -k 5 "$XVFB_BOUND" "$game" --scores --verify) >"$work/proven.out" 2>&1
rc=$?
[[ $rc -eq 1 ]] || fail "--scores --verify of a changed recording: exit $rc"
grep -q "^differs: score" "$work/proven.out" || fail "no difference: $(cat "$work/proven.out")"
echo "ok: --scores --verify proves the table, and finds the changed recording"

# --play: the first game played again in the real game, to its end; nothing is recorded.
(cd "$build" && VELLANOR_STATS=1 SDL_AUDIODRIVER=dummy exec "$game" --window \
    --play "$work/first.replay") >"$work/play.log" 2>&1 &
game_pid=$!
xvfb_log="$work/play.log"
wait_exit "$game_pid"
rc=$?
game_pid=
[[ $rc -eq 0 ]] || fail "--play: exit $rc: $(tail -n 3 "$work/play.log")"
frames=$(awk '$2 == "frames" { print $3 }' "$work/first.replay")
played=$(stats_frames "$work/play.log")
((played > frames - 30 && played <= frames)) || fail "--play showed $played of $frames frames"
[[ $(recordings) -eq 2 ]] || fail "the playback was recorded: $(ls "$replays")"
# F four times as fast: a quarter of the frames reach the window. Escape leaves at once.
playing="$work/first.replay"
play_with() { # KEYS: the recording $playing played, KEYS pressed once its window shows
    (cd "$build" && VELLANOR_STATS=1 SDL_AUDIODRIVER=dummy exec "$game" --window \
        --play "$playing") >"$work/play.log" 2>&1 &
    game_pid=$!
    focus_window Vellanor "$game_pid" >/dev/null || fail "--play: no focus"
    xdotool key --delay 100 "$@"
    wait_exit "$game_pid"
    rc=$?
    game_pid=
    [[ $rc -eq 0 ]] || fail "--play with $*: exit $rc: $(tail -n 3 "$work/play.log")"
    played=$(stats_frames "$work/play.log")
}
play_with f
((played <= frames / 2)) || fail "F: $played of $frames frames shown"
# The link plays as its file does: to the recording's end (a quarter of it shown, with F).
playing=$link
play_with f
((played <= frames / 2 && played > frames / 8)) || fail "--play LINK: $played of $frames frames shown"
echo "ok: --play LINK plays the recording the link carries"
playing="$work/first.replay"
play_with Escape
((played < frames / 2)) || fail "Escape did not leave: $played of $frames frames shown"
echo "ok: F plays four times as fast, Escape leaves the playback"
# P pauses (the host's pause, holding the game) and P again goes on: the playback ends by itself,
# every frame shown.
play_with p p
((played > frames - 30 && played <= frames)) || fail "P, P: $played of $frames frames shown"
echo "ok: P pauses the playback and P again lets it go on to its end"
# (Named from the folder it starts in, as the file is read: not from the data folder's.)
echo "text" >"$work/not-a-recording"
(cd "$work" && SDL_AUDIODRIVER=dummy timeout -k 5 "$XVFB_BOUND" "$game" --window \
    --play not-a-recording) >"$work/bad-play.log" 2>&1
rc=$?
[[ $rc -eq 2 && $(wc -l <"$work/bad-play.log") -eq 1 ]] &&
    grep -q "not a Vellanor recording" "$work/bad-play.log" ||
    fail "--play of a text: exit $rc: $(cat "$work/bad-play.log")"
echo "ok: --play plays a recording to its end, and refuses a text with one line"

# A replays folder that cannot be made (a file stands in its place) costs one warning for two
# games, and never the game; the table still counts them.
rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
mkdir -p "$XDG_DATA_HOME/vellanor"
echo "not a folder" >"$XDG_DATA_HOME/vellanor/replays"
(cd "$build" && VELLANOR_STATS=1 SDL_AUDIODRIVER=dummy exec "$game" --window) \
    >"$work/game.log" 2>&1 &
game_pid=$!
xvfb_log="$work/game.log"
focus_window Vellanor "$game_pid" >/dev/null || fail "the Vellanor window took no focus"
after 30
xdotool key space
end=$((SECONDS + XVFB_BOUND))
until grep -q "^game = " "$XDG_CONFIG_HOME/vellanor/scores.ini" 2>/dev/null; do
    ((SECONDS < end)) || fail "no game in the table after the game over"
    xdotool key space
    after 30
done
after 30
xdotool key space
after 30
xdotool key Escape
wait_exit "$game_pid"
rc=$?
game_pid=
[[ $rc -eq 0 ]] || fail "the game's exit code without a replays folder: $rc"
[[ $(grep -c "warning: " "$work/game.log") -eq 1 ]] ||
    fail "not one warning: $(grep "warning: " "$work/game.log")"
grep -q "games are not recorded" "$work/game.log" || fail "the warning: $(grep warning "$work/game.log")"
[[ $(grep -c "^game = .* -$" "$XDG_CONFIG_HOME/vellanor/scores.ini") -eq 2 ]] ||
    fail "the table: $(cat "$XDG_CONFIG_HOME/vellanor/scores.ini")"
echo "ok: a replays folder that cannot be written costs one warning for two games, not a game"
