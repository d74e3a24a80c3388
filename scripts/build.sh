#!/usr/bin/env bash
# Configures and builds urok (Release) into build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
# CI holds our code to no warnings at all.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DUROK_WERROR="$werror" >build.log 2>&1 || { cat build.log; exit 1; }
cmake --build build --parallel "$(nproc)" >>build.log 2>&1 || { tail -n 60 build.log; exit 1; }
