#!/usr/bin/env bash
# Builds the Debian package of the checkout's commit twice, in two clones of different
# folders, the second a minute after the first, and compares the two packages byte for
# byte. Status 0 when they are the same.
#   reproducible.sh [CHECKOUT]
set -uo pipefail
checkout=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lanternfold-reproducible.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

# package FOLDER: the package of a fresh clone in FOLDER, built as `make package` builds it.
package() {
    git clone -q "$checkout" "$1" &&
        cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$1.log" 2>&1 &&
        cmake --build "$1/build" -j "$jobs" >>"$1.log" 2>&1 &&
        make -C "$1" package >>"$1.log" 2>&1 ||
        { echo "reproducible: the build in $1 failed: $(tail -3 "$1.log")" >&2; return 1; }
}

started=$(date +%s)
package "$work/one" || exit 1
sleep $((started + 60 - $(date +%s))) 2>/dev/null
package "$work/second-clone" || exit 1
first=$(ls "$work"/one/build/lanternfold_*.deb)
second=$(ls "$work"/second-clone/build/lanternfold_*.deb)
if cmp "$first" "$second"; then
    echo "reproducible: the same $(basename "$first") from both clones, sha256 $(sha256sum <"$first" | cut -c1-16)…"
else
    echo "reproducible: the two packages differ" >&2
    exit 1
fi
