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
(cd "$source_dir/build-windows-x86" && ctest --output-on-failure -j "$jobs")
(cd "$source_dir/build-windows-x64" && ctest --output-on-failure -j "$jobs" -E wine_e2e)
