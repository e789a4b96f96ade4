#!/usr/bin/env bash
# CTest fixture: the private schedulers of one test under DIR.
#   print-service-fixture.sh start DIR [empty] [auth] [driverless | hostile]
#   print-service-fixture.sh stop DIR
#   DIR/pdf      a scheduler with the PDF printer LanternfoldPDF
#   DIR/stopped  the folder of a scheduler that is not running: no socket answers there
#   DIR/empty    a scheduler without printers, where asked for
#   DIR/driverless  where asked for, a driverless printer that DNS-SD announces on a
#                bus of its own, with no queue (see driverless-printer.sh); with
#                hostile, beside it printers that answer badly (DIR/driverless/hostile)
#   DIR/auth     where asked for, a scheduler with the PDF printer LanternfoldAuth that
#                asks for a password on 127.0.0.1:PORT (DIR/auth/port), for the local
#                user lanternfold-auth, who exists only while that scheduler runs
# Where they cannot run, DIR/unavailable says why and the tests that need them skip.
set -uo pipefail
cmd=$1
dir=$2
shift 2
service="$(dirname "$0")/../scripts/print-service.sh"

stop_all() {
    for s in pdf empty; do "$service" stop "$dir/$s" >/dev/null 2>&1; done
    "$(dirname "$0")/driverless-printer.sh" stop "$dir/driverless"
    if [ -f "$dir/auth/cupsd.pid" ]; then
        "$service" stop "$dir/auth" >/dev/null 2>&1
        remove_user
    fi
}

# The user and its known password live only as long as a scheduler that asks for it:
# made with the first, removed with the last, under a lock that every build tree's
# suite shares.
. "$(dirname "$0")/suite-lock.sh"
user_lock=$(suite_lock) || exit 1
remove_user() {
    (
        flock 9
        for pidfile in /tmp/lanternfold-print-*/*/auth/cupsd.pid; do
            [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null && exit 0
        done
        ! id lanternfold-auth >/dev/null 2>&1 || userdel lanternfold-auth
    ) 9>"$user_lock"
}

. "$(dirname "$0")/free-port.sh"

start_auth() {
    local port
    port=$(free_port 20000 "$dir")
    (
        flock 9
        if ! id lanternfold-auth >/dev/null 2>&1; then
            useradd -M -s /usr/sbin/nologin lanternfold-auth || exit 1
        fi
        echo 'lanternfold-auth:Cookie-Pass-1' | chpasswd || exit 1
        # The scheduler must not hold the lock for as long as it runs.
        "$service" start "$dir/auth" --auth "$port" --name LanternfoldAuth 9>&-
    ) 9>"$user_lock" || return 1
    echo "$port" >"$dir/auth/port"
}

case $cmd in
start)
    stop_all
    rm -rf "$dir"
    mkdir -p "$dir" && chmod 755 "$dir"
    reason=""
    if [ ! -x /usr/sbin/cupsd ] || [ ! -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ]; then
        reason="cupsd or the cups-pdf printer driver is not installed"
    elif [ "$(id -u)" -ne 0 ] && ! command -v gs >/dev/null; then
        reason="Ghostscript, which makes the PDF files where cups-pdf cannot run, is not installed"
    fi
    if [ -z "$reason" ]; then
        mkdir -p "$dir/stopped"
        "$service" start "$dir/pdf" --log-requests || reason="the private CUPS scheduler did not start"
        for extra in "$@"; do
            case $extra in
            empty)
                "$service" start "$dir/empty" --empty ||
                    reason="the private CUPS scheduler without printers did not start"
                ;;
            auth)
                if [ "$(id -u)" -ne 0 ]; then
                    echo "it needs root, to add the system user lanternfold-auth whose password it asks for" \
                        >"$dir/auth-unavailable"
                else
                    start_auth ||
                        echo "the scheduler that asks for a password did not start" >"$dir/auth-unavailable"
                fi
                ;;
            driverless | hostile)
                "$(dirname "$0")/driverless-printer.sh" start "$dir/driverless" \
                    "LanternfoldEve$(echo -n "$dir" | md5sum | cut -c1-6)" \
                    "$([ "$extra" = hostile ] && echo hostile)"
                ;;
            esac
        done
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
