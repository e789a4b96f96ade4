#!/usr/bin/env bash
# The core's folders depend one way: the page on nothing else of the program; the print
# service and the file printers on the page and the printer object, never on each
# other, and the root on neither nor on libcups; nothing of the core on the window or on the
# program's own units.
#   layers-check.sh SOURCE_DIR
set -uo pipefail
src=$1/src
failed=0
# refuse FOLDER PATTERN WHY: no include in FOLDER names a header that PATTERN matches.
refuse() {
    local found
    found=$(grep -rnE "#include \"($2)" "$src/$1")
    if [ -n "$found" ]; then
        echo "FAIL: $3:" >&2
        echo "$found" >&2
        failed=1
    fi
}
refuse platform/core/page 'platform/core/[a-z]+\.h|platform/core/(cups|files)/' \
    "the page includes only the page"
refuse platform/core/cups 'platform/core/files/' "the print service includes no file printer"
refuse platform/core/files 'platform/core/cups/' \
    "the file printers include nothing of the print service"
refuse platform/core 'platform/widgets/|fc1|printjob\.h|prt\.h|geometry\.h|sheet' \
    "the core includes nothing of the window or of the program's units"
# The root's own files, not its folders': each program's main chooses the backend.
found=$(grep -nE '#include "platform/core/(cups|files)/' "$src"/platform/core/*.h "$src"/platform/core/*.cpp)
if [ -n "$found" ]; then
    echo "FAIL: the core's root includes nothing of the print service or the file printers:" >&2
    echo "$found" >&2
    failed=1
fi
# Nor libcups: the print service's own calls are in cups/, beside the media table.
found=$(grep -nE '#include <cups/' "$src"/platform/core/*.h "$src"/platform/core/*.cpp)
if [ -n "$found" ]; then
    echo "FAIL: the core's root includes no libcups header (they belong in platform/core/cups):" >&2
    echo "$found" >&2
    failed=1
fi
[ "$failed" -eq 0 ] && echo "PASS: the core's folders include one way"
exit "$failed"
