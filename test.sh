#!/usr/bin/env bash
# Installs what is missing, builds urok and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
cd build
exec ctest --output-on-failure --parallel "$(nproc)" --timeout 300
