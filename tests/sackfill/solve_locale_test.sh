#!/usr/bin/env bash
# `sackfill --solve` prints the summary with the decimal separator of the locale in the
# environment (LC_ALL, else LC_NUMERIC, else LANG), and every number whole, whatever that
# separator is.
#   solve_locale_test.sh SACKFILL EXAMPLES_FOLDER
set -euo pipefail
sackfill=$1
examples=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Environment (as for env) and the separator it asks for.
environments=(
    "LC_ALL=C.UTF-8|."
    "LC_ALL=cs_CZ.UTF-8|,"
    "LC_ALL=de_DE.UTF-8|,"
    "LANG=C.UTF-8 LC_NUMERIC=cs_CZ.UTF-8|,"
    "LANG=cs_CZ.UTF-8|,"
)
# Problem file and the summary it gives, with "." where the separator goes.
cases=(
    "$examples/priklad.txt|Hotovo;Předměty: 1,2,;Cena: 70"
    "1 10 1 1234.5678|Hotovo;Předměty: 0,;Cena: 1234.5678"
    "1 10 1 0.5|Hotovo;Předměty: 0,;Cena: 0.5"
    "2 10 1 12 2 0.25|Hotovo;Předměty: 0,1,;Cena: 12.25"
    "1 10 1 1234567.8|Hotovo;Předměty: 0,;Cena: 1234567.8"
    "1 10 1 2.5E-7|Hotovo;Předměty: 0,;Cena: 2.5E-7"
    "1 10 1 1.25e20|Hotovo;Předměty: 0,;Cena: 1.25E20"
)

passed=0
failed=0
for environment in "${environments[@]}"; do
    settings=${environment%|*}
    separator=${environment##*|}
    for case in "${cases[@]}"; do
        problem=${case%%|*}
        if [ ! -f "$problem" ]; then
            echo "$problem" >"$folder/problem.txt"
            problem="$folder/problem.txt"
        fi
        expected=$(echo "${case#*|}" | tr ';' '\n')
        # Only the item list has commas of its own; every "." is the separator.
        expected=$(sed "/^Cena/s/\\./$separator/" <<<"$expected")
        # shellcheck disable=SC2086 # the settings are words for env
        actual=$(env -u LC_ALL -u LC_NUMERIC -u LANG $settings "$sackfill" --solve "$problem")
        if [ "$actual" = "$expected" ]; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "FAIL: $settings, ${case%%|*}:"
            echo "$actual" | sed 's/^/  got:  /'
            echo "$expected" | sed 's/^/  want: /'
        fi
    done
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
