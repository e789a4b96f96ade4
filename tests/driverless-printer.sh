#!/usr/bin/env bash
# A driverless (IPP Everywhere) printer on this machine that DNS-SD announces, with no
# print queue made for it, for the tests:
#   driverless-printer.sh start DIR NAME    a D-Bus system bus of its own (DIR/bus.sock),
#                                           avahi-daemon on it, and ippeveprinter NAME
#                                           announced through it, keeping every document
#                                           it gets in DIR/received; beside it NAMEBorderless,
#                                           whose default paper has no margins, in
#                                           DIR/borderless (name, port, received)
#   driverless-printer.sh start DIR NAME hostile
#                                           beside them, printers that answer badly
#                                           (hostile-ipp-printer.py), each KIND announced
#                                           as NAMEKIND: DIR/hostile/KIND holds the name;
#                                           where the account lanternfold-auth exists,
#                                           NAMEPassword, which asks for its password
#                                           (DIR/password: name, port, received)
#   driverless-printer.sh stop DIR
# Clients find it with DBUS_SYSTEM_BUS_ADDRESS=unix:path=DIR/bus.sock. avahi-daemon
# runs in a mount namespace of its own, with its own /run/avahi-daemon, so that the
# machine's avahi-daemon (or another suite's) is never touched; it announces on the
# loopback interface only. Where it cannot start, DIR/unavailable says why.
set -uo pipefail
cmd=${1:?usage: driverless-printer.sh start|stop DIR [NAME]}
dir=${2:?missing DIR}
here="$(cd "$(dirname "$0")" && pwd)"

stop() {
    for pidfile in "$dir"/ippeveprinter.pid "$dir"/borderless/ippeveprinter.pid \
        "$dir"/hostile/*.pid "$dir"/password/ippeveprinter.pid "$dir"/avahi.pid "$dir"/bus.pid; do
        [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
        rm -f "$pidfile"
    done
}

unavailable() {
    echo "$1" >"$dir/unavailable"
    stop
    exit 0
}

. "$(dirname "$0")/free-port.sh"

# Starts the command given as avahi-daemon's; true once it serves.
start_avahi() {
    "$@" >"$dir/avahi.log" 2>&1 &
    echo $! >"$dir/avahi.pid"
    for _ in $(seq 1 100); do
        grep -q "Server startup complete" "$dir/avahi.log" && return 0
        kill -0 "$(cat "$dir/avahi.pid")" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

start() {
    local name=${1:?missing NAME}
    rm -rf "$dir" && mkdir -p "$dir/received" "$dir/avahi-run" "$dir/services"
    for program in dbus-daemon avahi-daemon ippeveprinter ippfind unshare; do
        command -v "$program" >/dev/null || unavailable "$program is not installed"
    done
    # avahi-daemon in a user namespace of its own says it is root, which the bus cannot
    # take from a user who is not: it comes in without a name. The bus is the test's own.
    local anonymous=""
    [ "$(id -u)" -eq 0 ] || anonymous="  <auth>ANONYMOUS</auth>
  <allow_anonymous/>"
    cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus.sock</listen>
  <auth>EXTERNAL</auth>
$anonymous
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
    cat >"$dir/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[publish]
publish-hinfo=no
publish-workstation=no
CONF
    dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid >"$dir/bus.pid" 2>"$dir/bus.log" ||
        unavailable "the private D-Bus bus did not start: $(cat "$dir/bus.log")"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus.sock"
    # A user who is not root gets the mount namespace inside a user namespace of its own,
    # in which avahi-daemon is root, and the user avahi, whose folder it must own, is too.
    # Where the machine's /run has no folder for avahi, and only root may make one there,
    # the namespace gets a /run of its own.
    local unshare=(unshare -m) accounts=""
    if [ "$(id -u)" -ne 0 ]; then
        unshare=(unshare -Urm)
        accounts=$dir/accounts
        mkdir -p "$accounts"
        printf 'root:x:0:0::/:/bin/sh\navahi:x:0:0::/nonexistent:/usr/sbin/nologin\n' >"$accounts/passwd"
        printf 'root:x:0:\navahi:x:0:\n' >"$accounts/group"
    fi
    start_avahi "${unshare[@]}" sh -c '{ [ -z "$4" ] ||
            { mount --bind "$4/passwd" /etc/passwd && mount --bind "$4/group" /etc/group; }; } &&
        { mount --bind "$1" /run/avahi-daemon 2>/dev/null ||
            { { mkdir -p /run/avahi-daemon 2>/dev/null ||
                { mount -t tmpfs lanternfold-run /run && mkdir /run/avahi-daemon; }; } &&
                mount --bind "$1" /run/avahi-daemon; }; } &&
        mount --bind "$3" /etc/avahi/services 2>/dev/null || rmdir "$3"
        exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$2"' \
        avahi "$dir/avahi-run" "$dir/avahi.conf" "$dir/services" "$accounts" ||
        # Where no mount namespace can be made (a container without the right), the
        # machine's own /run/avahi-daemon serves while no other avahi-daemon runs.
        { ! avahi-daemon --check 2>/dev/null &&
            start_avahi avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$dir/avahi.conf"; } ||
        unavailable "avahi-daemon did not start: $(tail -1 "$dir/avahi.log")"
    # Every printer starts at once and one browse waits for them all: avahi probes each
    # new name for a moment, and one browse of ippfind lasts seconds.
    launch_printer "$name" "$here/driverless-printer.attrs" "$dir"
    launch_printer "${name}Borderless" "$here/driverless-borderless.attrs" "$dir/borderless"
    local extras=()
    if [ "${2:-}" = hostile ]; then
        launch_hostile "$name"
        # None are announced where avahi has no folder of services of its own.
        [ -f "$dir/hostile/unavailable" ] || extras=("${hostile_kinds[@]/#/$name}")
        [ ! -f "$dir/password/name" ] || extras+=("${name}Password")
    fi
    wait_listening "$dir" "$dir/borderless" "$dir/password"
    wait_announced "$name" "${name}Borderless" "${extras[@]}" && return 0
    wait_announced "$name" "${name}Borderless" ||
        unavailable "DNS-SD did not announce $name and ${name}Borderless"
    echo "avahi-daemon did not announce them" >"$dir/hostile/unavailable"
}

hostile_kinds=(trickle huge cutoff silent garbage gone)

# The printers of hostile-ipp-printer.py, announced through avahi's own folder of
# services, which only the mount namespace gives us; none where there is none.
launch_hostile() {
    local name=$1 kind port
    mkdir -p "$dir/hostile"
    if [ ! -d "$dir/services" ]; then
        echo "avahi-daemon runs without a mount namespace of its own" >"$dir/hostile/unavailable"
        return 0
    fi
    for kind in "${hostile_kinds[@]}"; do
        port=$(free_port 41000 "$dir/hostile/$kind")
        # gone: announced, but nothing listens
        if [ "$kind" != gone ]; then
            setsid python3 "$here/hostile-ipp-printer.py" "$kind" "$port" </dev/null \
                >"$dir/hostile/$kind.log" 2>&1 &
            echo $! >"$dir/hostile/$kind.pid"
        fi
        cat >"$dir/services/$kind.service" <<SERVICE
<?xml version="1.0" standalone='no'?>
<!DOCTYPE service-group SYSTEM "avahi-service.dtd">
<service-group>
  <name>$name$kind</name>
  <service>
    <type>_ipp._tcp</type>
    <port>$port</port>
    <txt-record>rp=ipp/print</txt-record>
    <txt-record>ty=Hostile $kind</txt-record>
    <txt-record>pdl=application/pdf,image/pwg-raster</txt-record>
  </service>
</service-group>
SERVICE
        echo "$name$kind" >"$dir/hostile/$kind"
    done
    # A printer that asks for a password, of the account that the scheduler asking for one
    # made (see print-service-fixture.sh), checked by the machine's own PAM rules.
    # PAM checks another user's password only for root: a user's own suite beside root's,
    # which made the account, gets no such printer.
    if [ "$(id -u)" -ne 0 ]; then
        echo "it needs root, to check another user's password through PAM" >"$dir/password-unavailable"
    elif id lanternfold-auth >/dev/null 2>&1; then
        launch_printer "${name}Password" "$here/driverless-printer.attrs" "$dir/password" \
            -A --pam-service cups
    else
        echo "the account it checks (lanternfold-auth) is not there" >"$dir/password-unavailable"
    fi
}

# True once DNS-SD answers for every NAME given: one browse for all of them.
wait_announced() {
    local name announced missing
    for _ in $(seq 1 20); do
        announced=$(ippfind -T 1 _ipp._tcp -x echo '{service_name}' \; 2>/dev/null)
        missing=0
        for name in "$@"; do
            grep -qx "$name" <<<"$announced" || missing=1
        done
        [ $missing = 0 ] && return 0
    done
    return 1
}

# ippeveprinter NAME with the attributes of file ATTRS, its files in folder OUT, and any
# options after those; OUT/name and OUT/port say where it listens.
launch_printer() {
    local name=$1 attributes=$2 out=$3 port
    shift 3
    mkdir -p "$out/received"
    port=$(free_port 40000 "$out")
    # A command for each job: without one, ippeveprinter holds every job "printing" for
    # a random 5 to 15 seconds.
    setsid ippeveprinter -p "$port" -n localhost -k -c /bin/true -d "$out/received" -a "$attributes" "$@" \
        "$name" </dev/null >"$out/ippeveprinter.log" 2>&1 &
    echo $! >"$out/ippeveprinter.pid"
    echo "$port" >"$out/port"
    echo "$name" >"$out/name"
}

# True once every printer launched in the folders OUT... takes connections.
wait_listening() {
    local out
    for out in "$@"; do
        [ -f "$out/port" ] || continue
        for _ in $(seq 1 100); do
            (echo >"/dev/tcp/127.0.0.1/$(cat "$out/port")") 2>/dev/null && continue 2
            kill -0 "$(cat "$out/ippeveprinter.pid")" 2>/dev/null ||
                unavailable "ippeveprinter did not start: $(tail -1 "$out/ippeveprinter.log")"
            sleep 0.1
        done
        unavailable "ippeveprinter did not answer on port $(cat "$out/port")"
    done
}

case $cmd in
start) shift 2; start "$@" ;;
stop) stop ;;
esac
exit 0
