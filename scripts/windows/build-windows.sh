#!/usr/bin/env bash
# Cross-builds urok for 64-bit Windows with Debian's MinGW-w64 (posix threads):
# Qt 6 base and libsodium from Debian's own source packages (zlib comes built:
# libz-mingw-w64-dev), then urok and its tests. Everything but urok's own
# build lives in a cache outside the work tree, and each stage is skipped when
# its output is already there, so a second run (or a later session) picks up
# where the last one stopped.
#
#   scripts/windows/build-windows.sh [STAGE...]   stages: deps sources qt sodium urok (default: all)
#
# Environment: UROK_WIN_CACHE (default ~/.cache/urok/windows), UROK_WIN_JOBS (default 6).
# Each stage's time goes to $cache/times.log; its output to $cache/logs/STAGE.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${UROK_WIN_CACHE:-$HOME/.cache/urok/windows}
jobs=${UROK_WIN_JOBS:-6}
host=x86_64-w64-mingw32
mkdir -p "$cache/logs" "$cache/src"
prefix=$cache/prefix # Qt and libsodium for Windows
toolchain=$root/cmake/mingw-w64-x86_64.cmake

stage() { # NAME: runs stage_NAME with its time logged, its output in a log
  local name=$1 start end
  start=$(date +%s)
  echo "build-windows: $name ..."
  # A subshell of its own, not in a condition, so that set -e holds inside.
  local rc=0
  set +e
  (
    set -e
    "stage_$name"
  ) >"$cache/logs/$name.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -n 40 "$cache/logs/$name.log"
    echo "build-windows: stage $name failed; log in $cache/logs/$name.log" >&2
    exit 1
  fi
  end=$(date +%s)
  echo "$(date -u +%FT%TZ) $name $((end - start)) s" >>"$cache/times.log"
  echo "build-windows: $name done in $((end - start)) s"
}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi; }

stage_deps() {
  # deb-src for the suites the binary packages come from, so that apt-get source
  # fetches exactly the qt6-base the host tools were built from.
  local list=/etc/apt/sources.list.d/urok-deb-src.sources
  if [ ! -e "$list" ]; then
    as_root tee "$list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    as_root apt-get update -qq
  fi
  "$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    mingw-w64-x86-64-dev mingw-w64-tools libz-mingw-w64-dev qt6-base-dev qt6-base-dev-tools qt6-translations-l10n \
    cmake ninja-build pkg-config dpkg-dev autoconf automake libtool wine64 xvfb openbox \
    imagemagick zip unzip
}

stage_sources() {
  cd "$cache/src"
  # Matches the installed host tools' version (QT_HOST_PATH must be the same Qt).
  apt-get source --download-only -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)"
  apt-get source --download-only -qq "libsodium=$(dpkg-query -W -f='${source:Version}' libsodium23)"
  local f
  for f in qt6-base_*.dsc libsodium_*.dsc; do dpkg-source -x "$f" >/dev/null; done
  ls -d qt6-base-*/ libsodium-*/
}

# Qt's configure options, each with the reason it is there. The program needs
# Core, Gui, Widgets and (for its tests) Test; the windows platform plugin to
# run, offscreen for the widget tests, and the image formats lesson pages use.
qt_options=(
  -release              # a release build: the DLLs shipped to the schools
  -shared               # DLLs, so the plugins and the tests share one Qt
  -prefix "$prefix"
  -xplatform win32-g++  # MinGW target mkspec
  -qt-host-path /usr    # moc, rcc, uic, syncqt from the installed qt6-base-dev 6.4.2
  -nomake examples -nomake tests
  -no-opengl            # the program paints with QPainter only (raster); no GL DLLs to ship
  -no-feature-vulkan
  -no-dbus              # no D-Bus on Windows
  -no-icu               # Windows-1251 comes from the program's own table (io/TextCodec)
  -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent
  -no-feature-printsupport # modules the program does not use
  -no-feature-testlib_selfcover
  -no-zstd              # rcc compresses with zlib; no zstd for MinGW here
  -no-pkg-config        # nothing of the Linux system may leak into a Windows build
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg # bundled: MinGW has none of these
  -qt-harfbuzz          # text shaping
  -qt-freetype          # the offscreen plugin's font database on Windows is FreeType's
  -no-feature-ico       # lesson pages have no .ico pictures; gif and jpeg stay
  -no-feature-sessionmanager
  -no-feature-tabletevent # Debian's source drops 3rdparty/wintab (its licence); no pens here
)

stage_qt() {
  local srcdir
  srcdir=$(ls -d "$cache"/src/qt6-base-*/ | head -n1)
  # An earlier, stopped build is reused: ninja redoes only what changed.
  mkdir -p "$cache/build/qt"
  cd "$cache/build/qt"
  "$srcdir/configure" "${qt_options[@]}" -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DUROK_WIN_PREFIX="$prefix" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DFEATURE_tabletevent=OFF # -no-feature-* is taken on a first configure only; this also on a rerun
  cmake --build . --parallel "$jobs"
  cmake --install .
}

stage_sodium() {
  local srcdir
  srcdir=$(ls -d "$cache"/src/libsodium-*/ | head -n1)
  rm -rf "$cache/build/sodium"
  mkdir -p "$cache/build/sodium"
  # The tarball has no configure script; Debian's build makes it the same way.
  [ -x "$srcdir/configure" ] || (cd "$srcdir" && autoreconf -fi)
  cd "$cache/build/sodium"
  # A DLL (libsodium-23.dll) beside urok.exe, as on Linux a shared library;
  # the upstream Windows build's own CFLAGS.
  "$srcdir/configure" --host=$host --prefix="$prefix" --disable-static --enable-shared \
    CC=$host-gcc-posix CFLAGS="-O2 -fno-stack-check -fno-stack-protector"
  make -j"$jobs"
  make install
}

# urok's own build: never skipped, since ninja rebuilds only what changed.
# CMAKE_CROSSCOMPILING_EMULATOR makes ctest run each test through Wine
# (scripts/windows/test-windows.sh). The benchmarks are left out: they time processes
# with posix_spawn; test-windows.sh has the start figures under Wine instead.
build=${UROK_WIN_BUILD:-$cache/build/urok-$(basename "$root")}
stage_urok() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DUROK_WIN_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 -DUROK_BUILD_BENCH=OFF -DUROK_WERROR="$([ "${CI:-}" = true ] && echo ON || echo OFF)"
  cmake --build "$build" --parallel "$jobs"
  # Qt's Russian texts where the Windows Qt looks for them, for the tests (the
  # zip has them in translations\ beside urok.exe).
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_ru.qm "$prefix/translations/"
  echo "urok.exe: $build/bin/urok.exe"
}

if [ $# -eq 0 ]; then set -- deps sources qt sodium urok; fi
for s in "$@"; do
  case $s in
    deps) stage deps ;;
    sources) [ -n "$(ls -d "$cache"/src/qt6-base-*/ 2>/dev/null)" ] && [ -n "$(ls -d "$cache"/src/libsodium-*/ 2>/dev/null)" ] \
      && echo "build-windows: sources present" || stage sources ;;
    qt) [ -e "$prefix/bin/Qt6Widgets.dll" ] && [ -e "$prefix/bin/Qt6Test.dll" ] \
      && echo "build-windows: Qt present" || stage qt ;;
    sodium) [ -e "$prefix/bin/libsodium-23.dll" ] && echo "build-windows: libsodium present" || stage sodium ;;
    urok) stage urok ;;
    *) echo "build-windows: unknown stage $s" >&2; exit 2 ;;
  esac
done
