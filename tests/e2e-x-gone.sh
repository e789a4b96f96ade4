#!/usr/bin/env bash
# The X server goes away under the program: as its window appears, while it waits,
# while it prints, while a slow service takes the page, alone or together with a SIGTERM
# to the program. Every such end is an exit (status 1, as Qt ends a program that lost its
# display, or 143 for the SIGTERM), never a crash, and leaves no temporary file, no job
# at the service, and a whole log: the earlier one, or the new one where the page went.
#   e2e-x-gone.sh LANTERNFOLD DELAYPROXY
set -uo pipefail
exe=$1
delayproxy=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/xvfb-session.sh"

skip() { echo "print service unavailable: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$LANTERNFOLD_PRINT_SERVICE/unavailable" ] && skip "$(cat "$LANTERNFOLD_PRINT_SERVICE/unavailable")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || skip "Xvfb or xdotool is not installed"

work=$(mktemp -d)
# The proxy first: session_stop waits for every child, and the proxy ends with its input.
stop_all() {
    [ -n "${PROXY_PID:-}" ] && { exec {PROXY[1]}>&-; wait "$PROXY_PID" 2>/dev/null; }
    session_stop
    rm -rf "$work"
}
trap stop_all EXIT
export XVFB_LOG=$work/xvfb.log
scheduler=$LANTERNFOLD_PRINT_SERVICE/pdf/cups.sock
echo 0 >"$work/delay"
coproc PROXY { "$delayproxy" "$scheduler" "$work/delay"; }
read -r socket <&"${PROXY[0]}" || fail "the delaying proxy did not start"
export HOME=$work CUPS_SERVER=$socket
log=$HOME/_~PrtCookies.Txt
# The program's temporary files (libcups's downloads) go there, so that one left
# behind by an end mid-download shows.
temporary=$work/tmp
mkdir "$temporary"
unset QT_QPA_PLATFORM

tries=0
# The hand-over's moments come with every answer taking 0.5 s.
delays_of() { [ "$1" = "handing over" ] && echo 0.7 1.0 1.6 2.2 || echo 0 0.05 0.3 0.7; }
for moment in waiting printing "handing over"; do
    for with_term in no yes; do
        for delay in $(delays_of "$moment"); do
            printf 'the previous log\r\n' >"$log"
            echo 0 >"$work/delay"
            xvfb_start || fail "no X server"
            TMPDIR=$temporary "$exe" >"$work/program.log" 2>&1 &
            APP_PID=$!
            window=$(find_window)
            [ -n "$window" ] || fail "the window did not appear ($moment, SIGTERM too: $with_term, after $delay s); $(xvfb_report)
$(cat "$work/program.log")"
            [ "$moment" = "handing over" ] && echo 500 >"$work/delay" && sleep 0.1
            [ "$moment" != waiting ] && xdotool key --window "$window" Tab space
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
            case=" while $moment (SIGTERM too: $with_term, after $delay s)"
            left=$(find "$temporary" -type f)
            [ -z "$left" ] || fail "X gone$case left $left"
            # A page that went prints and is done; a job left held stays.
            for _ in $(seq 1 600); do
                jobs=$(CUPS_SERVER=$scheduler lpstat -o LanternfoldPDF)
                [ -z "$jobs" ] && break
                sleep 0.1
            done
            [ -z "$jobs" ] || fail "X gone$case left jobs at the service: $jobs"
            said=$(tr -d '\r' <"$log")
            [ "$said" = "the previous log" ] || [ "${said##*$'\n'}" = "Printing done." ] ||
                fail "X gone$case left the log $(cat -A "$log")"
            tries=$((tries + 1))
        done
    done
done
echo "PASS: $tries ends with the X server gone, each an exit"
