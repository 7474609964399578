#!/usr/bin/env bash
# sackfill without its window module beside it (or installed) says so and exits with 1 when
# asked for its window, while --solve still works.
#   missing_module_test.sh SACKFILL PROBLEM
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$1" "$folder/sackfill"

status=0
"$folder/sackfill" 2>"$folder/err" || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status without the module"; exit 1; }
grep -q 'window module' "$folder/err" || { echo "FAIL: no message about the module"; exit 1; }
"$folder/sackfill" --solve "$2" | grep -q '^Hotovo' || { echo "FAIL: --solve"; exit 1; }
echo "passed"
