#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and its tests need, and
# those named as arguments (the tools of other make targets), only those that are
# missing. Runs apt through sudo when not root.
set -euo pipefail

packages=(
    cmake g++ make dpkg-dev
    qt6-base-dev qt6-svg-dev libqt6svg6 libcups2-dev libpng-dev libx11-dev libbenchmark-dev
    fonts-liberation2
    cups-daemon cups-client cups-filters printer-driver-cups-pdf ghostscript
    poppler-utils librsvg2-bin xvfb xauth xdotool x11-utils openbox stress-ng inotify-tools
    openprinting-ppds hplip-data printer-driver-gutenprint
    dbus at-spi2-core python3 python3-pyatspi avahi-daemon cups-ipp-utils qt6-translations-l10n
    desktop-file-utils appstream lintian man-db time gdb
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "setup: installing needs root, and sudo is not installed: run as root" \
            "'apt-get install ${missing[*]}', or install sudo, then run make again" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Who holds the package manager's lock, as "apt-get (process 123 of root)"; nothing when
# nobody does. apt's locks are POSIX record locks, listed in /proc/locks by inode.
lock_holder() {
    local file inode pid
    for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock; do
        inode=$(stat -c %i "$file" 2>/dev/null) || continue
        pid=$(awk -v inode="$inode" 'split($6, id, ":") == 3 && id[3] == inode { print $5; exit }' \
            /proc/locks)
        if [ -n "$pid" ]; then
            echo "$(ps -o comm= -p "$pid") (process $pid of $(ps -o user= -p "$pid"))"
            return
        fi
    done
}

# Another apt run (the desktop's updater) may hold the lock: wait for it, up to 10 minutes.
holder=$(lock_holder)
[ -z "$holder" ] ||
    echo "setup: waiting for the package manager, which $holder is using, up to 10 minutes"
lock_wait=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock_wait[@]}" update -qq
# The scheduler must not start on its own: the tests run a private one.
"${sudo[@]}" apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
