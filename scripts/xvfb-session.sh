# shellcheck shell=bash
# Functions for driving the program in a real X server (Xvfb); source this file.
# Needs Xvfb, xdotool and xdpyinfo. Every function fails with a message on stderr.

LANTERNFOLD_TITLE='Brisquelle, Inc. Lanternfold'

# Starts Xvfb on a free display and exports DISPLAY; XVFB_PID holds its pid and XVFB_LOG
# names what it said. -noreset: by default the server starts over each time its last
# client goes (xdpyinfo's check, a closed program), and refuses connections while it does.
# Each session tries displays from a point of its own (from its process id) and never
# takes one it has used before. Gives up after 5 s a display.
xvfb_start() {
    local said display
    XVFB_LOG=${XVFB_LOG:-/dev/null}
    XVFB_NEXT=${XVFB_NEXT:-$((100 + ($$ % 400) * 8))}
    for _ in $(seq 1 20); do
        display=$XVFB_NEXT
        XVFB_NEXT=$((XVFB_NEXT + 1))
        [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
        said=$(mktemp)
        Xvfb ":$display" -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$said" >"$XVFB_LOG" 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 1 50); do
            [ -s "$said" ] && break
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$said"
        export DISPLAY=":$display"
        # Without a session bus, Qt's accessibility bridge has libdbus start one through
        # the X server (autolaunch), which can hang the program's start for good when X
        # servers come and go: a session without a bus of its own gets one that is not
        # there, which fails at once.
        export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/lanternfold-no-session-bus}
        xdpyinfo >/dev/null 2>&1 && return 0
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    done
    echo "Xvfb did not start (last on $DISPLAY): $(cat "$XVFB_LOG")" >&2
    return 1
}

# Why a window was not found: whether the X server still runs, and what it said.
xvfb_report() {
    if kill -0 "${XVFB_PID:-0}" 2>/dev/null; then
        echo "Xvfb $DISPLAY runs; xdpyinfo: $(xdpyinfo >/dev/null 2>&1 && echo answers || echo fails)"
    else
        echo "Xvfb $DISPLAY has ended"
    fi
    cat "$XVFB_LOG" 2>/dev/null
}

# The program's visible window, once there is one, within $1 seconds (30 by default).
# Asked again every 0.1 s: under load a client's connection to the X server can be
# refused for a moment.
find_window() {
    find_window_titled "$LANTERNFOLD_TITLE" "${1:-30}"
}

# Waits up to $2 seconds (30) for a visible window titled $1, and prints its id.
find_window_titled() {
    local window
    for _ in $(seq 1 $((${2:-30} * 10))); do
        window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

# Starts the program and waits for its window; APP_PID, WINDOW_ID, WINDOW_X and WINDOW_Y are set.
program_start() {
    "$1" >"${2:-/dev/null}" 2>&1 &
    APP_PID=$!
    local window
    window=$(find_window)
    if [ -z "$window" ]; then
        echo "the program's window did not appear; $(xvfb_report)" >&2
        return 1
    fi
    eval "$(xdotool getwindowgeometry --shell "$window")"
    WINDOW_ID=$window
    WINDOW_X=$X
    WINDOW_Y=$Y
}

# Clicks with the mouse at a point of the window's client area.
click_at() {
    xdotool mousemove $((WINDOW_X + $1)) $((WINDOW_Y + $2)) click 1
}

# Types a key (xdotool's name for it: Return, KP_Enter, space) into the window.
key_in_window() {
    xdotool mousemove $((WINDOW_X + 300)) $((WINDOW_Y + 400)) key "$1"
}

# Waits up to $1 seconds for the program to end; APP_STATUS holds its exit status.
wait_for_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null && return 1
    wait "$APP_PID"
    APP_STATUS=$?
    APP_PID=
}

# Saves the window's client area (592 x 413) as a PNG.
grab_window() {
    "$GRABSCREEN" "$1" "$WINDOW_X" "$WINDOW_Y" 592 413
}

# Saves the window's client area as $1 once it has settled: two grabs 0.1 s apart
# the same, within 5 s.
grab_settled() {
    local earlier="${1%.png}-earlier.png" # grabscreen writes the format its name ends in
    grab_window "$earlier" || return 1
    for _ in $(seq 1 50); do
        sleep 0.1
        grab_window "$1" || return 1
        if cmp -s "$1" "$earlier"; then
            rm -f "$earlier"
            return 0
        fi
        mv "$1" "$earlier"
    done
    mv "$earlier" "$1"
    echo "the window did not settle within 5 s" >&2
    return 1
}

# Waits up to $2 seconds for file $1.
wait_for_file() {
    for _ in $(seq 1 $(($2 * 10))); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    echo "$1 did not appear within $2 s" >&2
    return 1
}

session_stop() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    APP_PID=
    XVFB_PID=
    return 0
}
