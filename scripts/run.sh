#!/usr/bin/env bash
# Starts the program on the machine's print service. Where none answers and we
# are root, a private scheduler with a PDF printer stands in for the session.
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)

if ! lpstat -r 2>/dev/null | grep -q 'is running' && [ "$(id -u)" -eq 0 ]; then
    dir=/tmp/lanternfold-run
    "$here/print-service.sh" stop "$dir" >/dev/null 2>&1
    rm -rf "$dir"
    if "$here/print-service.sh" start "$dir"; then
        trap '"$here/print-service.sh" stop "$dir"' EXIT
        export CUPS_SERVER="$dir/cups.sock"
        echo "No print service was running: printing to PDF files in $dir/out"
    fi
fi
"$exe"
