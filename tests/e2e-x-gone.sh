#!/usr/bin/env bash
# The X server goes away under the program: as its window appears, while it waits,
# while it prints, alone or together with a SIGTERM to the program. Every such end is an exit
# (status 1, as Qt ends a program that lost its display, or 143 for the SIGTERM),
# never a crash, and leaves no temporary file.
#   e2e-x-gone.sh LANTERNFOLD
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/xvfb-session.sh"

skip() { echo "print service unavailable: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$LANTERNFOLD_PRINT_SERVICE/unavailable" ] && skip "$(cat "$LANTERNFOLD_PRINT_SERVICE/unavailable")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || skip "Xvfb or xdotool is not installed"

work=$(mktemp -d)
trap 'session_stop; rm -rf "$work"' EXIT
export XVFB_LOG=$work/xvfb.log
export HOME=$work CUPS_SERVER=$LANTERNFOLD_PRINT_SERVICE/pdf/cups.sock
# The program's temporary files (libcups's downloads) go there, so that one left
# behind by an end mid-download shows.
temporary=$work/tmp
mkdir "$temporary"
unset QT_QPA_PLATFORM

tries=0
for moment in waiting printing; do
    for with_term in no yes; do
        for delay in 0 0.05 0.3 0.7; do
            xvfb_start || fail "no X server"
            TMPDIR=$temporary "$exe" >"$work/program.log" 2>&1 &
            APP_PID=$!
            window=$(find_window)
            [ -n "$window" ] || fail "the window did not appear ($moment, SIGTERM too: $with_term, after $delay s); $(xvfb_report)
$(cat "$work/program.log")"
            [ "$moment" = printing ] && xdotool key --window "$window" Tab space
            sleep "$delay"
            if [ "$with_term" = yes ]; then
                kill -TERM "$XVFB_PID" "$APP_PID"
            else
                kill -TERM "$XVFB_PID"
            fi
            wait "$APP_PID"
            status=$?
            wait "$XVFB_PID" 2>/dev/null
            APP_PID= XVFB_PID=
            case $status in
            0 | 1 | 143) ;;
            *) fail "X gone while $moment (SIGTERM too: $with_term, after $delay s): status $status
$(cat "$work/program.log")" ;;
            esac
            left=$(find "$temporary" -type f)
            [ -z "$left" ] || fail "X gone while $moment (SIGTERM too: $with_term, after $delay s) left $left"
            tries=$((tries + 1))
        done
    done
done
echo "PASS: $tries ends with the X server gone, each an exit"
