#!/usr/bin/env bash
# Installs what is missing, builds urok and starts it on the bundled sample lesson.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "urok needs a graphical session (no DISPLAY is set); xvfb-run ./run.sh gives a virtual one." >&2
  exit 1
fi
exec build/bin/urok "$@"
