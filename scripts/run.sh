#!/usr/bin/env bash
# Starts the program on the machine's print service. Where that has no printer or
# does not run, a private scheduler with one PDF printer, Lanternfold-PDF, stands in
# and the sheets land in out/ of the checkout. Without a display, the default sheet
# is printed by the sheet command instead of opening the window.
#   run.sh BUILD_DIR
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/.." && pwd)
service=/tmp/lanternfold-run-$(echo "$(id -u) $checkout" | md5sum | cut -c1-10)
out="$checkout/out"

# Runs a program to its end; Ctrl-C or a TERM to this script ends it first.
run_program() {
    "$@" &
    local pid=$! status
    trap 'kill -TERM "$pid" 2>/dev/null' INT TERM
    wait "$pid"
    status=$?
    while kill -0 "$pid" 2>/dev/null; do
        wait "$pid"
        status=$?
    done
    trap - INT TERM
    return "$status"
}

has_printer() { lpstat -r 2>/dev/null | grep -q 'is running' && lpstat -p 2>/dev/null | grep -q '^printer '; }

# True once the stand-in has no job that is not done, within a minute: a job stopped
# half-way would print again at its next start, under the earlier sheet's name.
jobs_done() {
    [ -S "$service/cups.sock" ] || return 0
    for _ in $(seq 1 600); do
        [ -z "$(CUPS_SERVER="$service/cups.sock" lpstat -W not-completed -o 2>/dev/null)" ] &&
            return 0
        sleep 0.1
    done
    return 1
}

# The stand-in and its folder go once its jobs are done; a job not done by then goes too.
stop_service() {
    [ -e "$service" ] || return 0
    jobs_done || echo "run: the stand-in still had a job after a minute; it was not printed" >&2
    "$here/print-service.sh" stop "$service" >/dev/null 2>&1
    rm -rf "$service"
}

# The PDF printer names its files after the job's number: the stand-in goes on from the
# highest number in out/, so that no sheet is overwritten.
next_job() {
    local highest
    highest=$(find "$out" -maxdepth 1 -name '*-job_*.pdf' 2>/dev/null |
        sed -n 's/.*-job_\([0-9][0-9]*\)\.pdf$/\1/p' | sort -n | tail -1)
    echo $((${highest:-0} + 1))
}

# A folder in /tmp is anybody's to make first: the stand-in's must be the user's own.
owned() {
    [ -d "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %u "$1")" = "$(id -u)" ] &&
        [ $(( 0$(stat -c %a "$1") & 022 )) -eq 0 ]
}

no_printer=false
if [ -z "${CUPS_SERVER:-}" ] && ! has_printer; then
    if [ -e "$service" ] && ! owned "$service"; then
        no_printer=true
        echo "run: $service is not yours (another user's, or writable by others): remove it" >&2
    else
        stop_service
        if "$here/print-service.sh" start "$service" --name Lanternfold-PDF --out "$out" \
            --first-job "$(next_job)" >/dev/null; then
            # However the program ends, Ctrl-C included, the stand-in goes with it.
            trap stop_service EXIT
            export CUPS_SERVER="$service/cups.sock"
            echo "run: no printer here: printing to Lanternfold-PDF, whose sheets land as PDF files in $out"
        else
            no_printer=true
            echo "run: no printer here, and the PDF printer stand-in did not start (see $service/log)" >&2
        fi
    fi
    $no_printer && echo "run: nothing goes to a printer; 'lanternfold-sheet --output FILE.pdf' still writes the sheet"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && $no_printer; then
    mkdir -p "$out"
    sheet="$out/sheet-$(date +%Y%m%d-%H%M%S).pdf"
    echo "run: the window needs a display; writing the default sheet with lanternfold-sheet instead"
    run_program "$build/lanternfold-sheet" --output "$sheet" || exit
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: the window needs a display; printing the default sheet with lanternfold-sheet instead"
    run_program "$build/lanternfold-sheet" || exit
    # The PDF printer writes its file while the job prints: the file is named once whole.
    if [ -n "${CUPS_SERVER:-}" ] && [ "$CUPS_SERVER" = "$service/cups.sock" ]; then
        if jobs_done; then
            echo "run: the sheet is $(ls -t "$out"/*.pdf 2>/dev/null | head -1)"
        else
            echo "run: the stand-in has not finished the sheet after a minute" >&2
            exit 1
        fi
    fi
    exit 0
fi
run_program "$build/lanternfold"
