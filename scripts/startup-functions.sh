#!/usr/bin/env bash
# Writes src/startup-functions.txt again: the window's own functions that run while it
# starts against a private print service in a real X server, until it is idle. The
# window's link lays them out together at the start of its code (src/CMakeLists.txt),
# so that its start maps a few pages of the program rather than every one: the kernel
# maps a program's pages in blocks around each one that is touched. Run it after a
# change to what the window does at start; a name that is gone only goes unused.
#   startup-functions.sh BUILD_DIR      (BUILD_DIR: a release build; needs valgrind)
set -euo pipefail
export LC_ALL=C
build=$(cd "${1:?usage: startup-functions.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
list=$root/src/startup-functions.txt
program=$build/lanternfold
command -v valgrind >/dev/null || { echo "startup-functions: install valgrind" >&2; exit 1; }
[ -x "$program" ] || { echo "startup-functions: $program is not built" >&2; exit 1; }
. "$root/scripts/xvfb-session.sh"

work=$(mktemp -d /tmp/lanternfold-startup.XXXXXX)
chmod 755 "$work"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
cleanup() {
    [ -n "${GRIND_PID:-}" ] && kill "$GRIND_PID" 2>/dev/null
    session_stop
    "$root/scripts/print-service.sh" stop "$work/service" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/print-service.sh" start "$work/service" >/dev/null
export CUPS_SERVER=$work/service/cups.sock
unset QT_QPA_PLATFORM
# Under valgrind the window never maps where Qt shares images with X through shared memory.
export QT_X11_NO_MITSHM=1
xvfb_start

valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/calls" "$program" \
    >"$work/program.log" 2>&1 &
GRIND_PID=$!
find_window 120 >/dev/null || { echo "startup-functions: no window; $(cat "$work/program.log")" >&2; exit 1; }
# The icon and the first paint come a moment after the window maps.
sleep 3
kill -TERM "$GRIND_PID"
wait "$GRIND_PID" || true
GRIND_PID=

# Callgrind names each object and function once, where it first gives its number
# ("ob=(3) path", "cfn=(12) name"), and by the number alone after that. A function ran
# in the program where the object of its "fn=" lines ("ob=") is the program.
awk -v program="$program" '
    /^c?ob=/ { split($0, part, /[()]/); if (part[3] != "") objects[part[2]] = substr(part[3], 2)
               if ($0 ~ /^ob=/) own = objects[part[2]] == program }
    /^c?fn=/ { split($0, part, /[()]/); if (part[3] != "") names[part[2]] = substr(part[3], 2)
               if (own && $0 ~ /^fn=/) print names[part[2]] }' "$work/calls" |
    sed "s/'[0-9]*\$//" | sort -u >"$work/names"
# Every name of the code that ran: a constructor or destructor runs under one name
# while its code is laid out under another at the same address.
nm "$program" | awk '$2 ~ /^[tTwW]$/ { print $1, $3 }' | sort -k2 >"$work/symbols"
join -1 2 -2 1 -o 1.1 "$work/symbols" "$work/names" | sort -u >"$work/addresses"
{
    echo "# The window's functions that run while it starts, laid out first in its code."
    echo "# Written by scripts/startup-functions.sh; edit it no other way."
    awk 'NR == FNR { ran[$1] = 1; next } ran[$1] { print $2 }' "$work/addresses" "$work/symbols" |
        sort -u
} >"$list"
echo "startup-functions: $(grep -vc '^#' "$list") functions in $list"
