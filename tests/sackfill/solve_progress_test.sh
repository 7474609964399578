#!/usr/bin/env bash
# sackfill --solve on a search that takes minutes: with standard error on a terminal, a line of
# progress there once a second (elapsed time, best price so far, proven bound, gap); with
# standard error elsewhere, nothing there.
#   solve_progress_test.sh SACKFILL PROBLEM
set -uo pipefail
sackfill=$1
problem=$2
if ! command -v script >/dev/null; then
    echo "SKIP: script is not installed" >&2
    exit 77
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

timeout 2.5 "$sackfill" --solve "$problem" >/dev/null 2>"$folder/err"
[ ! -s "$folder/err" ] || fail "standard error not a terminal: $(cat "$folder/err")"

# script runs the program on a terminal of its own and copies what it writes there.
timeout 3.5 script -qec "$(printf '%q --solve %q' "$sackfill" "$problem")" /dev/null \
    </dev/null >"$folder/tty" 2>&1
tr -d '\r' <"$folder/tty" >"$folder/lines"
cat "$folder/lines"
pattern='^Čas: 0:00:0[1-3]; Nejlepší cena zatím: [0-9.]+; Horní mez: [0-9.]+; Odstup: (< )?[0-9]+\.[0-9][0-9] %$'
lines=$(grep -cE "$pattern" "$folder/lines")
[ "$lines" -ge 2 ] || fail "$lines lines of progress in 3.5 seconds"
[[ "$(head -1 "$folder/lines")" == "Čas: 0:00:01;"* ]] || fail "the first line is not at 1 s"

[ "$failures" -eq 0 ] || exit 1
echo "progress on a terminal only: ok"
