#!/usr/bin/env bash
# Installs what is missing, builds everything and starts sackfill with the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build
exec ./build/sackfill/sackfill examples/priklad.txt
