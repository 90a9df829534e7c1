# Sourced by the scripts that need an X server: start_xvfb WIDTHxHEIGHT starts a private Xvfb on
# a display number it picks itself (so parallel tests never share one), exports DISPLAY and sets
# xvfb_pid. Needs $work, a scratch folder of the caller.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    [[ -s "$work/display" ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")"; return 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset WAYLAND_DISPLAY
}
