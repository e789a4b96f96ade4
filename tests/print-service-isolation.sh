#!/usr/bin/env bash
# Two private print services whose folders share a base name (two checkouts, two
# test runs) keep their PDF printers apart: each prints into its own folder, and
# stopping one leaves the other's printer settings in place.
#   print-service-isolation.sh PRINT-SERVICE-SCRIPT
set -uo pipefail
service=$1
[ -x /usr/sbin/cupsd ] || { echo "print service unavailable: cupsd is not installed"; exit 0; }

base=$(mktemp -d /tmp/lanternfold-isolation-XXXXXX)
chmod 755 "$base"
trap '"$service" stop "$base/one/svc"; "$service" stop "$base/two/svc"; rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$base/one" "$base/two" && chmod 755 "$base/one" "$base/two"

"$service" start "$base/one/svc" >/dev/null || fail "the first service did not start"
"$service" start "$base/two/svc" >/dev/null || fail "the second service did not start"
uri() { CUPS_SERVER="$1/cups.sock" lpstat -v LanternfoldPDF | sed 's/.*: //'; }
[ "$(uri "$base/one/svc")" != "$(uri "$base/two/svc")" ] || fail "both printers share $(uri "$base/one/svc")"

# How many PDFs the service's out folder holds once its job is done.
printed() {
    CUPS_SERVER="$1/cups.sock" lp /etc/hostname >/dev/null || fail "lp to $1 failed"
    for _ in $(seq 1 600); do
        [ -z "$(CUPS_SERVER="$1/cups.sock" lpstat -W not-completed -o)" ] && break
        sleep 0.1
    done
    find "$1/out" -name '*.pdf' | wc -l
}
[ "$(printed "$base/one/svc")" -eq 1 ] || fail "the first service's sheet is not in its folder alone"
[ "$(printed "$base/two/svc")" -eq 1 ] || fail "the second service's sheet is not in its folder alone"
"$service" stop "$base/one/svc"
[ "$(printed "$base/two/svc")" -eq 2 ] ||
    fail "once the first service stopped, the second one's printer no longer prints into its folder"
[ "$(find "$base/one/svc/out" -name '*.pdf' | wc -l)" -eq 1 ] ||
    fail "a sheet of the second service landed in the first one's folder"
echo "PASS: two services with the same folder name keep their printers apart"
