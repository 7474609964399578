#!/usr/bin/env bash
# sackfill --solve on standard input, and on inputs that cannot be read or are too large: the
# example's summary from a pipe; for the others the one warning and the input's name with the
# cause on standard error, and exit status 1 within seconds, never a crash or a hang.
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

# refused NAME CAUSE COMMAND...: the command must print the warning, then a line naming the
# input and the cause, and end with status 1.
refused() {
    local name=$1 cause=$2 status=0
    shift 2
    timeout 10 "$@" >"$folder/out" 2>"$folder/err" || status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status"
    [ "$(cat "$folder/err")" = "$warning"$'\n'"sackfill: $cause" ] ||
        fail "$name: standard error: $(cat "$folder/err")"
    [ ! -s "$folder/out" ] || fail "$name: standard output: $(cat "$folder/out")"
}

printf '2 2  1 1e308  1 1e308' >"$folder/overflow.txt"
printf '3 10.5 5 10 4 40 6 30' >"$folder/huge.txt"
truncate -s 10G "$folder/huge.txt"
mkdir "$folder/folder"
printf '3 10.5 5 10 4 40 6 30' >"$folder/locked.txt"
chmod 000 "$folder/locked.txt"
printf '3 10.5 5 x 4 40 6 30' >"$folder/letter.txt"

refused "empty standard input" "standard input: the file ends too early" \
    "$sackfill" --solve - </dev/null
refused "/dev/zero on standard input" "standard input: the input is larger than 16 MiB" \
    "$sackfill" --solve - </dev/zero
refused "10 GB file on standard input" "standard input: the file is larger than 16 MiB" \
    "$sackfill" --solve - <"$folder/huge.txt"
refused "10 GB file" "$folder/huge.txt: the file is larger than 16 MiB" \
    "$sackfill" --solve "$folder/huge.txt"
refused "a folder" "$folder/folder: the file cannot be read: Is a directory" \
    "$sackfill" --solve "$folder/folder"
refused "no such file" "$folder/missing.txt: the file cannot be opened: No such file or directory" \
    "$sackfill" --solve "$folder/missing.txt"
refused "/dev/zero" "/dev/zero: the input is larger than 16 MiB" "$sackfill" --solve /dev/zero
refused "total price overflows" "$folder/overflow.txt: the total price or weight overflows" \
    "$sackfill" --solve "$folder/overflow.txt"
refused "a letter for a number" "$folder/letter.txt: invalid real number" \
    "$sackfill" --solve "$folder/letter.txt"
# root reads every file whatever its mode.
[ "$(id -u)" -ne 0 ] &&
    refused "no permission" "$folder/locked.txt: the file cannot be opened: Permission denied" \
        "$sackfill" --solve "$folder/locked.txt"
[ -e /proc/self/mem ] && refused "/proc/self/mem" \
    "/proc/self/mem: the file cannot be read: Input/output error" "$sackfill" --solve /proc/self/mem

[ "$failures" -eq 0 ] || exit 1
echo "passed"
