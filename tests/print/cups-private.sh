#!/usr/bin/env bash
# A private CUPS print server for the printing tests: its own configuration,
# spool and state under DIR, reached only through the Unix socket DIR/cups.sock
# (it listens on no network port). It has one queue, "Tallyform-PDF", the
# default destination, with the generic PDF driver (A4 paper) and a backend
# of its own that keeps every job's PDF with the job's title and text. The machine's own CUPS (if any) is neither
# needed nor touched.
#
#   cups-private.sh start DIR [--empty|--refusing]
#                                         start the server (--empty: with no
#                                         queue; --refusing: its queue refuses
#                                         every job)
#   cups-private.sh stop DIR              stop the server this script started
#   cups-private.sh env DIR               print CUPS_SERVER=... for the server
#
# Each finished job N leaves, in DIR/jobs:
#   job-N.pdf    the PDF the queue made
#   job-N.title  the job's title as the print system received it
#   job-N.txt    the PDF's text laid out in columns (pdftotext -fixed 6, the
#                pitch of a 10-point fixed-pitch font; form feeds end pages)
#   job-N.bbox   the PDF's words with their boxes in points (pdftotext -bbox)
#   job-N.done   written last: the other files are complete
# Programs under Wine cannot wait for a Unix process, so the queue does this
# work itself and a test only waits for the .done file.
set -euo pipefail

usage() { echo "usage: $0 start|stop|env DIR [--empty|--refusing]" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
socket="$dir/cups.sock"
pidfile="$dir/cupsd.pid"
queue=Tallyform-PDF
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

# A Unix socket path has room for 107 bytes.
if [ ${#socket} -gt 100 ]; then
    echo "cups-private: socket path too long: $socket" >&2
    exit 1
fi

running_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(cat "$pidfile")
    # Only the cupsd that reads this directory's configuration counts.
    if [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] &&
        tr '\0' ' ' < "/proc/$pid/cmdline" | grep -qF -- "$dir/cupsd.conf"; then
        echo "$pid"
        return 0
    fi
    return 1
}

stop_server() {
    local pid
    if pid=$(running_pid); then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do
            [ -d "/proc/$pid" ] || break
            sleep 0.05
        done
        if [ -d "/proc/$pid" ]; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -f "$pidfile" "$socket"
}

write_config() {
    mkdir -p "$dir/etc/ppd" "$dir/etc/ssl" "$dir/spool/tmp" "$dir/cache" "$dir/state" \
        "$dir/log" "$dir/jobs" "$dir/serverbin/backend"
    chmod 0755 "$dir" "$dir/serverbin" "$dir/serverbin/backend" "$dir/jobs"
    chmod 1777 "$dir/spool/tmp"
    # The system's filters and helpers, and the queue's own backend.
    for part in cgi-bin daemon driver filter monitor notifier; do
        ln -sfn "/usr/lib/cups/$part" "$dir/serverbin/$part"
    done
    cat > "$dir/serverbin/backend/tallyform-pdf" <<'BACKEND'
#!/bin/sh
# Backend of the private test queue: device URI tallyform-pdf:/FOLDER.
# Arguments: job-id user title copies options [file].
if [ $# -eq 0 ]; then
    echo 'direct tallyform-pdf "Unknown" "PDF files for the tests"'
    exit 0
fi
umask 022
folder=${DEVICE_URI#tallyform-pdf:}
job="$folder/job-$1"
if [ -n "$6" ]; then
    cat "$6" > "$job.pdf.part" || exit 1
else
    cat > "$job.pdf.part" || exit 1
fi
mv "$job.pdf.part" "$job.pdf"
printf '%s' "$3" > "$job.title"
pdftotext -fixed 6 -enc Latin1 "$job.pdf" "$job.txt" 2>/dev/null || : > "$job.txt"
pdftotext -bbox -enc Latin1 "$job.pdf" "$job.bbox" 2>/dev/null || : > "$job.bbox"
: > "$job.done"
exit 0
BACKEND
    # Owner-only permissions: the scheduler runs this backend as root, which
    # may write into the jobs folder wherever it lies.
    chmod 0700 "$dir/serverbin/backend/tallyform-pdf"

    cat > "$dir/cupsd.conf" <<CONF
LogLevel warn
MaxLogSize 0
Listen $socket
Browsing Off
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
JobRetryLimit 0
PreserveJobHistory Off
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/serverbin
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/etc/ssl
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
CreateSelfSignedCerts no
CONF
}

case "$action" in
start)
    for need in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/pdftotext "$ppd"; do
        [ -e "$need" ] || { echo "cups-private: $need is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    done
    stop_server
    rm -rf "$dir/jobs" "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log"
    write_config
    # setsid: the server keeps running after this script and the test that
    # ran it have ended; its output goes to a file, not to the caller's pipe.
    setsid /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! > "$pidfile"
    export CUPS_SERVER="$socket"
    ready=0
    for _ in $(seq 1 200); do
        if [ -S "$socket" ] && lpstat -r >/dev/null 2>&1; then
            ready=1
            break
        fi
        running_pid >/dev/null || break
        sleep 0.05
    done
    if [ "$ready" -ne 1 ]; then
        echo "cups-private: the server did not start; see $dir/log" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null >&2 || true
        stop_server
        exit 1
    fi
    if [ "${3:-}" != "--empty" ]; then
        lpadmin -p "$queue" -E -v "tallyform-pdf:$dir/jobs" -P "$ppd" \
            -o PageSize=A4 2>"$dir/log/lpadmin.out" || {
            cat "$dir/log/lpadmin.out" >&2; stop_server; exit 1; }
        lpadmin -d "$queue"
        if [ "${3:-}" = "--refusing" ]; then
            cupsreject -r "refused for a test" "$queue"
        fi
    fi
    echo "CUPS_SERVER=$socket"
    ;;
stop)
    stop_server
    ;;
env)
    echo "CUPS_SERVER=$socket"
    ;;
*)
    usage
    ;;
esac
