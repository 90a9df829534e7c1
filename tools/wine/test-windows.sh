#!/usr/bin/env bash
# make test-windows: the tests of both Windows builds under Wine, in one prefix and HOME made in
# a temporary folder for the run and removed at the end. The 64-bit build skips the end-to-end
# run, which is the 32-bit program's.
#   tools/wine/test-windows.sh JOBS
set -euo pipefail
jobs=${1:-2}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_dir/tools/wine/wine_prefix.bash"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellanor-wine-XXXXXX")
trap 'wine_prefix_remove "$work"' EXIT
wine_prefix_use "$work"
wine_prefix_ready

# Wine registers a prefix's sound devices at the first DirectSound use in it, and first uses in
# several processes at once race: now and then one of them finds no device and its DirectSound
# cannot be made. One use alone, before the parallel tests, registers them; a failure here is
# left to the tests themselves to report.
first_sound_use() {
    "$source_dir/tools/wine/wine-run" "$source_dir/$1/platform/win32/tests/vellanor_tests.exe" \
        --gtest_filter=Win32DirectSound.TwoSlotsPlayTogether >/dev/null 2>&1 || true
}

first_sound_use build-windows-x86
(cd "$source_dir" && ctest --preset windows-x86 -j "$jobs")
first_sound_use build-windows-x64
(cd "$source_dir" && ctest --preset windows-x64 -j "$jobs")
