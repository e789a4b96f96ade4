#!/usr/bin/env bash
# The window as a screen reader sees it: the program in a real X server with the
# accessibility bus of a private D-Bus session, read through AT-SPI.
#   e2e-accessibility.sh LANTERNFOLD
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/xvfb-session.sh"

skip() { echo "skipped: $*"; exit 0; }
# Without a printer the window opens behind an error box: the window a screen reader
# meets is the one with its printer.
[ -f "$LANTERNFOLD_PRINT_SERVICE/unavailable" ] &&
    skip "print service unavailable: $(cat "$LANTERNFOLD_PRINT_SERVICE/unavailable")"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "at-spi2-core is not installed"
command -v dbus-run-session >/dev/null || skip "dbus is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

if [ -z "${LANTERNFOLD_IN_SESSION:-}" ]; then
    LANTERNFOLD_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill "$bus" 2>/dev/null; session_stop; rm -rf "$work"' EXIT
export HOME=$work QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!

xvfb_start || { echo "FAIL: no X server" >&2; exit 1; }
program_start "$exe" "$work/program.log" || { echo "FAIL: the program did not start" >&2; exit 1; }
/usr/bin/python3 "$here/accessibility.py" "$(basename "$exe")" || {
    echo "FAIL: what a screen reader finds (above)" >&2
    cat "$work/program.log" >&2
    exit 1
}
echo "every control named, with its role and states"
