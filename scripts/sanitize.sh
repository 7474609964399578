#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs all but the
# end-to-end ones; then builds the search tests with ThreadSanitizer and runs those that stop a
# search or a load from another thread. Warnings are errors in the plain build only: the
# sanitizers' instrumentation makes GCC 12 report overflows that cannot happen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build-asan -G Ninja -DWARNINGS_AS_ERRORS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSANITIZE=address,undefined
cmake --build build-asan
# Qt and fontconfig keep caches until exit that LeakSanitizer would report as leaks.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -LE e2e

# Qt's own locks are invisible to ThreadSanitizer, so only the tests built on the standard
# library's threads and atomics run under it.
cmake -S . -B build-tsan -G Ninja -DWARNINGS_AS_ERRORS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSANITIZE=thread
cmake --build build-tsan --target sackfill_core_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/sackfill/sackfill_core_test --gtest_filter='Search.Stop*:Search.Deepest*:ProblemFiles.*:Progress.*'
