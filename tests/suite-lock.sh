# shellcheck shell=bash
# Sourced: what the suite's scripts share about folders and locks on a machine that other
# users share.

# Whether folder is the suite's own: a folder (not a link to one) of the user who runs
# the suite, that nobody else may write to. A name in /tmp is anybody's to take first.
suite_owned() {
    [ -d "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %u "$1")" = "$(id -u)" ] &&
        [ $(( 0$(stat -c %a "$1") & 022 )) -eq 0 ]
}

# The lock that every build tree's suite shares for the test user, in a folder of the
# user's own that nobody else can write to (nobody can plant a link or a FIFO there).
suite_lock() {
    local folder=/run/lanternfold-suite-$(id -u)
    [ -w /run ] || folder=${XDG_RUNTIME_DIR:-$HOME}/.lanternfold-suite
    mkdir -p -m 0755 "$folder" 2>/dev/null
    if ! suite_owned "$folder"; then
        echo "suite: $folder is not the suite's own folder: remove it" >&2
        return 1
    fi
    echo "$folder/auth-user.lock"
}
