#!/usr/bin/env bash
# Takes the README's screenshots in a real X server (Xvfb): the window as it
# starts and the printing screen after a click on Print; then, in Hebrew, Arabic and
# German, the window and Qt's dialogs that it opens (Printer Setup, the colour).
#   screenshots.sh BUILD_DIR      writes docs/startup.png, docs/printing.png and
#                                 docs/languages/*.png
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
    rm -rf "$work" "$service"
}
trap cleanup EXIT
export HOME=$work XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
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
session_stop
echo "wrote $docs/startup.png and $docs/printing.png"

# The window's dialog that is open: a window of the program's other than the main one,
# saved as $1 once it shows; then closed with Escape.
grab_dialog() {
    local window="" id
    for _ in $(seq 1 100); do
        for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
            [ "$id" != "$WINDOW_ID" ] && window=$id
        done
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no dialog appeared for $1" >&2; return 1; }
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    "$GRABSCREEN" "$1" "$X" "$Y" "$WIDTH" "$HEIGHT"
    xdotool key Escape
    sleep 0.3
}

mkdir -p "$docs/languages"
for lang in he_IL ar_EG de_DE; do
    xvfb_start
    LANG=$lang.UTF-8 LANGUAGE=${lang%_*} program_start "$build/lanternfold"
    grab_settled "$docs/languages/window-$lang.png"
    cmp -s "$docs/languages/window-$lang.png" "$docs/startup.png" ||
        echo "screenshots: the window under $lang is not the English one" >&2
    click_at $((16 + 129 / 2)) $((144 + 25 / 2))
    grab_dialog "$docs/languages/printer-setup-$lang.png"
    click_at $((16 + 129 / 2)) $((288 + 17 / 2))
    grab_dialog "$docs/languages/colour-$lang.png"
    session_stop
done
echo "wrote $docs/languages"
