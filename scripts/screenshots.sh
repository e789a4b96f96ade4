#!/usr/bin/env bash
# Takes the README's screenshots in a real X server (Xvfb): the window as it
# starts and the printing screen after a click on Print.
#   screenshots.sh BUILD_DIR      writes docs/startup.png and docs/printing.png
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
docs="$here/../docs"
export GRABSCREEN="$build/tests/grabscreen"
. "$here/xvfb-session.sh"

work=$(mktemp -d)
service=/tmp/lanternfold-screenshots
cleanup() {
    session_stop
    "$here/print-service.sh" stop "$service" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work
unset QT_QPA_PLATFORM

# A PDF printer of its own, so that the counts shown do not depend on this machine.
"$here/print-service.sh" stop "$service" >/dev/null 2>&1 || true
rm -rf "$service"
"$here/print-service.sh" start "$service"
export CUPS_SERVER=$service/cups.sock

xvfb_start
program_start "$build/lanternfold"
mkdir -p "$docs"
grab_settled "$docs/startup.png"
click_at $((16 + 129 / 2)) $((312 + 17 / 2))
wait_for_file "$HOME/_~PrtCookies.Txt" 30
grab_settled "$docs/printing.png"
echo "wrote $docs/startup.png and $docs/printing.png"
