#!/usr/bin/env bash
# The replay tool built for the web, run under Node.js, gives exactly the native tool's output:
# the same events and the same dumped frames, byte for byte, on the play-through script
# (instructions, play, a catch, the game over, a second game, the credits) and a level clear;
# and both verify that play-through as a recording alike.
# Arguments: the web build dir, the source dir, the native build dir.
set -uo pipefail
web=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
native=$(cd "$3" && pwd)
node_tool="$web/tools/replay/vellanor-replay.js"
native_tool="$native/tools/replay/vellanor-replay"
scripts="$source_dir/platform/win32/tests/scripts"
node=$(command -v node || command -v nodejs) || { echo "FAIL: Node.js is not installed"; exit 1; }
for needed in "$node_tool" "$native_tool" "$native/data"; do
    [[ -e "$needed" ]] || { echo "FAIL: $needed is missing: build first (make build web)"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vellanor-node-replay-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# compare NAME FRAMES: both tools on scripts/NAME.txt, dumping FRAMES.
compare() {
    local name=$1 frames=$2 side
    for side in native node; do
        local run=("$native_tool")
        [[ $side == node ]] && run=("$node" "$node_tool")
        mkdir -p "$work/$name/$side"
        if ! "${run[@]}" --data "$native/data" --script "$scripts/$name.txt" \
            --dump "$work/$name/$side" --dump-frames "$frames" >"$work/$name/$side.out" \
            2>"$work/$name/$side.err"; then
            echo "FAIL: $name: the $side tool failed: $(head -c 400 "$work/$name/$side.err")"
            failed=1
            return
        fi
    done
    if ! cmp -s "$work/$name/native.out" "$work/$name/node.out"; then
        echo "FAIL: $name: the events differ:"
        diff "$work/$name/native.out" "$work/$name/node.out" | head -5
        failed=1
        return
    fi
    if ! diff -r -q "$work/$name/native" "$work/$name/node" >/dev/null; then
        echo "FAIL: $name: the frames differ: $(diff -r -q "$work/$name/native" "$work/$name/node" | head -3)"
        failed=1
        return
    fi
    local dumped
    dumped=$(ls "$work/$name/native" | wc -l)
    if [[ $dumped -eq 0 ]]; then
        echo "FAIL: $name: no frames were dumped"
        failed=1
        return
    fi
    echo "ok: $name: $(wc -l <"$work/$name/native.out") events and $dumped frames match"
}

compare session 1,2,258,259,300,302,341,400
compare level-clear 1602,1603,1700,1795,1800,2000
grep -q '^exit 0$' "$work/session/node.out" || { echo "FAIL: the session does not end with exit 0"; failed=1; }
grep -q '^sound 3$' "$work/level-clear/node.out" || { echo "FAIL: the level is not cleared"; failed=1; }

# The play-through as a recording: its header from the native tool's verification of it, then
# the Node tool verifies it with the same lines.
frames=$(grep -c '^present ' "$work/session/native.out")
recording() { # SCORE LEVEL STATE
    printf '# vellanor-recording 1\n# program 1.0.0\n# peer headless\n'
    printf '# date 2027-01-03T21:00:00Z\n# frames %s\n# score %s\n# level %s\n# state %s\n' \
        "$frames" "$1" "$2" "$3"
    cat "$scripts/session.txt"
}
recording 0 0 0000000000000000 >"$work/probe.replay"
"$native_tool" --data "$native/data" --verify "$work/probe.replay" >"$work/probe.out"
value() { awk -v k="$1" '$1 == k { print $2 }' "$work/probe.out"; }
recording "$(value score)" "$(value level)" "$(value state)" >"$work/session.replay"
"$native_tool" --data "$native/data" --verify "$work/session.replay" >"$work/verify-native.out"
native_rc=$?
"$node" "$node_tool" --data "$native/data" --verify "$work/session.replay" >"$work/verify-node.out"
node_rc=$?
if [[ $native_rc -ne 0 || $node_rc -ne 0 ]] ||
    ! cmp -s "$work/verify-native.out" "$work/verify-node.out"; then
    echo "FAIL: the recording: native exit $native_rc, Node exit $node_rc"
    diff "$work/verify-native.out" "$work/verify-node.out"
    failed=1
else
    echo "ok: a recording of the play-through verifies with both tools, line for line"
fi
exit $failed
