# Sourced by the end-to-end tests: starts a private Xvfb server for this shell and helpers to
# drive windows on it with the keyboard.

# Without the X server or the tools that drive it there is nothing to test: exit 77, which CTest
# reports as skipped.
for tool in Xvfb xdotool xclip xprop import convert tesseract; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed" >&2
        exit 77
    fi
done

work=$(mktemp -d)
# -noreset: by default the server resets when its last client leaves, and a program started
# during the reset cannot connect.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits until a visible window whose title matches the pattern exists; prints its id.
wait_window() {
    for _ in $(seq 100); do
        local id
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window titled $1"
}

# Waits until no visible window's title matches the pattern.
wait_no_window() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window titled $1 is still open"
}

# Fails unless window $1 offers the window manager an icon of $2 x $2 pixels (_NET_WM_ICON),
# which title bars and task bars show.
expect_icon() {
    xprop -id "$1" _NET_WM_ICON | grep -q "Icon ($2 x $2)" || fail "window $1 has no ${2}px icon"
}

# Gives the keyboard focus to a window (there is no window manager to do it).
focus() {
    xdotool windowfocus --sync "$1"
    sleep 0.2
}

# Waits at most $2 seconds for process $1 to end and sets exit_status to its exit status. Call
# it in this shell, not in $(...): a subshell cannot wait for this shell's children.
wait_exit() {
    for _ in $(seq $(($2 * 10))); do
        if ! kill -0 "$1" 2>/dev/null; then
            exit_status=0
            wait "$1" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    kill "$1"
    fail "process did not end within $2 s"
}

# Number of pixels of colour #RRGGBB in an image.
count_colour() {
    convert "$1" -format %c histogram:info:- | awk -v c="#$2" 'toupper($3) == c { n += $1 } END { print n + 0 }'
}

# The text of the status bar panel that starts $2 pixels from the left of window screenshot $1
# and is $3 pixels wide, read with OCR. The panels fill the bottom 19 rows; only the inside of
# the frame is read, enlarged, as the OCR misses the tail of a comma at 11 pixels.
read_panel() {
    local height
    height=$(identify -format '%h' "$1")
    convert "$1" -crop "$(($3 - 6))x13+$(($2 + 3))+$((height - 16))" +repage -colorspace gray \
        -resize 800% -bordercolor white -border 30 "$work/panel.png"
    tesseract "$work/panel.png" - --psm 7 -c tessedit_char_whitelist=0123456789.,E 2>/dev/null |
        tr -d '[:space:]'
}
