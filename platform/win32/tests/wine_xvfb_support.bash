# The common start of the scripts that run the Windows programs under Wine on a private X
# server: the X helpers (tests/xvfb_support.bash) and the Wine prefix helpers
# (tools/wine/wine_prefix.bash), a scratch folder, and a clean-up that ends the game and removes
# the prefix the script made in $work/wine. The caller sets source_dir first.
source "$source_dir/tools/wine/wine_prefix.bash"
source "$source_dir/tests/xvfb_support.bash"

# wine_xvfb_start NAME TOOL...: skips the script (code 77) when a TOOL is not installed, makes
# the scratch folder $work (NAME-XXXXXX) and arranges the clean-up at exit.
wine_xvfb_start() {
    xvfb_script_start --work-prefix "$1" "${@:2}"
}

xvfb_cleanup_first() {
    end_program "$game_pid"
    game_pid=
    wine_prefix_remove "$work/wine"
}

# A failure, with the end of the game's log when there is one.
fail() {
    echo "FAIL: $*"
    [[ -f "$work/game.log" ]] && tail -n 20 "$work/game.log"
    exit 1
}
