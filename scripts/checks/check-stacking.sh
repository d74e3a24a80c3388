#!/usr/bin/env bash
# Checks under a real X server with a window manager (Xvfb + openbox) that the
# windows which must be answered come up above the page and card windows,
# which stay on top, and take the input, also after a click on one of those:
#   the exit confirmation over the dictionary and the task-2 card,
#   the translation password dialog over the same two.
#
#   scripts/checks/check-stacking.sh [UROK] [LESSON]
#
# UROK defaults to build/bin/urok, LESSON to lessons/sample. Exits 0 when all
# checks pass, 1 when one fails, 77 when Xvfb, openbox, xdotool or xprop is
# missing (ctest counts that as skipped). With SHOTS=DIR it leaves a screen
# shot of each checked moment there (needs ImageMagick's import).
set -uo pipefail
cd "$(dirname "$0")/../.."
urok=$(realpath "${1:-build/bin/urok}")
lesson=$(realpath "${2:-lessons/sample}")

for tool in Xvfb openbox xdotool xprop xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check-stacking: $tool is not installed; skipped (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
[ -x "$urok" ] || { echo "check-stacking: no executable $urok" >&2; exit 1; }

# shellcheck source=scripts/checks/x-session.sh
. scripts/checks/x-session.sh
start_x_session || { echo "check-stacking: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The one visible window with this exact title (waits up to 10 s).
window_named() {
  local title=$1 id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      echo "$id"
      return 0
    done
    sleep 0.1
  done
  return 1
}

# Waits up to 10 s for a window to go away.
gone() {
  for _ in $(seq 100); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  return 1
}

# Client windows, bottom to top, as decimal ids.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,/ /g' | tr ' ' '\n' | grep . |
    while read -r hex; do printf '%d\n' "$hex"; done
}

position_in_stack() {
  stacking | grep -n -x "$1" | cut -d: -f1
}

active_window() {
  printf '%d\n' "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')"
}

# Clicks a command-bar button of the main window by its designed left edge
# (twips); its top is the outer height minus 1215 twips.
main=
click_command_bar() {
  local left_twips=$1 width height top bottom frame_top
  eval "$(xdotool getwindowgeometry --shell "$main")"
  # The window manager sets the frame's extents a moment after mapping the
  # window, later still on a busy machine; without them the frame counts 0.
  local extents=
  for _ in $(seq 100); do
    extents=$(xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null)
    case $extents in *=*) break ;; esac
    sleep 0.1
  done
  frame_top=0 bottom=0
  case $extents in
    *=*) read -r _ _ frame_top bottom < <(echo "$extents" | sed 's/.*= //; s/,//g') ;;
  esac
  local outer_px=$((HEIGHT + frame_top + bottom))
  local x=$((left_twips / 15 + 30)) y=$((outer_px - 1215 / 15 + 20))
  xdotool mousemove --window "$main" "$x" "$y" click 1
}

# Whether `box` stands above every window in the rest of the arguments.
is_above() {
  local box=$1 boxpos other otherpos
  shift
  boxpos=$(position_in_stack "$box")
  [ -n "$boxpos" ] || return 1
  for other in "$@"; do
    otherpos=$(position_in_stack "$other")
    [ -n "$otherpos" ] && [ "$boxpos" -gt "$otherpos" ] || return 1
  done
}

# Checks that `box` is above every window in the rest of the arguments and
# is the active window. The window manager restacks and hands over the focus
# a moment after a click, later still on a busy machine: each is given up to
# 10 s before it counts as failed.
check_above() {
  local what=$1 box=$2 other
  shift 2
  for _ in $(seq 100); do is_above "$box" "$@" && break; sleep 0.1; done
  if is_above "$box" "$@"; then
    pass "$what is above the windows that stay on top"
  else
    for other in "$@"; do
      fail "$what is not above \"$(xdotool getwindowname "$other")\" (stack positions $(position_in_stack "$box") and $(position_in_stack "$other"))"
    done
  fi
  if [ -n "${SHOTS:-}" ] && command -v import >/dev/null 2>&1; then
    mkdir -p "$SHOTS" && import -window root "$SHOTS/$(echo "$what" | tr ' ' '-').png"
  fi
  for _ in $(seq 100); do [ "$(active_window)" = "$box" ] && break; sleep 0.1; done
  if [ "$(active_window)" = "$box" ]; then pass "$what has the input focus"; else fail "$what has not got the focus"; fi
}

printf '[passwords]\n' >"$work/settings.ini"
"$urok" --lesson "$lesson" --settings "$work/settings.ini" >"$work/urok.log" 2>&1 &
urok_pid=$!
pids+=("$urok_pid")

main=$(window_named 'Задание №1') || { fail "the main window did not appear"; cat "$work/urok.log"; exit 1; }
sleep 0.5

click_command_bar 1200 # словарь
dictionary=$(window_named 'Словарь') || { fail "the dictionary did not open"; exit 1; }
click_command_bar 3480 # Задание 2
card=$(window_named 'Задание №2') || { fail "the task-2 card did not open"; exit 1; }
sleep 0.3

# "Выход": the confirmation above the dictionary and the card; No keeps the run.
click_command_bar 9240
if box=$(window_named 'Подтвердите выход'); then
  sleep 0.3
  check_above "the exit confirmation" "$box" "$dictionary" "$card"
  # A click on a window that stays on top must not bury the box again.
  xdotool mousemove --window "$card" 20 20 click 1
  sleep 0.3
  check_above "the exit confirmation after a click on the card" "$box" "$dictionary" "$card"
  # Typed keys go to the focused window: Escape is No.
  xdotool key Escape
  gone "$box" && pass "Escape answers the exit confirmation" || fail "the exit confirmation did not take Escape"
  kill -0 "$urok_pid" 2>/dev/null && pass "No keeps the run" || fail "the run ended on No"
else
  fail "the exit confirmation did not appear"
fi

# "показать перевод": the password dialog above the dictionary and the card.
click_command_bar 2280
if dialog=$(window_named ' '); then
  sleep 0.3
  check_above "the translation password dialog" "$dialog" "$dictionary" "$card"
  xdotool mousemove --window "$dictionary" 20 20 click 1
  sleep 0.3
  check_above "the password dialog after a click on the dictionary" "$dialog" "$dictionary" "$card"
  xdotool type "abc"
  xdotool key Tab Tab space # "Выход" of the dialog
  gone "$dialog" && pass "the password dialog takes the keys" || fail "the password dialog did not take the keys"
else
  fail "the password dialog did not appear"
fi

# "Выход", then Yes (the default button) ends the run.
click_command_bar 9240
if box=$(window_named 'Подтвердите выход'); then
  sleep 0.3
  xdotool key Return
  for _ in $(seq 100); do kill -0 "$urok_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$urok_pid" 2>/dev/null; then fail "Yes did not end the run"; else pass "Yes ends the run"; fi
else
  fail "the exit confirmation did not appear a second time"
fi

if [ "$failures" -gt 0 ]; then
  echo "check-stacking: $failures check(s) failed"
  exit 1
fi
echo "check-stacking: all checks passed"
