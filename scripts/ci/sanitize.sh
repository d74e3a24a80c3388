#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs it. Any report fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUROK_SANITIZE=ON -DUROK_BUILD_BENCH=OFF \
  >build-asan.log 2>&1 || { cat build-asan.log; exit 1; }
cmake --build build-asan --parallel "$(nproc)" >>build-asan.log 2>&1 || { tail -n 60 build-asan.log; exit 1; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-asan
exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600
