#!/usr/bin/env bash
# The desktop entry and the AppStream file pass their validators, and the Debian
# package holds both programs, the desktop entry, the icons, the metainfo, the manual
# pages, the copyright and changelog and the shell completion, and lintian passes it;
# neither program, packaged or built, carries a library search path.
#   package-check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
id=example.brisquelle.Lanternfold

desktop-file-validate "$src/packaging/$id.desktop" || fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$src/packaging/$id.metainfo.xml" || fail "appstreamcli refused the metainfo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/lanternfold_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package was made"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/lanternfold ./usr/bin/lanternfold-sheet \
    "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
    ./usr/share/man/man1/lanternfold.1.gz ./usr/share/man/man1/lanternfold-sheet.1.gz \
    ./usr/share/doc/lanternfold/copyright ./usr/share/doc/lanternfold/changelog.gz \
    ./usr/share/bash-completion/completions/lanternfold-sheet \
    ./usr/lib/x86_64-linux-gnu/lanternfold/lanternfold-png.so \
    ./usr/lib/x86_64-linux-gnu/lanternfold/lanternfold-setup.so; do
    grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -q " ./usr/share/icons/hicolor/${size}x${size}/apps/$id.png\$" <<<"$contents" ||
        fail "the package lacks the ${size} px icon"
done
# The programs search no folder of their own for libraries, packaged or built: an
# empty entry would make the loader look in the current folder first.
dpkg-deb -x "$deb" "$work/root"
for program in "$work/root/usr/bin/lanternfold" "$work/root/usr/bin/lanternfold-sheet" \
    "$build/lanternfold" "$build/lanternfold-sheet"; do
    paths=$(readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)')
    [ -z "$paths" ] || fail "$program carries a library search path: $paths"
done
# The packaged sheet command finds its PNG writer where the package puts it.
"$work/root/usr/bin/lanternfold-sheet" -o "$work/sheet.png" >"$work/png.log" 2>&1 &&
    [ "$(head -c 4 "$work/sheet.png" | tail -c 3)" = PNG ] ||
    fail "the packaged lanternfold-sheet wrote no PNG: $(cat "$work/png.log")"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libqt6widgets6" <<<"$depends" && grep -q "libcups2" <<<"$depends" ||
    fail "the package's dependencies were not computed: $depends"
# Both manual pages render without a complaint from man, and the completion completes.
for page in lanternfold lanternfold-sheet; do
    warnings=$(MANWIDTH=80 man --warnings -l "$src/packaging/$page.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page.1: $warnings"
    MANWIDTH=80 man -l "$src/packaging/$page.1" 2>/dev/null | grep -q "^NAME" ||
        fail "man -l rendered no page for $page.1"
done
completed=$(bash -c 'source "$1"; COMP_WORDS=(lanternfold-sheet --wi); COMP_CWORD=1
    _lanternfold_sheet; echo "${COMPREPLY[*]}"' _ "$src/packaging/lanternfold-sheet.bash-completion")
[ "$completed" = "--width" ] || fail "the completion made '--wi' into '$completed'"

# Lintian's errors and warnings are what a distribution would refuse the package for.
# Its hardening tags, informational only, say that the binaries lack what Debian builds
# its own with.
if command -v lintian >/dev/null; then
    # Its cache (mldbm-elf-*) goes where the rest of the check goes, not in /tmp.
    said=$(TMPDIR="$work" lintian --pedantic --tag-display-limit 0 "$deb" 2>/dev/null)
    findings=$(grep -E '^[EW]: |hardening-' <<<"$said")
    [ -z "$findings" ] || fail "lintian: $findings"
fi
echo "PASS: $(basename "$deb"), depends on: $depends"
