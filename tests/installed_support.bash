# Sourced by the tests of the installed game: their common start (tools checked, a scratch
# folder $work removed at exit, fail()), and an installed copy of the game started under Xvfb
# from a folder without data, awaited until it presents the instructions screen the headless
# replay presents. Needs $build of the caller.

# installed_setup TOOL...: skips the test (exit 77) when a tool is missing; makes $work.
installed_setup() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    work=$(mktemp -d)
    xvfb_pid=
    game_pid=
    trap installed_cleanup EXIT
}

installed_cleanup() {
    [[ -n "$game_pid" ]] && { kill -9 "$game_pid" && wait "$game_pid"; } 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}

fail() { echo "FAIL: $*"; exit 1; }

# The instructions screen from the replay of the build's data, as $work/ref-instructions.bmp.
installed_reference() {
    printf '0 -\n' >"$work/ref.script"
    "$build/tools/replay/vellanor-replay" --data "$build/data" --script "$work/ref.script" \
        --frames 1 --dump "$work/ref" --dump-frames 1 >/dev/null || fail "replay of the reference"
    convert "$work/ref/frame-000001.bmp" -crop 320x160+80+90 +repage "$work/ref-instructions.png"
}

# Mean absolute difference of two pictures, 0..1 (empty when they cannot be compared).
installed_differ() { compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }

# installed_plays GAME: runs GAME from an empty folder under Xvfb at 1280 x 1024 (the picture at
# 2x, 32 rows from the top) until the instructions text shows; a game that has shown nothing
# after 180 s (far beyond a loaded machine's start) fails, one that ends or shows a start-up
# message fails at once. Sets game_pid; a game of an earlier call is ended first, and the X
# server is kept.
installed_plays() {
    local game=$1
    mkdir -p "$work/elsewhere"
    if [[ -n "$game_pid" ]]; then
        { kill -9 "$game_pid" && wait "$game_pid"; } 2>/dev/null
        game_pid=
    fi
    if [[ -z "$xvfb_pid" ]]; then
        installed_reference
        source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.bash"
        start_xvfb 1280x1024 || fail "no X server"
    fi
    (cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy exec "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
    xvfb_log="$work/game.log"
    local d= reason give_up=$((SECONDS + 180))
    while ((SECONDS < give_up)); do
        reason=$(program_gone "$game_pid" 2>&1) && fail "$reason"
        if timeout -k 5 20 import -window root "$work/shot.png" 2>/dev/null; then
            convert "$work/shot.png" -crop 1280x960+0+32 +repage -sample 640x480 \
                -crop 320x160+80+90 +repage "$work/shot-instructions.png"
            d=$(installed_differ "$work/shot-instructions.png" "$work/ref-instructions.png")
            awk -v d="$d" 'BEGIN { exit !(d != "" && d < 0.02) }' && break
        fi
        sleep 0.5
    done
    awk -v d="$d" 'BEGIN { exit !(d != "" && d < 0.02) }' ||
        fail "the installed game does not show the instructions (MAE ${d:-none})"
    grep -q "no data folder found" "$work/game.log" && fail "warned: $(cat "$work/game.log")"
    return 0
}
