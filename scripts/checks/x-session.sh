# Sourced by check-stacking.sh and check-accessibility.sh: a work folder in
# $work, removed on exit with every process whose id is added to pids, and
#   start_x_session   Xvfb on a display nobody uses, with openbox on it, as
#                     DISPLAY; fails when the server did not start (its log:
#                     $work/xvfb.log).
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

start_x_session() {
  # The server picks a display number nobody uses and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
}
