#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for FUZZ_SECONDS each, seeded from fuzz/seeds/<name>
# and the generated assets; prints executions and findings per harness. Exit 1 on a finding.
set -uo pipefail
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${FUZZ_SECONDS:-60}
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

for harness in "$build"/fuzz/*_fuzz; do
    [[ -f "$harness" && -x "$harness" ]] || continue
    name=$(basename "$harness")
    corpus="$build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    seeds=()
    [[ -d "$here/seeds/$name" ]] && seeds+=("$here/seeds/$name")
    case "$name" in
        bmp_fuzz | wav_fuzz) [[ -d "$build/data" ]] && seeds+=("$build/data") ;;
    esac
    log="$build/fuzz/$name.log"
    (cd "$build/fuzz" && "$harness" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1)
    rc=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    if [[ $rc -eq 0 ]]; then
        echo "$name: ${runs:-?} executions in ${seconds}s, no findings"
    else
        echo "$name: FINDING (exit $rc), see $log"; status=1
        tail -n 30 "$log"
    fi
done
exit $status
