#!/usr/bin/env bash
# Checks through the AT-SPI tree, as a screen reader sees the program, that
# the instruction line's changes are announced: the hunt's instruction (also
# when Task 4 is started again with the same text) and the score line after
# the teacher's password; that a marked word is checked, the password
# dialogs and the text's keys are told, the pages are read with their cells
# apart and the hidden labels are hidden; and that the focus goes round to
# the first button when the password hides the clicked finish button. A
# window manager (openbox) gives the main window back its focus after a
# dialog, as a desktop does.
#
#   scripts/checks/check-accessibility.sh [UROK] [LESSON]
#
# UROK defaults to build/bin/urok, LESSON to lessons/sample. Exits 0 when all
# checks pass, 1 when one fails, 77 when Xvfb, openbox, the session bus,
# at-spi2-core or python3-pyatspi is missing or the accessibility bus cannot start (ctest
# counts that as skipped; scripts/install-deps.sh installs them).
set -uo pipefail
cd "$(dirname "$0")/../.."
urok=$(realpath "${1:-build/bin/urok}")
lesson=$(realpath "${2:-lessons/sample}")
launcher=/usr/libexec/at-spi-bus-launcher

# python3-pyatspi belongs to the system's Python, whatever else is on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
for tool in Xvfb openbox xprop dbus-run-session "$python"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check-accessibility: $tool is not installed; skipped"
    exit 77
  fi
done
[ -x "$launcher" ] || { echo "check-accessibility: at-spi2-core is not installed; skipped"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "check-accessibility: python3-pyatspi is not installed; skipped"; exit 77; }
[ -x "$urok" ] || { echo "check-accessibility: no executable $urok" >&2; exit 1; }

# shellcheck source=scripts/checks/x-session.sh
. scripts/checks/x-session.sh
export XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/no-system" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
start_x_session || { echo "check-accessibility: Xvfb did not start; skipped"; exit 77; }

# A Task 4 password of the check's own, in a settings file that comes first.
settings="$work/teacher.ini"
# Where the sample's demo password guards the lesson a run would use, it is
# asked first.
printf 'kniga\n' | "$urok" --set-password task4 --settings "$settings" >"$work/set.log" 2>&1 \
  || printf 'otvet\nkniga\n' | "$urok" --set-password task4 --settings "$settings" >"$work/set.log" 2>&1 \
  || { echo "check-accessibility: the password was not set" >&2; cat "$work/set.log" >&2; exit 1; }

dbus-run-session -- bash -c '
  "$1" --launch-immediately >"$2/bus.log" 2>&1 &
  launcher=$!
  "$7" "$3" "$4" "$5" "$6"
  status=$?
  kill "$launcher" 2>/dev/null
  exit $status' check "$launcher" "$work" scripts/checks/check-accessibility.py "$urok" "$lesson" "$settings" "$python" \
  2>"$work/session.log"
status=$?
[ $status -eq 77 ] && { echo "check-accessibility: the accessibility bus did not start; skipped"; grep -v 'fd limit' "$work/session.log" | tail -5; }
[ $status -eq 1 ] && grep -v 'fd limit' "$work/session.log" | tail -20 >&2
exit $status
