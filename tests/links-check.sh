#!/usr/bin/env bash
# Programs on the print path alone load no widget library: the sheet command and the
# tests of the print path. The sheet command loads no GUI library at all, X11's and the
# font libraries included, neither linked nor at run time while it prints (through the
# scheduler whose socket CUPS_SERVER names, where one runs) or writes a PDF or an SVG;
# only a PNG loads its writer, and Qt Gui with it. Only printing loads libcups.
#   links-check.sh SHEET PROGRAM...
set -uo pipefail
sheet=$1
shift
gui='libQt6(Gui|Widgets|PrintSupport|XcbQpa|OpenGL|DBus)|libX11|libxcb|libEGL|libGL|libfontconfig|libfreetype|libharfbuzz'

for program in "$@"; do
    widgets=$(ldd "$program" | grep -Eo 'libQt6(Widgets|PrintSupport)[^ ]*' | sort -u | tr '\n' ' ')
    [ -z "$widgets" ] || { echo "FAIL: $(basename "$program") loads $widgets" >&2; exit 1; }
done
linked=$(ldd "$sheet" | grep -Eo "($gui)[^ ]*" | sort -u | tr '\n' ' ')
[ -z "$linked" ] || { echo "FAIL: $(basename "$sheet") is linked with $linked" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The libraries a run of the sheet command loaded, one a line.
loaded() {
    HOME=$work LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld "$sheet" "$@" >"$work/out" 2>&1 ||
        { echo "FAIL: lanternfold-sheet $*: $(cat "$work/out")" >&2; exit 1; }
    grep -ho 'file=[^ ]*' "$work"/ld.* | sed 's/^file=//' | sort -u
    rm -f "$work"/ld.*
}
runs=("-o $work/sheet.pdf" "-o $work/sheet.svg")
if [ -S "${CUPS_SERVER:-}" ]; then
    runs+=("")
else
    echo "lanternfold-sheet printing: not run, no scheduler at ${CUPS_SERVER:-CUPS_SERVER}"
fi
for run in "${runs[@]}"; do
    # shellcheck disable=SC2086 # the run's words are its arguments
    libraries=$(loaded $run) || exit 1
    found=$(grep -E "$gui" <<<"$libraries" | tr '\n' ' ')
    [ -z "$found" ] || { echo "FAIL: lanternfold-sheet ${run:-printing} loads $found" >&2; exit 1; }
    # libcups is loaded when the print service is first asked: a file never asks it.
    cups=$(grep -c 'libcups' <<<"$libraries")
    if [ -n "$run" ] && [ "$cups" != 0 ]; then
        echo "FAIL: lanternfold-sheet $run loads libcups" >&2
        exit 1
    fi
    if [ -z "$run" ] && [ "$cups" = 0 ]; then
        echo "FAIL: lanternfold-sheet printed without libcups" >&2
        exit 1
    fi
    echo "lanternfold-sheet ${run:-printing}: $(wc -l <<<"$libraries") libraries, no GUI library"
done
# The check sees a GUI library where one is loaded: the PNG writer's.
libraries=$(loaded -o "$work/sheet.png") || exit 1
grep -q 'libQt6Gui' <<<"$libraries" || { echo "FAIL: a PNG was written without Qt Gui" >&2; exit 1; }
echo "PASS: $# programs load no widget library; lanternfold-sheet no GUI library but for a PNG"
