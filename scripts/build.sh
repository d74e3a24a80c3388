#!/usr/bin/env bash
# Configures and builds urok (Release) into build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >build.log 2>&1 || { cat build.log; exit 1; }
cmake --build build --parallel "$(nproc)" >>build.log 2>&1 || { tail -n 60 build.log; exit 1; }
