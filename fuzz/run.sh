#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for FUZZ_SECONDS each, seeded from fuzz/seeds/<name>
# and the generated assets; prints executions and findings per harness. Exit 1 on a finding.
# The harnesses run side by side, FUZZ_JOBS at a time (default: one per core), each for the
# whole FUZZ_SECONDS.
set -uo pipefail
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
[[ $jobs -ge 1 ]] || jobs=1
here=$(cd "$(dirname "$0")" && pwd)
status=0

# The harnesses write each input to a scratch file in TMPDIR and remove it at exit: one harness
# run with a folder of its own shows both (the file appears there while it runs, and is gone).
check_scratch_file() {
    local harness=$1 folder
    folder=$(mktemp -d)
    TMPDIR="$folder" "$harness" -max_total_time=3 >/dev/null 2>&1 &
    local pid=$! seen=0
    while kill -0 "$pid" 2>/dev/null; do
        if compgen -G "$folder/vellanor-fuzz-*" >/dev/null; then seen=1; break; fi
        sleep 0.01
    done
    wait "$pid"
    local left
    left=$(ls -A "$folder")
    rmdir "$folder" 2>/dev/null
    if [[ $seen -eq 0 ]]; then
        echo "$(basename "$harness"): wrote no scratch file in TMPDIR"; return 1
    fi
    if [[ -n "$left" ]]; then
        echo "$(basename "$harness"): left $left in TMPDIR"; return 1
    fi
    echo "$(basename "$harness"): scratch file in TMPDIR, removed at exit"
}
check_scratch_file "$build/fuzz/bmp_fuzz" || status=1

# fuzz_one HARNESS: one harness's run, its log in build-fuzz/fuzz/NAME.log, its exit code in
# NAME.status.
fuzz_one() {
    local harness=$1 name corpus seeds=()
    name=$(basename "$harness")
    corpus="$build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    [[ -d "$here/seeds/$name" ]] && seeds+=("$here/seeds/$name")
    case "$name" in
        bmp_fuzz | wav_fuzz) [[ -d "$build/data" ]] && seeds+=("$build/data") ;;
    esac
    (cd "$build/fuzz" && "$harness" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/$name-" "$corpus" "${seeds[@]}" >"$build/fuzz/$name.log" 2>&1)
    echo $? >"$build/fuzz/$name.status"
}

harnesses=()
for harness in "$build"/fuzz/*_fuzz; do
    [[ -f "$harness" && -x "$harness" ]] && harnesses+=("$harness")
done
running=0
for harness in "${harnesses[@]}"; do
    if [[ $running -ge $jobs ]]; then
        wait -n
        running=$((running - 1))
    fi
    fuzz_one "$harness" &
    running=$((running + 1))
done
wait

for harness in "${harnesses[@]}"; do
    name=$(basename "$harness")
    log="$build/fuzz/$name.log"
    rc=$(cat "$build/fuzz/$name.status" 2>/dev/null || echo "?")
    rm -f "$build/fuzz/$name.status"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    if [[ $rc == 0 ]]; then
        echo "$name: ${runs:-?} executions in ${seconds}s, no findings"
    else
        echo "$name: FINDING (exit $rc), see $log"; status=1
        tail -n 30 "$log"
    fi
done
exit $status
