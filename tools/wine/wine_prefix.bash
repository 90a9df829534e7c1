# Wine prefixes for the build and the tests: made in a folder of our own, with the GDI renderer
# and the null ALSA device, and removed afterwards. Sourced by wine-run and the Wine tests.

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts in a fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Points Wine at DIR/prefix with DIR/home as HOME.
wine_prefix_use() {
    local dir=$1
    mkdir -p "$dir/home"
    export WINEPREFIX="$dir/prefix"
    export HOME="$dir/home"
    export XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache"
    export XDG_DATA_HOME="$dir/home/.local/share"
    export VELLANOR_WINE_HOME="$dir/home"
}

# Makes the prefix once (others wait on the lock), with the GDI renderer and null sound.
wine_prefix_ready() {
    [[ -n "${WINEPREFIX:-}" ]] || { echo "wine_prefix: no WINEPREFIX set" >&2; return 1; }
    [[ -f "$WINEPREFIX/.vellanor-ready" ]] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [[ -f "$WINEPREFIX/.vellanor-ready" ]] && exit 0
        # The null sound device goes into a HOME of our own only: a prefix the user gave
        # (WINEPREFIX set, HOME theirs) leaves their sound settings alone.
        if [[ "${VELLANOR_WINE_HOME:-}" == "$HOME" ]]; then
            printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
        fi
        wineboot -i >/dev/null 2>&1 || true
        wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d gdi /f \
            >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.vellanor-ready"
    ) 9>"$WINEPREFIX.lock"
}

# Ends the prefix's wine server and removes the folder made by wine_prefix_use.
wine_prefix_remove() {
    local dir=$1
    WINEPREFIX="$dir/prefix" wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$dir/prefix" wineserver -w >/dev/null 2>&1 || true
    rm -rf "$dir"
}
