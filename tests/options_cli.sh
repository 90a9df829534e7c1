#!/usr/bin/env bash
# The game's command line on the real binary: --help and --version on stdout with code 0, a bad
# option's reason and the usage on stderr with code 2, and the warnings of a start with a damaged
# settings file and someone else's `data` folder and no game data anywhere (the game then runs
# on). Arguments: build dir, source dir.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
export LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp:fast_unwind_on_malloc=0"
game="$build/vellanor"
[[ -x "$game" ]] || { echo "the game is not built"; exit 1; }

work=$(mktemp -d)
game_pid=
cleanup() {
    [[ -n "$game_pid" ]] && { kill -9 "$game_pid" && wait "$game_pid"; } 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# run NAME ARGS...: runs the game with ARGS from $work, output in NAME.out / NAME.err, code in rc.
run() {
    local name=$1
    shift
    (cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" \
        timeout -k 5 20 "$game" "$@" \
        >"$work/$name.out" 2>"$work/$name.err")
    rc=$?
}

run help --help
[[ $rc -eq 0 ]] || fail "--help: exit code $rc"
[[ -s "$work/help.err" ]] && fail "--help wrote on stderr: $(cat "$work/help.err")"
for want in "Usage: vellanor" "--window" "--fullscreen" "--scale N" "-sN" "--scale=N" \
    "--integer" "--nosound" "--version" "Escape" "Alt+Enter" "M  " "- and =" "P or Pause" "F12" \
    "arrows = W A S D" "up, left, down, right" "$work/config/vellanor/settings.ini" "./data" \
    "$build/data" "--record FILE" "--no-record" "--play FILE" "--scores --verify" \
    "--link FILE" "$work/share/vellanor/replays"; do
    grep -qF -- "$want" "$work/help.out" || fail "--help lacks '$want'"
done
run short -h
cmp -s "$work/help.out" "$work/short.out" || fail "-h differs from --help"
echo "ok: --help prints the usage, keys, settings file and data places on stdout, exit 0"

run version --version
[[ $rc -eq 0 ]] || fail "--version: exit code $rc"
grep -qxE 'vellanor [0-9]+\.[0-9]+\.[0-9]+' "$work/version.out" ||
    fail "--version printed '$(cat "$work/version.out")'"
echo "ok: --version prints '$(cat "$work/version.out")', exit 0"

for bad in "--bogus" "-x" "--scale 0" "--scale" "-s17" "-sx"; do
    # shellcheck disable=SC2086  # the case is split into its words on purpose
    run bad $bad
    [[ $rc -eq 2 ]] || fail "'$bad': exit code $rc, not 2"
    [[ -s "$work/bad.out" ]] && fail "'$bad' wrote on stdout"
    grep -q "^vellanor: " "$work/bad.err" || fail "'$bad': no reason on stderr"
    grep -q "^Usage: vellanor" "$work/bad.err" || fail "'$bad': no usage on stderr"
done
echo "ok: bad command lines print a reason and the usage on stderr, exit 2"

# The manual page formats without a warning and names every option the usage names.
if command -v groff >/dev/null; then
    page="$source_dir/docs/vellanor.6"
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z "$warnings" ]] || fail "the manual page warns: $warnings"
    text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
    for option in $(grep -oE -- '--[a-z]+' "$work/help.out" | sort -u); do
        grep -qF -- "$option" <<<"$text" || fail "the manual page lacks $option"
    done
    for want in "-sN" "--scale=N" "Pause" "F12" "XDG_PICTURES_DIR" "vellanor/settings.ini" \
        "host_keys" "arrows"; do
        grep -qF -- "$want" <<<"$text" || fail "the manual page lacks $want"
    done
    # The steering keys' order, and the picture's fill as the default, however the lines fall.
    flat=$(tr -s ' \n' '  ' <<<"$text")
    grep -qF "arrows = UP LEFT DOWN RIGHT" <<<"$flat" ||
        fail "the manual page does not give the order of the steering keys"
    grep -qF "scaled smoothly to fill the screen or window at 4:3" <<<"$flat" ||
        fail "the manual page does not say the picture fills the screen by default"
    grep -qF "scaled by the largest whole multiple" <<<"$flat" &&
        fail "the manual page gives whole multiples as the default scaling"
    echo "ok: the manual page formats cleanly and names every option, the host's keys and the settings"
fi

# No data anywhere: a copy of the game in a folder of its own, started from a folder with an
# unrelated `data` in it, with a settings file of two bad lines among good ones.
installed=$(tail -n 1 "$work/help.out" | sed 's/^ *//')
if [[ -d "$installed" ]]; then
    echo "skipped the warning case: $installed exists on this machine"
    exit 0
fi
mkdir -p "$work/bin" "$work/empty/data" "$work/config/vellanor"
echo "photos" >"$work/empty/data/holiday.jpg"
printf 'volume = 3\nvolume = loud\n\001\002\nscale = 2\n' >"$work/config/vellanor/settings.ini"
cp "$game" "$work/bin/vellanor"
(cd "$work/empty" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    XDG_CONFIG_HOME="$work/config" exec "$work/bin/vellanor" >"$work/nodata.out" \
    2>"$work/nodata.err") &
game_pid=$!
for _ in $(seq 200); do
    grep -q "no data folder found" "$work/nodata.err" && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q "no data folder found" "$work/nodata.err" || fail "no warning: $(cat "$work/nodata.err")"
for place in "./data" "$work/bin/data" "$installed"; do
    grep -qF "$place" "$work/nodata.err" || fail "the warning does not name $place"
done
grep -q "warning: skipped ./data: no bush1.bmp in it" "$work/nodata.err" ||
    fail "no warning names the skipped ./data: $(cat "$work/nodata.err")"
settings_lines=$(grep -c "settings.ini" "$work/nodata.err")
[[ $settings_lines -eq 1 ]] || fail "$settings_lines warnings for the settings file, not one"
grep -q "settings.ini: 2 lines ignored (line 2: volume" "$work/nodata.err" ||
    fail "the settings warning: $(grep settings.ini "$work/nodata.err")"
kill -0 "$game_pid" 2>/dev/null || fail "the game stopped after the warning"
echo "ok: without data the game warns, naming $(grep -o 'looked in.*' "$work/nodata.err"), and runs on"
echo "ok: an unrelated ./data and a damaged settings file each give one warning"
