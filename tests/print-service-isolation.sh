#!/usr/bin/env bash
# Two private print services whose folders share a base name (two checkouts, two
# test runs) keep their PDF printers apart: each prints into its own folder, and
# stopping one leaves the other's printer settings in place.
#   print-service-isolation.sh PRINT-SERVICE-SCRIPT
set -uo pipefail
service=$1
[ "$(id -u)" -eq 0 ] || { echo "print service unavailable: the private CUPS scheduler needs root"; exit 0; }

base=$(mktemp -d /tmp/lanternfold-isolation-XXXXXX)
chmod 755 "$base"
trap '"$service" stop "$base/one/svc"; "$service" stop "$base/two/svc"; rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$base/one" "$base/two" && chmod 755 "$base/one" "$base/two"

"$service" start "$base/one/svc" >/dev/null || fail "the first service did not start"
"$service" start "$base/two/svc" >/dev/null || fail "the second service did not start"
uri() { CUPS_SERVER="$1/cups.sock" lpstat -v LanternfoldPDF | sed 's/.*: //'; }
conf() { echo "/etc/cups/cups-pdf-$(uri "$1" | sed 's|cups-pdf:/||').conf"; }
[ "$(uri "$base/one/svc")" != "$(uri "$base/two/svc")" ] || fail "both printers share $(uri "$base/one/svc")"
grep -q "^Out $base/two/svc/out\$" "$(conf "$base/two/svc")" || fail "the second printer does not print into its own folder"

conf_two=$(conf "$base/two/svc")
"$service" stop "$base/one/svc"
[ -f "$conf_two" ] || fail "stopping the first service removed the second one's settings"
grep -q "^Out $base/two/svc/out\$" "$conf_two" || fail "the second printer's settings changed"
echo "PASS: two services with the same folder name keep their printers apart"
