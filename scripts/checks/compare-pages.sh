#!/usr/bin/env bash
# Renders word-processor pages in urok's page view and in headless Chromium at
# the same size and writes the two side by side (page view left, Chromium
# right) as one PNG per page, for review by eye.
#
#   scripts/checks/compare-pages.sh [PAGE...]   default: the corpus in
#                                        tests/fixtures/pages/wordprocessor/
#
# PAGE_SIZE   the text area, WIDTHxHEIGHT (default 585x700: the width of the
#             tables window's view)
# OUT         where the PNGs go (default build/page-compare/)
#
# Needs a build (scripts/build.sh), Debian's chromium and ImageMagick; neither
# is needed by urok itself, so install-deps.sh does not install them.
set -euo pipefail
cd "$(dirname "$0")/../.."

size=${PAGE_SIZE:-585x700}
if ! [[ $size =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]]; then
  echo "compare-pages: PAGE_SIZE must be WIDTHxHEIGHT, e.g. 585x700" >&2
  exit 2
fi
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
out=${OUT:-build/page-compare}
shot=build/bin/page_shot
[ -x "$shot" ] || { echo "compare-pages: $shot is missing: run scripts/build.sh" >&2; exit 1; }
for tool in chromium convert; do
  command -v $tool >/dev/null 2>&1 || {
    echo "compare-pages: $tool is missing: apt-get install chromium imagemagick" >&2
    exit 1
  }
done

pages=("$@")
[ ${#pages[@]} -gt 0 ] || mapfile -t pages < <(ls tests/fixtures/pages/wordprocessor/*.htm)

mkdir -p "$out"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for page in "${pages[@]}"; do
  name=$(basename "$page" .htm)
  path=$(realpath "$page")
  QT_QPA_PLATFORM=offscreen "$shot" "$path" "$out/$name.urok.png" "$width" "$height"
  # Nothing from the network, as in the page view; a profile of its own.
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
    --disable-background-networking --user-data-dir="$profile" \
    --window-size="$width,$height" --screenshot="$out/$name.chromium.png" \
    "file://$path" >/dev/null 2>&1
  convert "$out/$name.urok.png" -background '#808080' -splice 0x24 -gravity North \
    -annotate +0+4 "urok page view" \( "$out/$name.chromium.png" -background '#808080' -splice 0x24 \
    -gravity North -annotate +0+4 "Chromium" \) -bordercolor '#808080' -border 2 +append "$out/$name.png"
  echo "$out/$name.png"
done
