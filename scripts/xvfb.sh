# Sourced by the scripts that run the window tests. The window tests show their windows on a real
# X server where one can be had: with no display and no platform chosen, start_xvfb starts an Xvfb
# of the run's own on a free display (and stops it when the script ends) and exports DISPLAY and
# QT_QPA_PLATFORM=xcb. Without one they run on the offscreen platform. $1 names the script in what
# it says.
xvfb_pid=
stop_xvfb() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi; }
start_xvfb() {
  local who=$1
  trap stop_xvfb EXIT
  if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    local display_file
    display_file=$(mktemp)
    # -displayfd: the server takes the first free display and writes its number to the descriptor.
    # Wide and tall enough for the largest window a test shows (1400 by 900), whole on the screen.
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$display_file" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -s "$display_file" ]; then
      export DISPLAY=":$(head -n1 "$display_file")" QT_QPA_PLATFORM=xcb
      echo "$who: windows on the X server $DISPLAY (Xvfb)"
    else
      echo "$who: Xvfb did not start; windows offscreen" >&2
      stop_xvfb
      xvfb_pid=
    fi
    rm -f "$display_file"
  fi
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
}
