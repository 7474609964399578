#!/usr/bin/env bash
# Drives the real sackfill window with the keyboard: open the example through the dialog,
# start, read the chart off a screenshot, close the summary, quit; then quit during a search,
# and during a load that waits for a FIFO.
#   sackfill_e2e.sh SACKFILL EXAMPLES_FOLDER [SCREENSHOT]
set -euo pipefail
sackfill=$1
examples=$2
. "$(dirname "$0")/xsession.sh"

"$sackfill" &
app=$!
main=$(wait_window '^sackfill$')
focus "$main"
xdotool key F3
dialog=$(wait_window '^Otev')
focus "$dialog"
xdotool type --delay 5 "$examples/priklad.txt"
xdotool key Return
wait_no_window '^Otev'
focus "$main"
xdotool key ctrl+s
box=$(wait_window '^Information$')
sleep 0.3
import -window root "$work/result.png"
[ $# -ge 3 ] && import -window "$main" "$3"

red=$(count_colour "$work/result.png" FF5050)   # item 1, largest ratio: 318 x 158 rows
green=$(count_colour "$work/result.png" D3FF50) # item 2: 318 x 237 rows, partly under the box
echo "item 1 pixels: $red, item 2 pixels: $green"
[ "$red" -gt 30000 ] || fail "item 1 colour missing from the chart"
[ "$green" -gt 20000 ] || fail "item 2 colour missing from the chart"

focus "$box"
xdotool key Return
wait_no_window '^Information$'
focus "$main"
xdotool key alt+x
wait_exit "$app" 10
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after Alt+X"

# Alt+X during a search that would run for hours ends the program at once.
"$sackfill" "$(dirname "$0")/../data/long-search.txt" &
app=$!
main=$(wait_window '^sackfill$')
focus "$main"
xdotool key ctrl+s
sleep 0.5
kill -0 "$app" || fail "sackfill ended before Alt+X"
xdotool key alt+x
wait_exit "$app" 5
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after Alt+X during a search"

# A FIFO that nobody writes to, named on the command line: the load waits for a writer, the
# window still answers, and Alt+X ends the program.
mkfifo "$work/fifo"
"$sackfill" "$work/fifo" &
app=$!
main=$(wait_window '^sackfill$')
focus "$main"
sleep 0.3
kill -0 "$app" || fail "sackfill ended before Alt+X"
xdotool key alt+x
wait_exit "$app" 5
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after Alt+X during a load"
echo "3 passed, 0 failed"
