#!/usr/bin/env bash
# tools/wine/wine-run tries a run once more only when Wine itself failed: a crash of its loader,
# a start that failed, or a failed run that wrote nothing at all. A program that failed and said
# why is run once. A stand-in `wine` fails its first call in the way each case names. Arguments:
# build dir, source dir.
set -uo pipefail
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vellanor-wine-run-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/prefix"
touch "$work/prefix/.vellanor-ready"
cat >"$work/bin/wine" <<'WINE'
#!/usr/bin/env bash
echo call >>"$CALLS"
if [[ $(wc -l <"$CALLS") -eq 1 ]]; then
    case $FIRST in
        crash) exit 139 ;;
        not-started) echo "Application could not be started"; exit 1 ;;
        silent) exit 5 ;;
        said-why) echo "the program's own error" >&2; exit 3 ;;
    esac
fi
echo "ran $*"
WINE
chmod +x "$work/bin/wine"

status=0
# first failure, expected calls, expected exit code
while read -r first calls code; do
    : >"$work/calls"
    PATH="$work/bin:$PATH" WINEPREFIX="$work/prefix" CALLS="$work/calls" FIRST=$first \
        "$source_dir/tools/wine/wine-run" prog.exe >/dev/null 2>&1
    rc=$?
    got=$(wc -l <"$work/calls")
    if [[ $got -ne $calls || $rc -ne $code ]]; then
        echo "FAIL: $first: $got calls, exit $rc (wanted $calls, $code)"
        status=1
    else
        echo "ok: $first: $got calls, exit $rc"
    fi
done <<'CASES'
crash 2 0
not-started 2 0
silent 2 0
said-why 1 3
none 1 0
CASES
exit $status
