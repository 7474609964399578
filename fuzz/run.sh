#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds (default 60), starting from the bundled
# problem files.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DBUILD_TESTING=OFF
cmake --build build-fuzz --target reader_fuzz gray_fuzz

work=build-fuzz/corpus
mkdir -p "$work/reader" "$work/gray"
printf '1000' > "$work/gray/seed1"
printf '1a1' > "$work/gray/seed2"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build-fuzz/artifacts
build-fuzz/fuzz/reader_fuzz -max_total_time="$seconds" -artifact_prefix=build-fuzz/artifacts/ -max_len=4096 -print_final_stats=1 \
    "$work/reader" examples tests/data
build-fuzz/fuzz/gray_fuzz -max_total_time="$seconds" -artifact_prefix=build-fuzz/artifacts/ -max_len=8192 -print_final_stats=1 \
    "$work/gray"
