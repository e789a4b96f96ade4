#!/usr/bin/env bash
# Programs on the print path alone load no widget library: the sheet command and
# the tests of the print path.
#   links-check.sh PROGRAM...
set -uo pipefail
for program in "$@"; do
    widgets=$(ldd "$program" | grep -Eo 'libQt6(Widgets|PrintSupport)[^ ]*' | sort -u | tr '\n' ' ')
    [ -z "$widgets" ] || { echo "FAIL: $(basename "$program") loads $widgets" >&2; exit 1; }
done
echo "PASS: $# programs load no widget library"
