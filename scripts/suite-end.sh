#!/usr/bin/env bash
# What `make test` does once ctest ends, however it ends: what did not run is named with
# why; whatever the suite started is ended (suite_leftovers); once every test passed, the folder of the tests' print
# services goes too, and where one failed it stays for a look, and is named.
#   suite-end.sh BUILD_DIR yes|no
set -uo pipefail
build=${1:?usage: suite-end.sh BUILD_DIR yes|no}
passed=${2:-no}

# What did not run here, and why, from the run's log, which the next ctest replaces: the
# tests that skipped whole, and the test functions or cases that skipped in a test that
# passed.
skipped=$(awk '
    match($0, /^[0-9]+\/[0-9]+ Test: /) { test = substr($0, RLENGTH + 1); next }
    /^SKIP   : / { sub(/^SKIP   : /, ""); print "  " test ": " $0; next }
    /^SKIP: |^print service unavailable: |^skipped: / { print "  " test ": " $0 }
' "$build/Testing/Temporary/LastTest.log" 2>/dev/null)
if [ -n "$skipped" ]; then
    echo "make test: $(echo "$skipped" | wc -l) skipped here, each with why:"
    echo "$skipped"
fi

(cd "$build" && ctest -R '^suite_leftovers$' >/dev/null)
root=$(cat "$build/print-service-root" 2>/dev/null)
case $root in
/tmp/lanternfold-print-*) ;;
*) exit 0 ;;
esac
if [ "$passed" = yes ]; then
    rm -rf "$root"
else
    echo "make test: what the tests' print services did is kept in $root"
fi
