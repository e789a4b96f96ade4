#!/usr/bin/env bash
# CTest fixture: start|stop the private schedulers under DIR.
#   DIR/pdf      a scheduler with the PDF printer LanternfoldPDF
#   DIR/empty    a scheduler without printers
#   DIR/stopped  a scheduler that was started and stopped again
# Where they cannot run, DIR/unavailable says why and the tests that need them skip.
set -uo pipefail
cmd=$1
dir=$2
service="$(dirname "$0")/../scripts/print-service.sh"

stop_all() {
    for s in pdf empty stopped; do "$service" stop "$dir/$s" >/dev/null 2>&1; done
}

case $cmd in
start)
    stop_all
    rm -rf "$dir"
    mkdir -p "$dir" && chmod 755 "$dir"
    reason=""
    if [ "$(id -u)" -ne 0 ]; then
        reason="the private CUPS scheduler and its PDF printer need root"
    elif ! command -v cupsd >/dev/null || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
        reason="cupsd or the cups-pdf printer driver is not installed"
    fi
    if [ -z "$reason" ]; then
        if ! "$service" start "$dir/pdf" || ! "$service" start "$dir/empty" --empty ||
            ! "$service" start "$dir/stopped" --empty; then
            reason="the private CUPS scheduler did not start"
        fi
        "$service" stop "$dir/stopped"
    fi
    if [ -n "$reason" ]; then
        echo "$reason" >"$dir/unavailable"
        echo "print service unavailable: $reason"
    fi
    exit 0
    ;;
stop)
    stop_all
    exit 0
    ;;
esac
