#!/usr/bin/env bash
# Runs the Windows build's test suite under Wine (wine64, the offscreen
# platform) and starts urok.exe on the sample lesson under Xvfb for a
# screenshot. Needs scripts/windows/build-windows.sh first; not part of ./test.sh.
#
#   scripts/windows/test-windows.sh [-R REGEX] [--no-shot] [--no-start]
#
# Prints "N passed, N failed" and names the suites that do not run under Wine.
# Screenshot: windows-shot.png in the work tree (ignored by git). Start
# figures: the Linux build's urok (build/bin/urok, from scripts/build.sh) and
# urok.exe under Wine, each started 11 times in turn on the sample lesson,
# offscreen, until the first painted frame (--exit-when-shown); the medians
# and their ratio. Wine's server is kept running, so a start is the program's
# own, not Wine's boot.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${UROK_WIN_CACHE:-$HOME/.cache/urok/windows}
build=${UROK_WIN_BUILD:-$cache/build/urok-$(basename "$root")}
jobs=${UROK_WIN_JOBS:-6}
filter=()
shot=yes
start=yes
while [ $# -gt 0 ]; do
  case $1 in
    -R) filter=(-R "$2"); shift 2 ;;
    --no-shot) shot=no; shift ;;
    --no-start) start=no; shift ;;
    *) echo "test-windows: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -e "$build/bin/urok.exe" ] || { echo "test-windows: no $build/bin/urok.exe; run scripts/windows/build-windows.sh" >&2; exit 1; }

# shellcheck source=scripts/windows/wine-env.sh
. "$root/scripts/windows/wine-env.sh"
wine_env "$cache/wine-tests" "$cache/prefix/bin"
# Every program of this prefix starts offscreen, but for the screenshot.
wine_setenv QT_QPA_PLATFORM offscreen
wine_setenv QT_QPA_FONTDIR "$(winepath -w "$wine_fonts")"
wine_setenv QT_LOGGING_RULES 'qt.qpa.*=false'

# Suites that are not built or not run for Windows, and why.
echo "test-windows: not run under Wine:"
sed 's/^/  /' "$build/tests-not-on-windows.txt"
echo "  shell_check_stacking: drives an X11 window manager with xdotool and xprop; Wine's windows are not the program's own"
echo "  shell_check_accessibility: reads the AT-SPI tree over D-Bus; a Windows build speaks UI Automation instead"

cd "$build"
log=$build/ctest-wine.log
set +e
# Under Xvfb: Wine draws a console in a window, and the console tests of
# urok.exe need one (the suites themselves stay offscreen).
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 600 -j"$jobs" "${filter[@]}" >"$log" 2>&1
set -e
passed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed' "$log" || true)
failed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Exception|Timeout)|Not Run' "$log" || true)
# Each failed suite's own log: its FAIL lines with their locations.
for t in $(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([A-Za-z0-9_]+) .*\*\*\*.*/\1/p' "$log"); do
  echo "--- $t"
  grep -E -A1 '^(FAIL!|XPASS)' "$build/tests/$t.txt" 2>/dev/null | head -n 20 || echo "  (no log: it did not start)"
done
echo "test-windows: $passed passed, $failed failed (log: $log)"

if [ "$shot" = yes ]; then
  out=$root/windows-shot.png
  wine_setenv QT_QPA_PLATFORM windows
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    unset QT_QPA_PLATFORM
    wine64 "$1" >/dev/null 2>&1 &
    sleep 12
    import -window root "$2"
    wineserver -k || true
    kill %1 2>/dev/null || true' _ "$build/bin/urok.exe" "$out"
  wine_setenv QT_QPA_PLATFORM offscreen
  echo "test-windows: screenshot $out"
fi
if [ "$start" = yes ] && [ -x "$root/build/bin/urok" ]; then
  wineserver -p 60
  wine64 "$build/bin/urok.exe" --version >/dev/null 2>&1 || true # warm: DLLs in the page cache
  linux_ms=()
  wine_ms=()
  ms() { # COMMAND...: milliseconds until it exits
    local t0 t1
    t0=$(date +%s%N)
    QT_QPA_PLATFORM=offscreen "$@" --exit-when-shown >/dev/null 2>&1 </dev/null || true
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
  }
  for i in $(seq 11); do
    linux_ms+=("$(ms "$root/build/bin/urok")")
    wine_ms+=("$(ms wine64 "$build/bin/urok.exe")")
  done
  median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
  l=$(median "${linux_ms[@]}")
  w=$(median "${wine_ms[@]}")
  echo "test-windows: start to the first frame, offscreen, median of 11: Linux ${l} ms, Windows under Wine ${w} ms, ratio $(awk -v a="$w" -v b="$l" 'BEGIN { printf "%.2f", a / b }')"
  echo "  Linux: ${linux_ms[*]}"
  echo "  Wine:  ${wine_ms[*]}"
  wineserver -k || true
fi
[ "$failed" -eq 0 ]
