#!/usr/bin/env bash
# A close through a window manager (openbox) while a slow print service takes the page:
# every time, the program ends only after the page is with the service and the log is
# written, with exit status 0.
#   e2e-close.sh LANTERNFOLD DELAYPROXY
set -uo pipefail
exe=$1
delayproxy=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/xvfb-session.sh"

skip() { echo "print service unavailable: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; [ -f "$work/program.log" ] && cat "$work/program.log" >&2; exit 1; }

[ -f "$LANTERNFOLD_PRINT_SERVICE/unavailable" ] && skip "$(cat "$LANTERNFOLD_PRINT_SERVICE/unavailable")"
for tool in Xvfb xdotool openbox; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
stop_all() {
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
    [ -n "${PROXY_PID:-}" ] && { exec {PROXY[1]}>&-; wait "$PROXY_PID" 2>/dev/null; }
    session_stop
    rm -rf "$work"
}
trap stop_all EXIT
export HOME=$work
unset QT_QPA_PLATFORM
out=$LANTERNFOLD_PRINT_SERVICE/pdf/out

echo 0 >"$work/delay"
coproc PROXY { "$delayproxy" "$LANTERNFOLD_PRINT_SERVICE/pdf/cups.sock" "$work/delay"; }
read -r socket <&"${PROXY[0]}" || fail "the delaying proxy did not start"
export CUPS_SERVER=$socket

xvfb_start || fail "no X server"
# A window mapped before openbox runs is managed but never given the focus. Openbox
# is up once it names itself on the root window (within half a second on a quiet
# machine); one that ends or stays silent for 15 s is started once more.
start_wm() {
    openbox >>"$work/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 1 150); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "$WM_PID" 2>/dev/null || { echo "openbox ended" >>"$work/openbox.log"; return 1; }
        sleep 0.1
    done
    kill "$WM_PID" 2>/dev/null
    wait "$WM_PID" 2>/dev/null
    echo "openbox silent for 15 s" >>"$work/openbox.log"
    return 1
}
start_wm || start_wm || fail "openbox did not start: $(cat "$work/openbox.log")"

focused() {
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '$NF ~ /^0x[0-9a-f]+$/ {print $NF}')
    [ -n "$active" ] && [ $((active)) -eq "$WINDOW_ID" ]
}
# Alt+F4 closes the window that has the focus: openbox gives it to a new window once it
# manages it, which can be after the window is first seen mapped, and on a busy machine
# not at all; the window is then activated, as a click on it would.
wait_for_focus() {
    for _ in $(seq 1 100); do
        focused && return 0
        sleep 0.05
    done
    xdotool windowactivate "$WINDOW_ID" 2>/dev/null
    for _ in $(seq 1 200); do
        focused && return 0
        sleep 0.05
    done
    return 1
}
# What a hang leaves to look at: who has the focus, and what reached the service.
hang_report() {
    echo "active window: $(xprop -root _NET_ACTIVE_WINDOW 2>&1), ours: $WINDOW_ID" >&2
    tail -5 "$LANTERNFOLD_PRINT_SERVICE/pdf/log/access_log" >&2
}

log=$HOME/_~PrtCookies.Txt
# The close comes 0.1 s after Print (during the metrics read), or 2.5 s after it (during
# the hand-over); each of the service's answers takes 0.5 s.
for close_after in ${CLOSE_AFTER:-0.1 2.5 0.1 2.5}; do
    rm -f "$log"
    before=$(ls "$out"/*.pdf 2>/dev/null | wc -l)
    program_start "$exe" "$work/program.log" || fail "the program did not start"
    wait_for_focus || fail "the window manager did not give the window the focus"
    echo 500 >"$work/delay"
    # Inside the frame: xdotool's own geometry counts the frame twice.
    xdotool mousemove --window "$WINDOW_ID" $((16 + 129 / 2)) $((312 + 17 / 2)) click 1 # Print
    sleep "$close_after"
    # Alt+F4 is the window manager's: it asks the window to close.
    xdotool key alt+F4 || fail "the close key could not be typed"
    wait_for_exit 60 || { hang_report; fail "the program did not end after a close $close_after s after Print"; }
    [ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
    echo 0 >"$work/delay"
    [ "$(tail -c 16 "$log" 2>/dev/null | tr -d '\r\n')" = "Printing done." ] ||
        fail "no whole log after a close $close_after s after Print: $(cat -A "$log" 2>/dev/null)"
    for _ in $(seq 1 200); do
        [ "$(ls "$out"/*.pdf 2>/dev/null | wc -l)" -gt "$before" ] && break
        sleep 0.1
    done
    [ "$(ls "$out"/*.pdf 2>/dev/null | wc -l)" -eq $((before + 1)) ] ||
        fail "no page arrived after a close $close_after s after Print"
done
# SIGTERM during the job: the job begun at the service is cancelled, no log is written,
# and the program ends as SIGTERM ends it (status 143 from the shell). The proxy withholds
# the document (Send-Document, IPP operation 6) for good, so that the signal, sent once the
# scheduler has logged the job's creation, falls inside the hand-over however loaded the
# machine is; every other request, the cancel among them, passes at once.
access=$LANTERNFOLD_PRINT_SERVICE/pdf/log/access_log
created() { grep -c ' Create-Job ' "$access" 2>/dev/null; }
printf 'the previous log\r\n' >"$log"
echo "0 6" >"$work/delay"
program_start "$exe" "$work/program.log" || fail "the program did not start"
jobs_before=$(created)
xdotool mousemove --window "$WINDOW_ID" $((16 + 129 / 2)) $((312 + 17 / 2)) click 1 # Print
for _ in $(seq 1 1200); do
    [ "$(created)" -gt "$jobs_before" ] && break
    sleep 0.05
done
[ "$(created)" -gt "$jobs_before" ] || fail "the job was not created within 60 s of Print"
kill -TERM "$APP_PID"
wait_for_exit 30 || fail "SIGTERM did not end the program"
[ "$APP_STATUS" -eq 143 ] || fail "SIGTERM ended the program with status $APP_STATUS"
echo 0 >"$work/delay"
[ "$(cat "$log")" = $'the previous log\r' ] || fail "the log changed: $(cat -A "$log")"
left=$(CUPS_SERVER=$LANTERNFOLD_PRINT_SERVICE/pdf/cups.sock lpstat -o LanternfoldPDF)
[ -z "$left" ] || fail "jobs left at the service: $left"
echo "PASS: four closes during a slow job, each after the page and the log; SIGTERM left no job"
