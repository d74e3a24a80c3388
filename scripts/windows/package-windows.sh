#!/usr/bin/env bash
# Makes urok-<version>-windows-x64.zip in the work tree from the Windows build
# (scripts/windows/build-windows.sh): urok.exe, the DLLs it loads (found from the
# executable's and the plugins' import tables, so no more than it needs), the
# platform, style and picture plugins, Qt's Russian texts, the sample lesson,
# a README for the school and the teacher's guide. Then, under Wine in a fresh
# prefix, the zip's unpacked copy passes --check-lesson on its sample and starts on it.
#
#   scripts/windows/package-windows.sh [--no-check]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${UROK_WIN_CACHE:-$HOME/.cache/urok/windows}
build=${UROK_WIN_BUILD:-$cache/build/urok-$(basename "$root")}
prefix=$cache/prefix
check=yes
[ "${1:-}" = --no-check ] && check=no
[ -e "$build/bin/urok.exe" ] || { echo "package-windows: no $build/bin/urok.exe; run scripts/windows/build-windows.sh" >&2; exit 1; }

version=$(sed -n 's/^project(urok VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=urok-$version-windows-x64
stage=$cache/package/$name
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/translations" "$stage/sample"

# urok.exe opens no console window; urok.com, its console twin, is what cmd.exe
# runs for "urok" and waits for (teacher-guide.txt).
cp "$build/bin/urok.exe" "$build/bin/urok.com" "$stage/"
# The plugins the program loads: the Windows platform, the native style, and
# the picture formats of lesson pages beyond PNG (built into Qt Gui).
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$prefix/plugins/imageformats/qgif.dll" "$prefix/plugins/imageformats/qjpeg.dll" "$stage/imageformats/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"

# Every DLL the executable and the plugins import that is not Windows' own,
# followed through the DLLs' own imports.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
search=("$prefix/bin" "$gcc_dir" /usr/x86_64-w64-mingw32/lib)
queue=("$stage/urok.exe" "$stage/urok.com" "$stage"/platforms/*.dll "$stage"/styles/*.dll "$stage"/imageformats/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p'); do
    [ -e "$stage/$dll" ] && continue
    for d in "${search[@]}"; do
      if [ -e "$d/$dll" ]; then
        cp "$d/$dll" "$stage/"
        queue+=("$stage/$dll")
        break
      fi
    done # not found: a system DLL of Windows (KERNEL32.dll, USER32.dll, ...)
  done
done

cp "$root"/lessons/sample/* "$stage/sample/"
cp "$root/packaging/windows/README.txt" "$stage/README.txt"
# The teacher's guide as text, which Notepad opens with a double click.
cp "$root/docs/ru/teacher-guide.md" "$stage/teacher-guide.txt"
# Notepad on older Windows wants CRLF.
sed -i 's/$/\r/' "$stage/README.txt" "$stage/teacher-guide.txt"

zip=$root/$name.zip
rm -f "$zip"
(cd "$cache/package" && zip -qr -X "$zip" "$name")
echo "package-windows: $zip ($(du -h "$zip" | cut -f1)); contents:"
(cd "$stage" && find . -type f | sort | sed 's|^\./|  |')

[ "$check" = yes ] || exit 0
# A fresh prefix with nothing on WINEPATH: the zip alone must do.
# shellcheck source=scripts/windows/wine-env.sh
. "$root/scripts/windows/wine-env.sh"
fresh=$(mktemp -d "$cache/fresh.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$fresh"' EXIT
wine_env "$fresh/prefix"
export WINEPATH=
unpacked="$fresh/prefix/drive_c/Уроки"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
exe="$unpacked/$name/urok.exe"
echo "package-windows: --check-lesson under Wine:"
# Spelled out: winepath writes its answer in the prefix's ANSI code page,
# which has no Cyrillic.
# Both programs: the report to a pipe, and the exit status.
for program in "$exe" "${exe%.exe}.com"; do
  report=$(wine64 "$program" --check-lesson "C:\\Уроки\\$name\\sample")
  printf '%s\n' "$report"
  case $report in *"ошибок нет"*) ;; *) echo "package-windows: no report from $program" >&2; exit 1 ;; esac
done
echo "package-windows: --check-lesson passed"
[ "$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^Subsystem.*(\(.*\))/\1/p')" = "Windows GUI" ] \
  || { echo "package-windows: urok.exe is not a GUI program" >&2; exit 1; }
# The Wine server of the console runs above knows no X display; one started
# on the virtual display takes its size from it.
wineserver -k || true
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  wine64 "$1" >/dev/null 2>&1 &
  sleep 12
  import -window root "$2"
  wineserver -k || true' _ "$exe" "$root/windows-package-shot.png"
echo "package-windows: screenshot of the unpacked zip's start: $root/windows-package-shot.png"
