#!/usr/bin/env bash
# Installs the Debian packages of the named groups (tools/deps/GROUP.txt), when any is missing.
#   tools/install-deps.sh play          what playing needs
#   tools/install-deps.sh play test     and what the tests need
# A group may come with a script tools/deps/GROUP.pre.sh, run as root first (for example to add
# an architecture). As root it runs apt-get; otherwise sudo; without either it prints the exact
# command to run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -gt 0 ]] || set -- play test

packages=()
pre=()
for group in "$@"; do
    list="$here/deps/$group.txt"
    [[ -f "$list" ]] || { echo "install-deps: no package group '$group' ($list)" >&2; exit 2; }
    while read -r p; do packages+=("$p"); done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list")
    [[ -f "$here/deps/$group.pre.sh" ]] && pre+=("$here/deps/$group.pre.sh")
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available. Run as root:" >&2
    for script in "${pre[@]}"; do echo "  bash $script" >&2; done
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

echo "Installing ${#missing[@]} missing packages: ${missing[*]}"
for script in "${pre[@]}"; do "${as_root[@]}" bash "$script"; done
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "Installed."
