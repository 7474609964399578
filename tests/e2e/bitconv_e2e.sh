#!/usr/bin/env bash
# Drives the real bitconv window with the keyboard: type a word, press Enter, and check on a
# screenshot that the result row now shows text.
#   bitconv_e2e.sh BITCONV
set -euo pipefail
bitconv=$1
. "$(dirname "$0")/xsession.sh"

"$bitconv" &
app=$!
main=$(wait_window '^bitconv$')
expect_icon "$main" 48
focus "$main"
import -window "$main" "$work/before.png"
xdotool type --delay 5 "1000"
xdotool key Return
sleep 0.3
import -window "$main" "$work/after.png"

# The result row (y 55 to 80) gains dark text pixels: the binary word and the order.
row() { convert "$1" -crop 386x25+0+55 +repage -threshold 50% -format '%[fx:(1-mean)*w*h]' info:; }
before=$(row "$work/before.png")
after=$(row "$work/after.png")
echo "dark pixels in the result row: $before before, $after after"
awk -v a="$after" -v b="$before" 'BEGIN { exit !(a > b + 20) }' || fail "no result shown"

kill "$app"
wait "$app" 2>/dev/null || true
echo "1 passed, 0 failed"
