# Sourced by the Windows scripts: a Wine prefix of its own and the DLL path.
#   wine_env PREFIX DIR...   WINEPREFIX=PREFIX (made when missing), DIR... and
#                            the MinGW runtime on WINEPATH; wine_fonts names a
#                            folder of the system's TrueType fonts.
# Debian's wine64 keeps its programs in /usr/lib/wine (the wine package
# would add wrappers in /usr/bin); winepath is a program inside Wine.
export PATH=/usr/lib/wine:$PATH
winepath() { wine64 winepath "$@" 2>/dev/null | tr -d '\r'; }

wine_env() {
  local wprefix=$1
  shift
  export WINEPREFIX=$wprefix WINEDEBUG=-all WINEARCH=win64
  # Wine turns the Unix arguments and file names into UTF-16 by the locale's
  # code set: under C or POSIX every Cyrillic letter would become '?'.
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
  # No Mono or Gecko installer dialogs: the program needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wine64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  local gcc_dll
  gcc_dll=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
  local paths=() d
  for d in "$@" "$gcc_dll" /usr/x86_64-w64-mingw32/lib; do paths+=("$(winepath -w "$d")"); done
  WINEPATH=$(IFS=';'; echo "${paths[*]}")
  export WINEPATH
  # The offscreen platform on Windows reads fonts from one folder (FreeType).
  wine_fonts=${wprefix}-fonts
  if [ ! -d "$wine_fonts" ]; then
    mkdir -p "$wine_fonts"
    find /usr/share/fonts/truetype -name '*.ttf' -exec ln -sf {} "$wine_fonts/" \;
  fi
}

# Wine does not pass the Unix environment's QT_* variables on to Windows
# programs; the prefix's own environment (HKCU\Environment) does reach them.
#   wine_setenv NAME VALUE
wine_setenv() {
  wine64 reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
  wineserver -w
}
