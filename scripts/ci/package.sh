#!/usr/bin/env bash
# Builds the Debian package of urok: scripts/ci/package.sh [BUILD_DIR [OUT_DIR]].
# BUILD_DIR (default build-package/) is configured as a Release build when it
# is not configured yet; the .deb goes to OUT_DIR (default BUILD_DIR) and its path
# is the last line printed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build-package}")"
out="$(realpath -m "${2:-$build}")"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DUROK_BUILD_TESTS=OFF -DUROK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target urok --parallel 4 >/dev/null
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$(ls -t "$out"/urok_"$version"_*.deb | head -n 1)"
echo "$deb"
