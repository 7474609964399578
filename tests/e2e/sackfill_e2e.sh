#!/usr/bin/env bash
# Drives the real sackfill window with the keyboard: open the example through the dialog,
# start, read the chart and the price off a screenshot, copy the summary, close it, quit: in
# the C locale and in a comma locale. Then quit during a search, and during a load that waits
# for a FIFO.
#   sackfill_e2e.sh SACKFILL EXAMPLES_FOLDER [SCREENSHOT]
set -euo pipefail
sackfill=$1
examples=$2
. "$(dirname "$0")/xsession.sh"

# Opens the example through the dialog, starts the search and checks the result under the
# locale $1: the chart's colours, panel 2 ("70" with 3 decimals after the locale's separator
# $2) read back from the screen, and the summary box's text copied to the clipboard.
solve_example() {
    LC_ALL=$1 "$sackfill" &
    app=$!
    main=$(wait_window '^sackfill$')
    expect_icon "$main" 48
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
    import -window "$main" "$work/window.png"
    [ -n "$screenshot" ] && cp "$work/window.png" "$screenshot"

    red=$(count_colour "$work/result.png" FF5050)   # item 1, largest ratio: 318 x 158 rows
    green=$(count_colour "$work/result.png" D3FF50) # item 2: 318 x 237 rows, partly under the box
    echo "$1: item 1 pixels: $red, item 2 pixels: $green"
    [ "$red" -gt 30000 ] || fail "$1: item 1 colour missing from the chart"
    [ "$green" -gt 20000 ] || fail "$1: item 2 colour missing from the chart"

    price=$(read_panel "$work/window.png" 83 70)
    echo "$1: panel 2 reads $price"
    [ "$price" = "70${2}000" ] || fail "$1: panel 2 reads '$price', not '70${2}000'"

    # Click into the box's text, select all of it and copy it.
    focus "$box"
    xdotool mousemove --window "$box" 60 20 click 1
    xdotool key ctrl+a ctrl+c
    sleep 0.2
    copied=$(xclip -selection clipboard -o | od -An -c | tr -s ' \n' ' ')
    wanted=$(printf 'Hotovo\rPředměty: 1,2,\rCena: 70' | od -An -c | tr -s ' \n' ' ')
    [ "$copied" = "$wanted" ] || fail "$1: the summary copies as '$copied', not '$wanted'"
    echo "$1: the summary copies as $copied"

    focus "$box"
    xdotool key Return
    wait_no_window '^Information$'
    focus "$main"
    xdotool key alt+x
    wait_exit "$app" 10
    [ "$exit_status" -eq 0 ] || fail "$1: exit status $exit_status after Alt+X"
}

screenshot=${3:-}
solve_example C.UTF-8 .
solve_example cs_CZ.UTF-8 ,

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
echo "4 passed, 0 failed"
