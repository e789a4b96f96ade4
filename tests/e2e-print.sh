#!/usr/bin/env bash
# The whole program in a real X server against the private print service: a mouse
# click on Print, then the log and the PDF that the service produced are read back.
# Then every way out must end the program with exit status 0.
#   e2e-print.sh LANTERNFOLD GRABSCREEN CLOSEWINDOW
set -uo pipefail
exe=$1
export GRABSCREEN=$2
closewindow=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/xvfb-session.sh"

skip() { echo "print service unavailable: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; [ -f "$work/program.log" ] && cat "$work/program.log" >&2; exit 1; }

[ -f "$LANTERNFOLD_PRINT_SERVICE/unavailable" ] && skip "$(cat "$LANTERNFOLD_PRINT_SERVICE/unavailable")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || skip "Xvfb or xdotool is not installed"

work=$(mktemp -d)
trap 'session_stop; rm -rf "$work"' EXIT
export HOME=$work
export CUPS_SERVER=$LANTERNFOLD_PRINT_SERVICE/pdf/cups.sock
unset QT_QPA_PLATFORM
out=$LANTERNFOLD_PRINT_SERVICE/pdf/out
before=$(ls "$out"/*.pdf 2>/dev/null | wc -l)

xvfb_start || fail "no X server"
program_start "$exe" "$work/program.log" || fail "the program did not start"
# Centred on the 1280 x 1024 screen (no window manager, so no frame).
[ "$WINDOW_X,$WINDOW_Y" = "344,305" ] || fail "the window opened at $WINDOW_X,$WINDOW_Y"
# Task bars match the window to its desktop entry by its class, and show its icon.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$here/../packaging/example.brisquelle.Lanternfold.desktop")
xprop -id "$WINDOW_ID" WM_CLASS | grep -q "\"$entry_class\"\$" ||
    fail "WM_CLASS $(xprop -id "$WINDOW_ID" WM_CLASS) does not match the desktop entry's $entry_class"
# The icon follows the window's mapping by a moment.
for _ in $(seq 1 50); do
    icons=$(xprop -id "$WINDOW_ID" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    [ -n "$icons" ] && break
    sleep 0.1
done
for side in 16 32 48 64 128; do
    [[ "$icons" == *"Icon ($side x $side)"* ]] || fail "no $side px icon among: $icons"
done
# Its pictures are PNGs named as such: no image plugin is asked, and none loads the SVG
# renderer into the window.
loaded=$(grep -oE '[^/ ]*(imageformats/[^ ]*|libQt6Svg[^ ]*)$' "/proc/$APP_PID/maps" | sort -u)
[ -z "$loaded" ] || fail "the window loaded $(echo $loaded)"
# Its controls lay out their text in the window's font only: the system's font is not read.
fonts=$(grep -oE '[^ ]*\.(ttf|otf|pfb|pfa)$' "/proc/$APP_PID/maps" | sort -u)
[ "$(echo "$fonts" | wc -w)" = 1 ] || fail "the window read the fonts $(echo $fonts)"
click_at $((16 + 129 / 2)) $((312 + 17 / 2)) # Print
wait_for_file "$HOME/_~PrtCookies.Txt" 30 || fail "no log was written"

expected=(LanternfoldPDF Standard "Printable area is X =2479 Y =3508" "dpi =300"
    "# of Cookies Across = 2 Cookies Down = 3" "Cookie size in inches is W =3.000 L =3.000"
    "Cookie size in dots is W =900 L =900" "Finished drawing a column to printer."
    "Finished drawing a column to printer." "Printing done.")
cmp -s "$HOME/_~PrtCookies.Txt" <(printf '%s\r\n' "${expected[@]}") ||
    fail "log differs: $(cat -A "$HOME/_~PrtCookies.Txt")"

# A PDF is whole once the scheduler has finished its job: the printer's backend
# writes it as the page is converted.
for _ in $(seq 1 200); do
    [ "$(ls "$out"/*.pdf 2>/dev/null | wc -l)" -gt "$before" ] && [ -z "$(lpstat -o LanternfoldPDF)" ] &&
        break
    sleep 0.1
done
pdf=$(ls -t "$out"/*.pdf 2>/dev/null | head -1)
[ "$(ls "$out"/*.pdf 2>/dev/null | wc -l)" -eq $((before + 1)) ] || fail "no PDF arrived at the print service"
pdfinfo "$pdf" | grep -Eq '^Pages: +1$' || fail "the PDF has not one page: $(pdfinfo "$pdf")"

# Printing took no Qt Print Support: the window loads it, with the plugin of its printer
# setup dialog, only once the dialog opens. Escape there closes it.
grep -q 'libQt6PrintSupport' "/proc/$APP_PID/maps" && fail "the window loaded Qt Print Support to print"
click_at $((16 + 137 / 2)) $((368 + 25 / 2)) # Continue
click_at $((16 + 129 / 2)) $((144 + 25 / 2)) # Printer Setup
setup=$(find_window_titled 'Printer Setup') || fail "Printer Setup opened no dialog; $(xvfb_report)"
grep -q 'lanternfold-setup\.so$' "/proc/$APP_PID/maps" || fail "the dialog is not the setup plugin's"
eval "$(xdotool getwindowgeometry --shell "$setup")"
xdotool mousemove $((X + 20)) $((Y + 20)) key Escape
for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Printer Setup$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Printer Setup$' >/dev/null 2>&1 && fail "Escape left the dialog open"
click_at $((16 + 75 / 2)) $((336 + 25 / 2))  # Exit
wait_for_exit 10 || fail "Exit did not end the program"
[ "$APP_STATUS" -eq 0 ] || fail "Exit ended the program with status $APP_STATUS"

# The focus starts on Exit: Enter (or keypad Enter) there ends the program.
for key in Return KP_Enter; do
    program_start "$exe" "$work/program.log" || fail "the program did not start again"
    key_in_window "$key"
    wait_for_exit 10 || fail "$key on Exit did not end the program"
    [ "$APP_STATUS" -eq 0 ] || fail "$key on Exit ended the program with status $APP_STATUS"
done

# Without a print service, the start-up's failure is shown in the error box first (its
# caption the program's name); the window then opens as usual, and the program goes on
# until Exit.
CUPS_SERVER=/nonexistent/cups.sock "$exe" >"$work/program.log" 2>&1 &
APP_PID=$!
box=$(find_window_titled Lanternfold) || fail "no error box at a start-up without a print service; $(xvfb_report)"
# Enter as a keyboard gives it, to the box that has the focus.
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + 100)) $((Y + 50)) key Return
window=$(find_window 10)
[ -n "$window" ] || fail "no window after the start-up's error box"
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after its start-up's error box"
eval "$(xdotool getwindowgeometry --shell "$window")"
WINDOW_ID=$window
WINDOW_X=$X
WINDOW_Y=$Y
click_at $((16 + 75 / 2)) $((336 + 25 / 2)) # Exit
wait_for_exit 10 || fail "Exit did not end the program after a failed start-up"
[ "$APP_STATUS" -eq 0 ] || fail "Exit after a failed start-up ended with status $APP_STATUS"

# A close by the window's frame, as a window manager asks for it.
program_start "$exe" "$work/program.log" || fail "the program did not start again"
"$closewindow" "$WINDOW_ID" || fail "the window could not be asked to close"
wait_for_exit 10 || fail "closing the window did not end the program"
[ "$APP_STATUS" -eq 0 ] || fail "closing the window ended the program with status $APP_STATUS"
echo "PASS: printed $(basename "$pdf"), wrote the log, and every way out ended with status 0"
