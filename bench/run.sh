#!/usr/bin/env bash
# Lanternfold beside its floors, measured in one run: rounds of A B, B A, A B ... in a
# real X server against a private print service, then the medians and their ratios as
# one Markdown table on stdout.
#   bench/run.sh BUILD_DIR [ROUNDS]        (BUILD_DIR: a release build; ROUNDS: 15, and
#                                          fewer only to try the script)
# Needs Xvfb, xev, xdotool, inotifywait, stress-ng and pdftoppm.
set -euo pipefail
export LC_ALL=C
build=$(cd "${1:?usage: bench/run.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/xvfb-session.sh"

ours=$build/lanternfold
floor_window=$build/bench/floor_window
floor_print=$build/bench/floor_print
floor_pdf=$build/bench/floor_pdf
sheet=$build/lanternfold-sheet
for program in "$ours" "$floor_window" "$floor_print" "$floor_pdf" \
    "$build/bench/probe_click_delay" "$build/bench/bench_draw" "$sheet"; do
    [ -x "$program" ] || { echo "bench: $program is not built" >&2; exit 1; }
done

# The first two of the processors that this run was given (taskset's list: "0-7",
# "2,3,6"): the measured programs and the load beside them keep to those.
cpu_pair() {
    local part parts
    IFS=, read -ra parts <<<"$(taskset -pc $$ | sed 's/.*: //')"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
    done | head -2 | paste -sd,
}
cpus=$(cpu_pair)

# The filters run as user lp: the service's folder must be reachable by it.
work=$(mktemp -d /tmp/lanternfold-bench.XXXXXX)
chmod 755 "$work"
service=$work/service
export HOME=$work/home
# Qt makes /tmp/runtime-USER where no runtime folder is set.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$work/samples"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
cleanup() {
    [ -n "${XEV_PID:-}" ] && kill "$XEV_PID" 2>/dev/null
    [ -n "${STRESS_PID:-}" ] && kill "$STRESS_PID" 2>/dev/null
    watch_stop
    session_stop
    "$root/scripts/print-service.sh" stop "$service" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/print-service.sh" start "$service" --log-requests --keep-documents
export CUPS_SERVER=$service/cups.sock
unset QT_QPA_PLATFORM
out=$service/out
access_log=$service/log/access_log
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

xvfb_start
# One X client that reports each top-level window as the server maps it; it listens
# once it reports a change of the root window's properties that the script makes.
coproc XEV { exec stdbuf -oL xev -root -event substructure -event property; }
xev_listens() {
    local line
    for _ in $(seq 1 50); do
        xprop -root -f _LANTERNFOLD_BENCH 8s -set _LANTERNFOLD_BENCH ready
        while read -r -t 0.1 line <&"${XEV[0]}"; do
            [[ $line == PropertyNotify* ]] && return 0
        done
    done
    echo "bench: xev reports nothing" >&2
    return 1
}
xev_listens

now_us() { echo "${EPOCHREALTIME/./}"; }
sample() { echo "$2" >>"$work/samples/$1"; }
requests() { [ -f "$access_log" ] && wc -l <"$access_log" || echo 0; }
pdfs() { find "$out" -name '*.pdf' 2>/dev/null | wc -l; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo gone; }

# Waits until the print service's request log, and the processor time of process $1
# where given, have held still for 200 ms (polled every 50 ms; at most 5 s).
settle() {
    local still=0 was="" now
    for _ in $(seq 1 100); do
        now="$(requests) ${1:+$(cpu_ticks "$1")}"
        if [ "$now" = "$was" ]; then
            still=$((still + 1))
            [ "$still" -ge 4 ] && return 0
        else
            still=0
            was=$now
        fi
        sleep 0.05
    done
    echo "bench: still busy after 5 s" >&2
}

# Starts a program and waits for the server to map its window: STARTED (µs since the
# epoch), MAPPED_MS, PID and WINDOW are set.
start_mapped() {
    while read -r -t 0.01 _ <&"${XEV[0]}"; do :; done
    STARTED=$(now_us)
    "$@" >/dev/null 2>&1 &
    PID=$!
    local line
    while read -r -t 30 line <&"${XEV[0]}"; do
        [[ $line == MapNotify* ]] && break
    done
    MAPPED_MS=$((($(now_us) - STARTED) / 1000))
    read -r -t 5 line <&"${XEV[0]}"
    WINDOW=$(sed -E 's/.*window (0x[0-9a-f]+).*/\1/' <<<"$line")
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    WINDOW_X=$X
    WINDOW_Y=$Y
}

stop_program() {
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
}

# Start-up: the map, the requests until idle, the peak memory while idle.
startup_round() {
    local name=$1 before
    shift
    before=$(requests)
    start_mapped "$@"
    settle "$PID"
    sample "$name.map_ms" "$MAPPED_MS"
    sample "$name.peak_kb" "$(awk '/^VmHWM/ {print $2}' "/proc/$PID/status")"
    # The program's own code resident (its executable mapping): with its start-up
    # functions laid out together, a few blocks of it.
    sample "$name.code_kb" "$(awk -v program="$(readlink -f "$1")" \
        '/^[0-9a-f]+-/ { code = $2 ~ /x/ && $6 == program } code && /^Rss:/ { print $2 }' \
        "/proc/$PID/smaps")"
    sample "$name.startup_requests" $(($(requests) - before))
    stop_program
}

# Waits on a folder without polling: watch_begin FOLDER EVENT... before the act, then
# watch_end PATTERN returns once one of those events happens there to a file whose name
# matches PATTERN. A log appears whole (moved or linked into place: moved_to, create),
# a PDF is whole once it is closed (close_write).
watch_begin() {
    local folder=$1 events=()
    shift
    for event in "$@"; do events+=(-e "$event"); done
    rm -f "$work/watch"
    mkfifo "$work/watch"
    inotifywait -m "${events[@]}" --format '%f' "$folder" >"$work/watch" 2>&1 &
    WATCH_PID=$!
    exec {WATCH_FD}<"$work/watch"
    local line
    while read -r -t 10 line <&"$WATCH_FD"; do
        [ "$line" = "Watches established." ] && return 0
    done
    echo "bench: inotifywait did not watch $folder" >&2
    return 1
}
watch_end() {
    local line
    while read -r -t 30 line <&"$WATCH_FD"; do
        # shellcheck disable=SC2053
        [[ $line == $1 ]] && { watch_stop; return 0; }
    done
    watch_stop
    echo "bench: timed out waiting for $1" >&2
    return 1
}
watch_stop() {
    [ -n "${WATCH_PID:-}" ] || return 0
    kill "$WATCH_PID" 2>/dev/null
    wait "$WATCH_PID" 2>/dev/null || true
    exec {WATCH_FD}<&-
    WATCH_PID=
}

# One job: a click on Print (16, 312, 129 x 17 in both windows), then the log and
# the PDF out of the print service.
job_round() {
    local name=$1 position=$2 log=$3 before_requests before_pdfs clicked
    shift 3
    rm -f "$log"
    before_pdfs=$(pdfs)
    start_mapped "$@"
    settle "$PID"
    if [ "$position" -ne 48 ]; then
        # Down on both sizes' arrows (129, 192 and 129, 216; 16 x 21) to the position.
        local presses=$((48 - position))
        xdotool mousemove $((WINDOW_X + 137)) $((WINDOW_Y + 208)) click --repeat $presses --delay 5 1
        xdotool mousemove $((WINDOW_X + 137)) $((WINDOW_Y + 232)) click --repeat $presses --delay 5 1
        settle "$PID"
    fi
    before_requests=$(requests)
    watch_begin "$(dirname "$log")" moved_to create
    clicked=$(now_us)
    xdotool mousemove $((WINDOW_X + 80)) $((WINDOW_Y + 320)) click 1
    watch_end "$(basename "$log")"
    sample "$name.log_ms" $((($(now_us) - clicked) / 1000))
    [ "$position" -ne 8 ] || grep -q "W =150 L =150" "$log" ||
        { echo "bench: the densest sheet was not printed: $(cat "$log")" >&2; return 1; }
    # The page was handed over before the log was written: the PDF may be out already.
    if [ "$(pdfs)" -le "$before_pdfs" ]; then
        watch_begin "$out" close_write
        [ "$(pdfs)" -gt "$before_pdfs" ] && watch_stop || watch_end '*.pdf'
    fi
    sample "$name.pdf_ms" $((($(now_us) - clicked) / 1000))
    settle
    sample "$name.job_requests" $(($(requests) - before_requests))
    local document
    # awk reads the whole list: head, leaving early, would end ls with SIGPIPE once the
    # spool's names outgrow one write, and pipefail the script with it.
    document=$(ls -t "$service"/spool/d*-001 | awk 'NR == 1')
    sample "$name.document_bytes" "$(stat -c %s "$document")"
    stop_program
}

# The sheet command printing the default sheet, against lp handing the same queue a
# one-page A4 PDF, both on the same two processors: until each command ends, and the
# requests that each made.
sheet_round() {
    local name=$1 before started
    shift
    before=$(requests)
    started=$(now_us)
    taskset -c "$cpus" "$@" >/dev/null 2>&1 || { echo "bench: $* failed" >&2; return 1; }
    sample "$name.ms" $((($(now_us) - started) / 1000))
    settle
    sample "$name.requests" $(($(requests) - before))
}

# A PDF file of the default sheet, by the sheet command and by a plain QPdfWriter
# program, on the same two processors.
pdf_round() {
    local name=$1 started
    shift
    started=$(now_us)
    QT_QPA_PLATFORM=offscreen taskset -c "$cpus" "$@" >/dev/null 2>&1 ||
        { echo "bench: $* failed" >&2; return 1; }
    sample "$name.us" $(($(now_us) - started))
}

# The libraries a command loads, and that a run of it opens, however they are reached.
libraries() {
    LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld QT_QPA_PLATFORM=offscreen "$@" >/dev/null 2>&1
    grep -ho 'file=[^ ]*' "$work"/ld.* | sort -u | wc -l
    rm -f "$work"/ld.*
}

ours_log=$HOME/_~PrtCookies.Txt
floor_log=$HOME/floor.log
"$sheet" -o "$work/one-page.pdf" --paper a4 >/dev/null
# Each round puts the other one first.
for round in $(seq 1 "$rounds"); do
    echo "bench: round $round of $rounds" >&2
    pairs=("startup_round ours $ours" "startup_round floor $floor_window"
        "job_round ours_densest 8 $ours_log $ours" "job_round floor_job 48 $floor_log $floor_print"
        "job_round ours_default 48 $ours_log $ours" "job_round floor_job 48 $floor_log $floor_print"
        "sheet_round sheet $sheet" "sheet_round lp lp -d LanternfoldPDF $work/one-page.pdf"
        "pdf_round sheet_pdf $sheet -o $work/sheet.pdf --paper a4"
        "pdf_round floor_pdf $floor_pdf $work/floor.pdf")
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do
        if ((round % 2)); then
            ${pairs[i]}
            ${pairs[i + 1]}
        else
            ${pairs[i + 1]}
            ${pairs[i]}
        fi
    done
done

# The longest wait of a click during a job, on a quiet machine and beside two workers
# that keep both cores busy.
for round in $(seq 1 "$rounds"); do
    sample click_densest_ms "$(QT_QPA_PLATFORM=offscreen "$build/bench/probe_click_delay" 8)"
    sample click_default_ms "$(QT_QPA_PLATFORM=offscreen "$build/bench/probe_click_delay" 48)"
done
stress-ng --cpu 2 --taskset "$cpus" --quiet &
STRESS_PID=$!
for round in $(seq 1 "$rounds"); do
    sample click_loaded_ms "$(QT_QPA_PLATFORM=offscreen "$build/bench/probe_click_delay" 8)"
done
load_loaded=$(cut -d' ' -f1-3 /proc/loadavg)
kill "$STRESS_PID"
wait "$STRESS_PID" 2>/dev/null || true
STRESS_PID=
# The densest sheet as SVG, and as the PDF file of the same command.
"$sheet" -o "$work/densest.svg" --paper a4 -w 0.5 -l 0.5 >/dev/null
"$sheet" -o "$work/densest.pdf" --paper a4 -w 0.5 -l 0.5 >/dev/null
# The sheet command's PNG of A3: seconds and peak resident KiB, three rounds each.
for dpi in 300 1200 2400; do
    for _ in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/png.time" "$build/lanternfold-sheet" \
            -o "$work/sheet.png" --paper a3 --dpi "$dpi" >/dev/null 2>&1
        read -r seconds peak <"$work/png.time"
        sample "png_$dpi.s" "$seconds"
        sample "png_$dpi.peak_kb" "$peak"
    done
done
# The A3 sheet as PNG by the sheet command and by Poppler's pdftoppm from the command's
# PDF of it, taking turns: processor seconds, three rounds each.
"$sheet" -o "$work/a3.pdf" --paper a3 >/dev/null
png_round() {
    local name=$1
    shift
    /usr/bin/time -f '%U %S' -o "$work/png.time" taskset -c "$cpus" "$@" >/dev/null 2>&1
    sample "$name.cpu_s" "$(awk '{ print $1 + $2 }' "$work/png.time")"
}
for dpi in 600 1200; do
    for round in 1 2 3; do
        ours_png="png_round ours_png_$dpi $sheet -o $work/sheet.png --paper a3 --dpi $dpi"
        poppler_png="png_round poppler_png_$dpi pdftoppm -png -r $dpi -singlefile $work/a3.pdf $work/poppler"
        if ((round % 2)); then $ours_png; $poppler_png; else $poppler_png; $ours_png; fi
    done
done
draw=$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_draw" --benchmark_filter=PdfSheet \
    --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/PdfSheet_median/ { for (i = 1; i <= NF; ++i) if ($i ~ /^cells\/s=/) print $i }')
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
libraries_sheet=$(libraries "$sheet")
libraries_lp=$(libraries lp -d LanternfoldPDF "$work/one-page.pdf")
libraries_pdf=$(libraries "$sheet" -o "$work/sheet.pdf" --paper a4)
libraries_floor_pdf=$(libraries "$floor_pdf" "$work/floor.pdf")

median() { sort -n "$work/samples/$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
worst() { sort -n "$work/samples/$1" | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf '| %s | %s | %s | %s | %s |\n' "$@"; }

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $rounds rounds interleaved, medians; load average $load_before before, $load_after after."
echo
row figure Lanternfold floor ratio goal
row --- --- --- --- ---
m=$(median ours.map_ms) f=$(median floor.map_ms)
row "start → window mapped" "$m ms" "$f ms" "$(ratio "$m" "$f")" "≤ 1.10"
m=$(median ours.peak_kb) f=$(median floor.peak_kb)
row "peak memory, window idle" "$m KiB" "$f KiB" \
    "$(awk -v a="$m" -v b="$f" 'BEGIN { printf "%.3f", a / b }')" "≤ 1.05"
row "the program's own code resident, window idle" "$(median ours.code_kb) KiB" — — —
f=$(median floor_job.log_ms)
m=$(median ours_densest.log_ms)
row "Print → log, densest sheet (368 cells)" "$m ms" "$f ms" "$(ratio "$m" "$f")" "≤ 1.10"
m=$(median ours_default.log_ms)
row "Print → log, default sheet" "$m ms" "$f ms" "$(ratio "$m" "$f")" "≤ 1.10"
m=$(median ours_densest.pdf_ms) f=$(median floor_job.pdf_ms)
row "Print → PDF out of the print service, densest" "$m ms" "$f ms" "$(ratio "$m" "$f")" "≤ 1.10"
m=$(median ours_densest.document_bytes) f=$(median floor_job.document_bytes)
row "document bytes, densest" "$m B" "$f B (empty page)" "—" "≤ 16,384 B"
draw=${draw#cells/s=}
row "PDF sheet drawing (bench_draw)" "${draw%/s} cells/s" "—" "—" "≥ 200k cells/s"
row "worst wait of a click during a job, densest / default" \
    "$(worst click_densest_ms) / $(worst click_default_ms) ms" "—" "—" "≤ 20 ms"
row "the same, densest, beside stress-ng --cpu 2 (load $load_loaded)" \
    "$(worst click_loaded_ms) ms" "—" "—" "≤ 20 ms"
m=$(median sheet.ms) f=$(median lp.ms)
row "lanternfold-sheet printing the default sheet / lp of a one-page A4 PDF" "$m ms" "$f ms" \
    "$(ratio "$m" "$f")" "≤ 1.25"
m=$(median sheet.requests) f=$(median lp.requests)
row "requests to the print service, lanternfold-sheet / lp" "$m" "$f" "—" "≤ 5"
row "libraries loaded, lanternfold-sheet printing / lp" "$libraries_sheet" "$libraries_lp" \
    "$(ratio "$libraries_sheet" "$libraries_lp")" "—"
m=$(median sheet_pdf.us) f=$(median floor_pdf.us)
row "lanternfold-sheet -o sheet.pdf / a QCoreApplication QPdfWriter program of the same cells" \
    "$(ratio "$m" 1000) ms" "$(ratio "$f" 1000) ms" "$(ratio "$m" "$f")" "≤ 1.00"
row "libraries loaded, lanternfold-sheet -o sheet.pdf / the QPdfWriter program" \
    "$libraries_pdf" "$libraries_floor_pdf" "$(ratio "$libraries_pdf" "$libraries_floor_pdf")" "—"
row "SVG bytes, densest (its PDF file)" "$(stat -c %s "$work/densest.svg") B" \
    "$(stat -c %s "$work/densest.pdf") B (PDF)" "—" "≤ 16,384 B"
for dpi in 300 1200 2400; do
    m=$(median "png_$dpi.peak_kb")
    row "PNG of A3 at $dpi dpi (lanternfold-sheet): time, peak memory" \
        "$(median "png_$dpi.s") s, $((m / 1024)) MiB" "—" "—" "≤ 64 MiB"
done
for dpi in 600 1200; do
    m=$(median "ours_png_$dpi.cpu_s") f=$(median "poppler_png_$dpi.cpu_s")
    row "PNG of A3 at $dpi dpi, processor time: lanternfold-sheet / pdftoppm of its PDF" \
        "$m s" "$f s" "$(ratio "$m" "$f")" "—"
done
m=$(median ours.startup_requests) f=$(median floor.startup_requests)
row "requests to the print service, start-up" "$m" "$f" "—" "≤ floor"
m=$(median ours_densest.job_requests) f=$(median floor_job.job_requests)
row "requests to the print service, one job" "$m" "$f" "—" "≤ floor"
