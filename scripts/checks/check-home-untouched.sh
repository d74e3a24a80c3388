#!/usr/bin/env bash
# Runs a command (the test suite) and fails when it created, changed or
# removed anything in the account's home outside this clone: every test has a
# home of its own in the build tree, and the account's own urok settings and
# last lesson are no test's to touch.
#
#   scripts/checks/check-home-untouched.sh COMMAND [ARG...]
#
# Exits with the command's status if it failed, else 1 when the home changed
# (the paths are listed), else 0. What is outside $HOME (apt's caches, /tmp)
# and the clone itself, build trees included, are not looked at, nor a
# TMPDIR or ccache folder inside $HOME. Another program that writes in the
# home meanwhile shows up as well: run it where nothing else does, as CI is.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
clone=$(cd "$(dirname "$0")/../.." && pwd -P)
home=$(cd "${HOME:-/nonexistent}" 2>/dev/null && pwd -P) || home=
case $clone/ in
  "$home"/) home= ;; # the clone is the home: nothing outside it to look at
esac
if [ -z "$home" ] || [ "$home" = / ]; then
  echo "check-home-untouched: no home of its own (HOME=${HOME:-}); not checked"
  exec "$@"
fi

marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
prune=(-path "$clone" -o -path "$marker")
if [ -n "${TMPDIR:-}" ] && [ -d "$TMPDIR" ]; then
  prune+=(-o -path "$(cd "$TMPDIR" && pwd -P)")
fi
if command -v ccache >/dev/null 2>&1; then
  cache=$(ccache -k cache_dir 2>/dev/null) && [ -d "$cache" ] && prune+=(-o -path "$(cd "$cache" && pwd -P)")
fi

# urok's own folder in full, so that a file removed or rewritten with its old
# time shows as well; elsewhere whatever is newer than the marker.
urok_config() {
  local dir=$home/.config/urok
  [ -e "$dir" ] || return 0
  (cd "$dir" && find . -printf '%p %y %m %s %T@\n' 2>/dev/null | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + 2>/dev/null | LC_ALL=C sort)
}
before=$(urok_config)

"$@"
status=$?

changed=$(find "$home" -xdev \( "${prune[@]}" \) -prune -o \( -newer "$marker" -o -cnewer "$marker" \) -print \
  2>/dev/null | LC_ALL=C sort)
after=$(urok_config)
if [ -n "$changed" ] || [ "$before" != "$after" ]; then
  echo "check-home-untouched: '$*' changed the account's home $home, which no test may touch:" >&2
  [ -n "$changed" ] && sed 's/^/  /' <<<"$changed" >&2
  if [ "$before" != "$after" ]; then
    echo "  $home/.config/urok before and after:" >&2
    diff <(echo "$before") <(echo "$after") | sed 's/^/    /' >&2
  fi
  echo "check-home-untouched: give the test HOME and XDG_* folders in the build tree (tests/CMakeLists.txt)" >&2
  [ $status -ne 0 ] && exit $status
  exit 1
fi
exit $status
