#!/usr/bin/env bash
# sackfill's command line without a display: each row is the arguments, the exit status, and
# the start of standard output and of standard error. An option that is not one never opens a
# window (which would fail here with Qt's abort).
#   command_line_test.sh SACKFILL EXAMPLE
set -uo pipefail
sackfill=$1
example=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
failures=0

# row STATUS STDOUT_START STDERR_START ARGS...
row() {
    local status=$1 out=$2 err=$3 actual=0
    shift 3
    timeout 10 "$sackfill" "$@" >/tmp/cl_out.$$ 2>/tmp/cl_err.$$ </dev/null || actual=$?
    if [ "$actual" -ne "$status" ] || [[ "$(cat /tmp/cl_out.$$)" != "$out"* ]] ||
        [[ "$(cat /tmp/cl_err.$$)" != "$err"* ]] ||
        { [ -z "$out" ] && [ -s /tmp/cl_out.$$ ]; } || { [ -z "$err" ] && [ -s /tmp/cl_err.$$ ]; }; then
        echo "FAIL: sackfill $*: status $actual, out '$(cat /tmp/cl_out.$$)', err '$(cat /tmp/cl_err.$$)'"
        failures=$((failures + 1))
    fi
    rm -f /tmp/cl_out.$$ /tmp/cl_err.$$
}

row 0 "sackfill 1." "" --version
row 0 "Usage: sackfill" "" --help
row 0 "Usage: sackfill" "" -h
row 2 "" "Usage: sackfill" --bogus
row 2 "" "Usage: sackfill" --version extra
row 2 "" "Usage: sackfill" -x
row 2 "" "Usage: sackfill" -bogus "$example"
row 2 "" "Usage: sackfill" -platform
row 2 "" "Usage: sackfill" --solve
row 2 "" "Usage: sackfill" --solve "$example" "$example"
row 0 "Hotovo" "" --solve "$example"
row 1 "" "Chyba ve vstupním souboru, zadání nenačteno" --solve --bogus
# Qt's own options reach Qt; then two files are one too many.
row 2 "" "Usage: sackfill" -platform offscreen "$example" "$example"
row 2 "" "Usage: sackfill" -platform offscreen -- "$example" "$example"
row 2 "" "Usage: sackfill" -style=Fusion -platform offscreen "$example" "$example"

[ "$failures" -eq 0 ] || exit 1
echo "passed"
