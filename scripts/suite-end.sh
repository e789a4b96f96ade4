#!/usr/bin/env bash
# What `make test` does once ctest ends, however it ends: whatever the suite started is
# ended (suite_leftovers); once every test passed, the folder of the tests' print
# services goes too, and where one failed it stays for a look, and is named.
#   suite-end.sh BUILD_DIR yes|no
set -uo pipefail
build=${1:?usage: suite-end.sh BUILD_DIR yes|no}
passed=${2:-no}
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
