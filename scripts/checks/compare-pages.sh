#!/usr/bin/env bash
# Renders lesson pages in urok's page view and in headless Chromium at the
# same width, writes the two side by side (page view left, Chromium right) as
# one PNG per page for review by eye, and measures how far apart they are
# (bench/page_compare): both content heights and their ratio, SSIM on luma and
# the RMSE at 1/8 scale, per page and as a table with the mean in report.md.
#
#   scripts/checks/compare-pages.sh [PAGE...]   default: the sample lesson's
#       pages (lessons/sample/*.htm) and the word-processor corpus in
#       tests/fixtures/pages/wordprocessor/
#
# PAGE_WIDTH  the text area's width (default 800, as a browser window)
# OUT         where the PNGs and report.md go (default build/page-compare/)
#
# Both pictures are taken 4000 pixels tall, or taller until a page ends at
# least 100 blank rows above the bottom, so each holds its whole page.
#
# Needs a build (scripts/build.sh), Debian's chromium and ImageMagick; neither
# is needed by urok itself, so install-deps.sh does not install them.
set -euo pipefail
cd "$(dirname "$0")/../.."

width=${PAGE_WIDTH:-800}
if ! [[ $width =~ ^[1-9][0-9]*$ ]]; then
  echo "compare-pages: PAGE_WIDTH must be a number of pixels, e.g. 800" >&2
  exit 2
fi
out=${OUT:-build/page-compare}
shot=build/bin/page_shot
compare=build/bin/page_compare
for tool in "$shot" "$compare"; do
  [ -x "$tool" ] || { echo "compare-pages: $tool is missing: run scripts/build.sh" >&2; exit 1; }
done
for tool in chromium convert; do
  command -v $tool >/dev/null 2>&1 || {
    echo "compare-pages: $tool is missing: apt-get install chromium imagemagick" >&2
    exit 1
  }
done

pages=("$@")
[ ${#pages[@]} -gt 0 ] || mapfile -t pages < <(ls lessons/sample/*.htm tests/fixtures/pages/wordprocessor/*.htm)

mkdir -p "$out"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
report="$out/report.md"
rows=""
# One figure from page_compare's NAME VALUE lines.
get() { awk -v k="$1" '$1 == k { print $2 }' <<<"$figures"; }
for page in "${pages[@]}"; do
  name=$(basename "$page" .htm)
  file=${name// /_}
  path=$(realpath "$page")
  url=${path//%/%25}
  url=${url// /%20}
  url="file://${url//#/%23}"
  height=4000
  while :; do
    QT_QPA_PLATFORM=offscreen "$shot" "$path" "$out/$file.urok.png" "$width" "$height" 2>/dev/null
    # Nothing from the network, as in the page view; a profile of its own.
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
      --disable-background-networking --user-data-dir="$profile" \
      --window-size="$width,$height" --screenshot="$out/$file.chromium.png" \
      "$url" >/dev/null 2>&1
    figures=$("$compare" "$out/$file.urok.png" "$out/$file.chromium.png")
    tallest=$(( $(get page_view_height) > $(get browser_height) ? $(get page_view_height) : $(get browser_height) ))
    if [ $((tallest + 100)) -le "$height" ] || [ "$height" -ge 64000 ]; then break; fi
    height=$((height * 2))
  done
  convert "$out/$file.urok.png" -crop "${width}x$((tallest + 16))+0+0" +repage -background '#808080' \
    -splice 0x24 -gravity North -annotate +0+4 "urok page view" \( "$out/$file.chromium.png" \
    -crop "${width}x$((tallest + 16))+0+0" +repage -background '#808080' -splice 0x24 \
    -gravity North -annotate +0+4 "Chromium" \) -bordercolor '#808080' -border 2 +append "$out/$file.png"
  echo "$out/$file.png: $(tr '\n' ' ' <<<"$figures")"
  rows+="$(get page_view_height) $(get browser_height) $(get height_ratio) $(get ssim) $(get rmse8) $page"$'\n'
done

{
  echo "# Pages against Chromium"
  echo
  echo "$(date -u +%F), commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- || echo ' (uncommitted changes)'), width $width px."
  echo
  echo "| Page | Page view, px | Chromium, px | Ratio | SSIM | RMSE 1/8 |"
  echo "|---|--:|--:|--:|--:|--:|"
  printf '%s' "$rows" | awk '{
      page = $6; for (i = 7; i <= NF; ++i) page = page " " $i
      printf "| %s | %d | %d | %.3f | %.3f | %.3f |\n", page, $1, $2, $3, $4, $5
      ratio += $3; ssim += $4; rmse += $5; n++
    }
    END { if (n) printf "| **Mean of %d** | | | %.3f | %.3f | %.3f |\n", n, ratio / n, ssim / n, rmse / n }'
} >"$report"
echo "$report"
