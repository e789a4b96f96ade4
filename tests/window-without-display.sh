#!/usr/bin/env bash
# The window where no display answers: the program's own line and status 1, never Qt's
# abort (status 134) with its advice to reinstall.
#   window-without-display.sh LANTERNFOLD
set -uo pipefail
window=${1:?usage: window-without-display.sh LANTERNFOLD}
failed=0

# A display number that no X server on this machine has.
free_display() {
    local n
    for n in $(seq 150 199); do
        [ ! -e "/tmp/.X11-unix/X$n" ] && ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix &&
            { echo "$n"; return; }
    done
}
n=$(free_display)

# row NAME EXPECTED ENV...: the window started with that environment alone changed; its
# first line matches the pattern EXPECTED.
row() {
    local name=$1 expected=$2 out status
    shift 2
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$window" 2>&1)
    status=$?
    # shellcheck disable=SC2053 # a pattern on purpose
    if [ $status -eq 1 ] && [[ "$(head -1 <<<"$out")" == $expected ]]; then
        echo "PASS: $name"
    else
        echo "FAIL: $name: status $status, said:"
        echo "$out"
        failed=1
    fi
}

row "no display named" \
    "lanternfold: there is no display to open the window on (DISPLAY is not set); lanternfold-sheet prints the sheet without one."
row "an X display where nothing answers" \
    "lanternfold: cannot open the window on DISPLAY=:$n: could not connect to display :$n; lanternfold-sheet prints the sheet without one." \
    DISPLAY=":$n"
# Qt's words differ where its Wayland plugin is installed.
row "a Wayland socket that is not there" \
    "lanternfold: cannot open the window on WAYLAND_DISPLAY=/nonexistent/wayland-9: *; lanternfold-sheet prints the sheet without one." \
    WAYLAND_DISPLAY=/nonexistent/wayland-9
exit $failed
