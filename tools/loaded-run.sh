#!/usr/bin/env bash
# Runs a command on two busy cores: pinned to cores 0 and 1 with BUSY busy loops (default 3)
# pinned to each of them, as a small shared machine would be. The loops end with the command;
# its exit code is passed on and its wall time printed.
#   tools/loaded-run.sh make test
#   BUSY=2 CORES=2,3 tools/loaded-run.sh ctest -j 2
set -uo pipefail
[[ $# -gt 0 ]] || { echo "usage: tools/loaded-run.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }
busy=${BUSY:-3}
IFS=, read -r -a cores <<<"${CORES:-0,1}"

loops=()
stop_loops() {
    local pid
    for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null; done
    loops=()
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for core in "${cores[@]}"; do
    for _ in $(seq "$busy"); do
        taskset -c "$core" bash -c 'while :; do :; done' &
        loops+=($!)
    done
done

start=$(date +%s.%N)
taskset -c "${CORES:-0,1}" "$@"
rc=$?
awk -v s="$start" -v e="$(date +%s.%N)" -v rc="$rc" -v n="${#loops[@]}" \
    'BEGIN { printf "loaded-run: exit %d after %.0f s with %d busy loops\n", rc, e - s, n }' >&2
exit "$rc"
