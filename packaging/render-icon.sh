#!/usr/bin/env bash
# Renders the 64 px application icon from the drawing. The PNG is committed,
# so building and packaging need no SVG renderer; run this after editing
# urok.svg (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert --width 64 --height 64 --format png --output urok.png urok.svg
