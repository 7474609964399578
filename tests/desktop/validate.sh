#!/usr/bin/env bash
# Validates desktop integration files with the tools distributions check them with, and fails on
# any warning those tools print:
#   validate.sh desktop FILE...    desktop-file-validate
#   validate.sh metainfo FILE...   appstreamcli validate --no-net
#   validate.sh man PAGE...        groff with every warning, and man as lintian runs it
# Exits 77 (skipped) when the tool is missing.
set -uo pipefail
kind=$1
shift
export LC_ALL=C.UTF-8

need() {
    command -v "$1" >/dev/null || { echo "$1 is not installed: skipped"; exit 77; }
}

# Runs a command; fails when it fails or prints anything on standard error.
quiet() {
    local errors
    errors=$("$@" 2>&1 >/dev/null)
    local status=$?
    if [ $status -ne 0 ] || [ -n "$errors" ]; then
        echo "FAILED: $*"
        echo "$errors"
        return 1
    fi
}

failed=0
case $kind in
desktop)
    need desktop-file-validate
    for f in "$@"; do
        # desktop-file-validate prints hints and warnings on standard output, exit status 0.
        out=$(desktop-file-validate "$f" 2>&1) || failed=1
        [ -z "$out" ] || { echo "$out"; failed=1; }
    done
    ;;
metainfo)
    need appstreamcli
    appstreamcli validate --no-net --explain "$@" || failed=1
    ;;
man)
    need groff
    for page in "$@"; do
        # man's own output device, which has the Czech letters the pages write as \[u...].
        quiet groff -z -ww -man -Tutf8 "$page" || failed=1
        if command -v man >/dev/null; then
            MANROFFSEQ='' MANWIDTH=80 quiet man --warnings -E UTF-8 -l -Tutf8 -Z "$page" ||
                failed=1
        fi
    done
    ;;
*)
    echo "unknown kind $kind"
    exit 2
    ;;
esac
exit $failed
