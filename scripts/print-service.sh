#!/usr/bin/env bash
# A private CUPS scheduler for the tests and for `make run`.
#
#   print-service.sh start DIR [--empty] [--name NAME] [--out FOLDER]
#                              [--log-requests] [--keep-documents] [--auth PORT]
#                              [--first-job N]
#                                          start cupsd on DIR/cups.sock; without
#                                          --empty it gets one PDF printer, its
#                                          default (LanternfoldPDF, or NAME), whose
#                                          sheets land in DIR/out (or FOLDER); every
#                                          request in DIR/log/access_log, every job's
#                                          document kept in DIR/spool; with --auth
#                                          also on 127.0.0.1:PORT, where jobs need
#                                          a password (Basic, through PAM) and
#                                          encryption; its first job is number N
#                                          (default 1) where DIR has none of its own
#   print-service.sh stop DIR              stop it and remove its printer's settings
#   print-service.sh add-pdf DIR [NAME [PPD]]
#                                          add a PDF printer (default name LanternfoldPDF,
#                                          default PPD Debian's cups-pdf one)
#
# Clients reach it with CUPS_SERVER=DIR/cups.sock. It never talks to the
# machine's own scheduler and listens on no network port. Started by root, the
# PDF printer is Debian's cups-pdf and filters run as user lp, so DIR and every
# folder above it must be searchable by lp. Started by another user, the
# scheduler, its filters and its backends run as that user, and the PDF printer
# is pdf-backend.sh, which cups-pdf's printer description drives as it drives
# cups-pdf.
set -euo pipefail
# cupsd and lpadmin are in the administrator's folders, which a user's PATH may lack.
export PATH=$PATH:/usr/sbin:/sbin

cmd=${1:?usage: print-service.sh start|stop|add-pdf DIR}
dir=${2:?missing DIR}
shift 2
out=$dir/out

PDF_PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
PRINTER_NAME=LanternfoldPDF

# cups-pdf reads /etc/cups/cups-pdf-TAG.conf for a device URI cups-pdf:/TAG;
# the tag is made from the service's whole path so that two services never share
# a folder, nor one's stop removes the other's settings.
pdf_tag() { echo "lanternfold-$(realpath -m "$dir" | md5sum | cut -c1-12)"; }
pdf_conf() { echo "/etc/cups/cups-pdf-$(pdf_tag).conf"; }
as_root() { [ "$(id -u)" -eq 0 ]; }

# The programs of a scheduler that is not root's: the machine's filters and backends,
# and beside them the PDF printer of our own.
write_server_bin() {
    local bin=$dir/bin part backend
    mkdir -p "$bin/backend"
    for part in cgi-bin daemon driver filter monitor notifier; do
        ln -sfn "/usr/lib/cups/$part" "$bin/$part"
    done
    for backend in /usr/lib/cups/backend/*; do
        ln -sfn "$backend" "$bin/backend/$(basename "$backend")"
    done
    ln -sfn "$(cd "$(dirname "$0")" && pwd)/pdf-backend.sh" "$bin/backend/lanternfold-pdf"
}

write_config() {
    mkdir -p "$dir"/{ppd,spool/tmp,cache,state,log,out,ssl}
    chmod 755 "$dir" "$dir"/{ppd,cache,state,log,out,ssl}
    chmod 710 "$dir/spool"
    chmod 1777 "$dir/spool/tmp"
    chgrp lp "$dir/spool" 2>/dev/null || true
    local listen_tcp="" auth_policy="" auth_type=None
    if [ -n "$auth_port" ]; then
        listen_tcp="Listen 127.0.0.1:$auth_port"
        auth_type=Basic
        auth_policy="  <Limit Create-Job Print-Job Send-Document Release-Job Cancel-Job Hold-Job>
    AuthType Basic
    Require valid-user
    Encryption Required
    Order deny,allow
  </Limit>"
    fi
    cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
$listen_tcp
LogLevel warn
MaxLogSize 0
AccessLogLevel $access_level
PreserveJobFiles $keep_documents
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultAuthType $auth_type
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
$auth_policy
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/ssl
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
SystemGroup root lpadmin
CONF
    if ! as_root; then
        write_server_bin
        echo "ServerBin $dir/bin" >>"$dir/cups-files.conf"
    fi
    cp /usr/share/cups/mime/mime.types /usr/share/cups/mime/mime.convs "$dir/" 2>/dev/null || true
}

# True while process $1 runs: an ended one that its parent has not yet reaped (a
# zombie) has ended.
running() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
    [ -n "$state" ] && [ "$state" != Z ]
}

wait_for_socket() {
    for _ in $(seq 1 100); do
        if CUPS_SERVER="$dir/cups.sock" lpstat -d >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    echo "print-service: cupsd did not come up; see $dir/log/error_log" >&2
    return 1
}

add_pdf() {
    local name=${1:-$PRINTER_NAME}
    local ppd=${2:-$PDF_PPD}
    local scheme=cups-pdf
    if as_root; then
        # Its log in the service's own folder, not the machine's /var/log/cups.
        printf 'Out %s\nLabel 2\nAnonDirName %s\nUserUMask 0022\nLog %s\n' "$out" "$out" "$dir/log" \
            >"$(pdf_conf)"
    else
        scheme=lanternfold-pdf
        echo "$out" >"$dir/pdf-out"
    fi
    # lpadmin warns that printer drivers are deprecated: shown only when it fails. Just
    # after a restart over a crashed scheduler's state, lpadmin is at times refused with
    # "Bad file descriptor" for a moment although lpstat is answered.
    local said
    for _ in $(seq 1 20); do
        said=$(CUPS_SERVER="$dir/cups.sock" lpadmin -p "$name" -v "$scheme:/$(pdf_tag)" -P "$ppd" -E 2>&1) &&
            return 0
        sleep 0.1
    done
    echo "print-service: lpadmin -p $name failed: $said" >&2
    return 1
}

case $cmd in
start)
    command -v cupsd >/dev/null || { echo "print-service: cupsd is not installed" >&2; exit 1; }
    empty=false
    name=$PRINTER_NAME
    access_level=actions
    keep_documents=No
    auth_port=""
    first_job=""
    while [ $# -gt 0 ]; do
        case $1 in
        --empty) empty=true ;;
        --name) name=$2; shift ;;
        --out) out=$2; shift ;;
        --log-requests) access_level=all ;;
        --keep-documents) keep_documents=Yes ;;
        --auth) auth_port=$2; shift ;;
        --first-job) first_job=$2; shift ;;
        *) echo "print-service: unknown option $1" >&2; exit 2 ;;
        esac
        shift
    done
    write_config
    if [[ $first_job =~ ^[1-9][0-9]*$ ]] && [ ! -f "$dir/cache/job.cache" ]; then
        printf 'NextJobId %s\n' "$first_job" >"$dir/cache/job.cache"
    fi
    # Foreground mode under setsid: we own the pid, and the scheduler leaves
    # the caller's process group so that a test runner's signals do not reach it.
    setsid cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/stdout" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    wait_for_socket
    if ! $empty; then
        mkdir -p "$out"
        # cups-pdf writes as the job's user, who is not root where the service asks who prints.
        [ -z "$auth_port" ] || chmod 1777 "$out"
        add_pdf "$name"
        CUPS_SERVER="$dir/cups.sock" lpadmin -d "$name"
    fi
    ;;
add-pdf)
    add_pdf "${1:-}" "${2:-}"
    ;;
stop)
    # Only the scheduler of this folder: a pid file is anybody's text, the process that
    # it names is stopped only where its command line is that scheduler's.
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        if [[ $pid =~ ^[0-9]+$ ]] &&
            tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "-c $dir/cupsd.conf"; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 1 500); do running "$pid" || break; sleep 0.01; done
            kill -9 "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/cupsd.pid"
    fi
    ! as_root || rm -f "$(pdf_conf)"
    ;;
*)
    echo "usage: print-service.sh start|stop|add-pdf DIR" >&2
    exit 2
    ;;
esac
