#!/usr/bin/env bash
# Soak: the real game on the headless host for FRAMES frames (default 1,000,000) of pseudo-random
# keys, in the given build (use the sanitizer build). Samples the process's resident memory and
# reports the peak before and after frame 100,000. With VALGRIND_FRAMES set, also runs a replay of
# that many frames under valgrind memcheck and prints its summary.
#   bench/soak.sh build-asan            # the soak
#   VALGRIND_FRAMES=2000 bench/soak.sh build
set -euo pipefail
build=$(cd "${1:-build-asan}" && pwd)
frames=${FRAMES:-1000000}
replay="$build/tools/replay/vellanor-replay"
data="$build/data"
[[ -x "$replay" && -d "$data" ]] || { echo "build $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random keys: every 7..70 frames a new set of held keys, Escape never (it would end the run).
awk -v frames="$frames" 'BEGIN {
    srand(20261222); n = split("none up down left right space up,left down,right space,up", sets, " ");
    for (f = 0; f < frames; f += 7 + int(rand() * 64)) {
        k = sets[1 + int(rand() * n)]; gsub(",", " ", k); if (k == "none") k = "-"; print f, k
    }
}' >"$work/script"

if [[ -z "${VALGRIND_FRAMES:-}" ]]; then
    start=$(date +%s)
    "$replay" --data "$data" --script "$work/script" --frames "$frames" >"$work/out" 2>&1 &
    pid=$!
    peak_early=0; peak_late=0
    while kill -0 "$pid" 2>/dev/null; do
        rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
        done_frames=$(tail -c 200 "$work/out" 2>/dev/null | grep -o 'present [0-9]*' | tail -1 | grep -o '[0-9]*' || echo 0)
        if (( ${done_frames:-0} <= 100000 )); then
            (( rss > peak_early )) && peak_early=$rss
        else
            (( rss > peak_late )) && peak_late=$rss
        fi
        sleep 1
    done
    rc=0; wait "$pid" || rc=$?
    tail -n 1 "$work/out"
    echo "frames $frames in $(( $(date +%s) - start )) s, exit $rc"
    echo "peak RSS up to frame 100000: ${peak_early} kB; after it: ${peak_late} kB"
    grep -E 'ERROR|runtime error' "$work/out" && exit 1
    exit $rc
else
    rc=0
    valgrind --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite \
        "$replay" --data "$data" --script "$work/script" --frames "$VALGRIND_FRAMES" \
        >/dev/null 2>"$work/valgrind" || rc=$?
    grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|in use at exit' "$work/valgrind"
    exit $rc
fi
