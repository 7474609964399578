#!/usr/bin/env bash
# sackfill --solve on standard input, and on inputs that cannot be read or are too large: the
# example's summary from a pipe; for the others the one warning on standard error and exit
# status 1 within seconds, never a crash or a hang.
#   solve_input_test.sh SACKFILL
set -uo pipefail
sackfill=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
warning='Chyba ve vstupním souboru, zadání nenačteno'
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

out=$(printf '3 10.5 5 10 4 40 6 30' | timeout 10 "$sackfill" --solve -)
[ "$out" = $'Hotovo\nPředměty: 1,2,\nCena: 70' ] || fail "example on standard input gave: $out"

# refused NAME COMMAND...: the command must print the warning alone and end with status 1.
refused() {
    local name=$1 status=0
    shift
    timeout 10 "$@" >"$folder/out" 2>"$folder/err" || status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status"
    [ "$(cat "$folder/err")" = "$warning" ] || fail "$name: standard error: $(cat "$folder/err")"
    [ ! -s "$folder/out" ] || fail "$name: standard output: $(cat "$folder/out")"
}

printf '2 2  1 1e308  1 1e308' >"$folder/overflow.txt"
printf '3 10.5 5 10 4 40 6 30' >"$folder/huge.txt"
truncate -s 10G "$folder/huge.txt"
mkdir "$folder/folder"

refused "empty standard input" "$sackfill" --solve - </dev/null
refused "/dev/zero on standard input" "$sackfill" --solve - </dev/zero
refused "10 GB file on standard input" "$sackfill" --solve - <"$folder/huge.txt"
refused "10 GB file" "$sackfill" --solve "$folder/huge.txt"
refused "a folder" "$sackfill" --solve "$folder/folder"
refused "/dev/zero" "$sackfill" --solve /dev/zero
refused "total price overflows" "$sackfill" --solve "$folder/overflow.txt"
[ -e /proc/self/mem ] && refused "/proc/self/mem" "$sackfill" --solve /proc/self/mem

[ "$failures" -eq 0 ] || exit 1
echo "passed"
