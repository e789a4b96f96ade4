#!/usr/bin/env bash
# The suite's clean-up beside what another user of the machine planted: a folder named as
# an old build tree's schedulers whose pid file names a process of root's, a process of
# that user's that names the suite's folder, and the suite's own folder made first by
# that user. Nothing of root's or of the other user's is ended; the suite refuses a
# folder it does not own.
#   suite-leftovers-planted.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
leftovers=$1/tests/suite-leftovers.sh
[ "$(id -u)" -eq 0 ] || { echo "SKIP: another user's files and processes need root to be made"; exit 77; }
other=64300
while getent passwd "$other" >/dev/null; do other=$((other + 1)); done

planted=$(mktemp -d /tmp/lanternfold-print-plantedXXXXXX)
ours=$(mktemp -u /tmp/lanternfold-print-testXXXXXX)
taken=$(mktemp -u /tmp/lanternfold-print-takenXXXXXX)
# Neither holds the test's output open.
sleep 300 >/dev/null 2>&1 &
victim=$!
setpriv --reuid="$other" --regid="$other" --clear-groups sh -c 'sleep 300; : "$0"' "$ours/x" \
    >/dev/null 2>&1 &
others=$!
cleanup() {
    pkill -P "$others" 2>/dev/null
    kill "$victim" "$others" 2>/dev/null
    rm -rf "$planted" "$ours" "$taken"
}
trap cleanup EXIT
mkdir -p "$planted/x/y"
echo "$victim" >"$planted/x/y/cupsd.pid"
echo /nonexistent-build-tree >"$planted/build-tree"
chown -R "$other:$other" "$planted"
chmod 0755 "$planted"
sleep 0.2

failed=0
"$leftovers" "$ours" "$2" || { echo "FAIL: the clean-up of the suite's own folder failed"; failed=1; }
kill -0 "$victim" 2>/dev/null || { echo "FAIL: root's process named in the planted folder was ended"; failed=1; }
kill -0 "$others" 2>/dev/null || { echo "FAIL: the other user's process was ended"; failed=1; }
[ -d "$planted" ] || { echo "FAIL: the other user's folder was removed"; failed=1; }

# The suite's own folder, made first by the other user: refused, with why.
mkdir -m 0777 "$taken" && chown "$other:$other" "$taken"
said=$("$leftovers" "$taken" 2>&1)
status=$?
[ "$status" -eq 1 ] && [[ $said == *"is not the suite's own"* ]] ||
    { echo "FAIL: a folder another user made was taken as the suite's ($status: $said)"; failed=1; }
[ "$failed" -eq 0 ] && echo "PASS: nothing of root's or of another user's was touched"
exit "$failed"
