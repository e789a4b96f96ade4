#!/usr/bin/env bash
# A CUPS backend that writes each job as a PDF file, for a scheduler that does not run
# as root, where Debian's cups-pdf backend cannot (it must start as root). It takes the
# PostScript that cups-pdf's printer description asks for and makes the PDF with the
# Ghostscript call that cups-pdf makes, so a sheet comes out as it does from cups-pdf.
#   DEVICE_URI=lanternfold-pdf:/TAG pdf-backend.sh JOB USER TITLE COPIES OPTIONS [FILE]
# The folder for the files is the one line of CUPS_SERVERROOT/pdf-out. A file is named
# TITLE-job_JOB.pdf, as cups-pdf names it, and only once it is whole.
set -uo pipefail

if [ $# -eq 0 ]; then
    echo 'file lanternfold-pdf:/ "Lanternfold PDF" "PDF files of the print service'"'"'s own"'
    exit 0
fi
if [ $# -lt 5 ]; then
    echo "ERROR: usage: $0 JOB USER TITLE COPIES OPTIONS [FILE]" >&2
    exit 1
fi
job=$1
title=$3
# CUPS's backend statuses: 1 fails the job, 4 stops the queue.
out=$(head -1 "${CUPS_SERVERROOT:-/nonexistent}/pdf-out" 2>/dev/null)
if [ -z "$out" ] || [ ! -d "$out" ]; then
    echo "ERROR: no folder for the PDF files (${CUPS_SERVERROOT:-}/pdf-out)" >&2
    exit 4
fi

# As cups-pdf with Cut 3: an extension of up to three letters goes, then every byte
# that is not a letter, a digit, '.', '-' or '_' becomes '_'.
name=$(printf '%s' "$title" | LC_ALL=C sed -e 's/\.[A-Za-z0-9]\{1,3\}$//' -e 's/[^A-Za-z0-9._-]/_/g')
[ -n "$name" ] || name=untitled_document
name="$name-job_$job.pdf"

work=$(mktemp -d "${TMPDIR:-/tmp}/pdf-backend.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
input=${6:-$work/job.ps}
[ $# -ge 6 ] || cat >"$input"
partial=$(mktemp "$out/.$name.XXXXXX") || exit 1
if ! gs -q -dCompatibilityLevel=1.4 -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite \
    -sOutputFile="$partial" -dAutoRotatePages=/PageByPage -dAutoFilterColorImages=false \
    -dColorImageFilter=/FlateEncode -dPDFSETTINGS=/prepress -c -f "$input" >"$work/gs.log" 2>&1; then
    echo "ERROR: Ghostscript could not make the PDF: $(tail -1 "$work/gs.log")" >&2
    rm -f "$partial"
    exit 1
fi
chmod 644 "$partial"
mv "$partial" "$out/$name"
echo "INFO: written $out/$name" >&2
