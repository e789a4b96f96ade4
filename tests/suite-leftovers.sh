#!/usr/bin/env bash
# Removes what a run of the suite left on the machine, also one that was killed:
#   suite-leftovers.sh ROOT [BUILD_DIR]
# ROOT is the build tree's folder of private schedulers (/tmp/lanternfold-print-*).
# With BUILD_DIR, ROOT notes its tree, and the folders of trees that no longer exist (a
# clone removed after a killed run, whose next run never comes) are cleaned up too.
# Ends every process started for it (schedulers, X servers, window managers, proxies,
# the programs under test: whatever names ROOT in its command line or environment), the
# PDF printer settings in /etc/cups of every scheduler that no longer runs, and the
# fixture's test user once no scheduler that asks for a password runs. Run by the first
# fixture step of the suite and by `make test` once ctest ends, however it ends.
set -uo pipefail
root=${1:?usage: suite-leftovers.sh ROOT}
case $root in
/tmp/lanternfold-print-*) ;;
*) echo "suite-leftovers: $root is not a folder of the suite's schedulers" >&2; exit 2 ;;
esac
service="$(dirname "$0")/../scripts/print-service.sh"
. "$(dirname "$0")/suite-lock.sh"
# Another user may have made a folder of that name first: nothing in it is trusted.
if [ -e "$root" ] && ! suite_owned "$root"; then
    echo "suite-leftovers: $root is not the suite's own (another user's, or writable by others): remove it" >&2
    exit 1
fi
if [ $# -ge 2 ]; then
    mkdir -p -m 0755 "$root" && echo "$2" >"$root/build-tree"
    for noted in /tmp/lanternfold-print-*/build-tree; do
        [ -f "$noted" ] && [ ! -L "$noted" ] && suite_owned "$(dirname "$noted")" &&
            [ "$(dirname "$noted")" != "$root" ] && [ ! -d "$(cat "$noted")" ] &&
            "$0" "$(dirname "$noted")" && rm -rf "$(dirname "$noted")"
    done
fi

# The processes of the user's own (another user's is never touched) that name ROOT in
# their command line or environment: one grep over every process, whose own arguments do
# not hold the name (it reads it from a pipe).
ours() {
    local me file pid
    me=$(id -u)
    grep -laF -f <(printf '%s/\n' "$root") /proc/[0-9]*/cmdline /proc/[0-9]*/environ 2>/dev/null |
        while read -r file; do
            pid=${file#/proc/}
            pid=${pid%%/*}
            [ "$pid" -ne $$ ] && [ "$pid" -ne "$PPID" ] &&
                [ "$(stat -c %u "/proc/$pid" 2>/dev/null)" = "$me" ] && echo "$pid"
        done | sort -un
}

for _ in 1 2; do
    mapfile -t pids < <(ours)
    [ ${#pids[@]} -eq 0 ] && break
    kill -TERM "${pids[@]}" 2>/dev/null
    for _ in $(seq 1 50); do
        alive=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ $alive -eq 0 ] && break
        sleep 0.1
    done
    kill -KILL "${pids[@]}" 2>/dev/null
done

# The settings of this suite's PDF printers name their output folder DIR/out, under
# ROOT; DIR/cupsd.pid names the scheduler while it runs. Another build tree's suite may
# be running beside this one: its settings, and those of `make run`, are never touched.
running() {
    [ -f "$1/cupsd.pid" ] && kill -0 "$(cat "$1/cupsd.pid")" 2>/dev/null
}
for conf in /etc/cups/cups-pdf-lanternfold-*.conf; do
    [ -f "$conf" ] || continue
    out=$(sed -n 's/^Out //p' "$conf" | head -1)
    case $out in
    "$root"/*/out) running "$(dirname "$out")" || rm -f "$conf" ;;
    esac
done
for pidfile in "$root"/*/*/cupsd.pid; do
    [ -f "$pidfile" ] && "$service" stop "$(dirname "$pidfile")" >/dev/null 2>&1
done

# The user goes once no suite's scheduler that asks for a password runs; the fixture
# makes the user and starts that scheduler under the same lock.
user_lock=$(suite_lock) || exit 1
(
    flock 9
    for pidfile in /tmp/lanternfold-print-*/*/auth/cupsd.pid; do
        running "$(dirname "$pidfile")" && exit 0
    done
    if id lanternfold-auth >/dev/null 2>&1; then
        userdel lanternfold-auth 2>/dev/null || echo "suite-leftovers: cannot remove the user lanternfold-auth" >&2
    fi
) 9>"$user_lock"
exit 0
