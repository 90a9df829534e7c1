#!/usr/bin/env bash
# vellanor-replay --verify on recordings made from a scripted game: a true one verifies (exit 0)
# and plays as a plain script to its end; one key moved by one frame, or its score changed,
# does not (exit 1, saying what differed); what is not a recording, or one of a later format,
# a damaged or an oversized one, is refused with one line (exit 2). Arguments: build dir.
set -uo pipefail
build=$(cd "$1" && pwd)
replay="$build/tools/replay/vellanor-replay"
[[ -x "$replay" && -d "$build/data" ]] || { echo "the replay tool is not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

header() { # FRAMES SCORE LEVEL STATE [FORMAT]
    printf '# vellanor-recording %s\n# program 1.0.0\n# peer headless\n' "${5:-1}"
    printf '# date 2027-01-03T21:00:00Z\n# frames %s\n# score %s\n# level %s\n# state %s\n' \
        "$1" "$2" "$3" "$4"
}
body='0 -
5 space
6 -
39 right
40 -
80 down
81 -
400 quit'
# verify NAME: runs --verify on $work/NAME, output in NAME.out / NAME.err, code in rc.
verify() {
    "$replay" --data "$build/data" --verify "$work/$1" >"$work/$1.out" 2>"$work/$1.err"
    rc=$?
}
value() { awk -v k="$1" '$1 == k { print $2 }' "$work/$2.out"; }

# The header of a first run says what the game came to; with it the recording verifies.
{ header 400 0 0 0000000000000000; echo "$body"; } >"$work/probe"
verify probe
[[ $rc -eq 1 ]] || fail "a header of zeros: exit $rc"
score=$(value score probe) level=$(value level probe) state=$(value state probe)
[[ -n "$state" && "$score" -gt 0 ]] || fail "no score or state: $(cat "$work/probe.out")"
{ header 400 "$score" "$level" "$state"; echo "$body"; } >"$work/true"
verify true
[[ $rc -eq 0 ]] || fail "the true recording: exit $rc: $(cat "$work/true.out" "$work/true.err")"
grep -qx verified "$work/true.out" || fail "no 'verified': $(cat "$work/true.out")"
"$replay" --data "$build/data" --script "$work/true" >"$work/played" 2>&1 ||
    fail "played as a script: $(tail -n 3 "$work/played")"
[[ "$(tail -n 2 "$work/played" | tr '\n' ' ')" == "present 400 exit 0 " ]] ||
    fail "the script does not end at its last frame: $(tail -n 2 "$work/played")"
echo "ok: a true recording verifies and plays to its end"

# mismatch NAME WHAT: the recording NAME fails with exit 1 and says WHAT differed.
mismatch() {
    verify "$1"
    [[ $rc -eq 1 ]] || fail "$1: exit $rc: $(cat "$work/$1.out" "$work/$1.err")"
    grep -q "^differs: $2 " "$work/$1.out" || fail "$1: not '$2' differs: $(cat "$work/$1.out")"
}
# Space one frame earlier: the game starts a frame sooner.
sed 's/^5 space$/4 space/' "$work/true" >"$work/moved"
cmp -s "$work/true" "$work/moved" && fail "the key line was not moved"
mismatch moved state
sed "s/^# score $score\$/# score $((score + 10))/" "$work/true" >"$work/scored"
mismatch scored score
sed 's/^400 quit$/300 quit/' "$work/true" >"$work/short"
mismatch short frames
echo "ok: a key moved by one frame, a changed score and an early end fail"

# refused NAME TEXT: the file NAME is refused with exit 2 and one line on stderr holding TEXT.
refused() {
    verify "$1"
    [[ $rc -eq 2 ]] || fail "$1: exit $rc: $(cat "$work/$1.out" "$work/$1.err")"
    [[ $(wc -l <"$work/$1.err") -eq 1 ]] || fail "$1: not one line: $(cat "$work/$1.err")"
    grep -q "$2" "$work/$1.err" || fail "$1: not '$2': $(cat "$work/$1.err")"
    [[ -s "$work/$1.out" ]] && fail "$1: played: $(head -n 3 "$work/$1.out")"
    return 0
}
echo "$body" >"$work/script"
refused script "not a Vellanor recording"
{ header 400 "$score" "$level" "$state" 2; echo "$body"; } >"$work/later"
refused later "made by a later Vellanor"
grep -v '^# state' "$work/true" >"$work/nostate"
refused nostate "no state line"
{ header 400 "$score" "$level" "$state"; echo "3 jump"; } >"$work/badline"
refused badline "unknown key"
{ cat "$work/true"; head -c $((4 * 1024 * 1024)) /dev/zero | tr '\0' '#'; } >"$work/huge"
refused huge "longer than 4 MiB"
refused missing "no such file"
echo "ok: what is not a recording this tool reads is refused with one line"
