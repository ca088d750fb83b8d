#!/usr/bin/env bash
# Times the window on a virtual display (Xvfb): start-up, from the start of the process to the
# window shown and painted, and Convert on a generated export of 50,000 activity lines (the
# largest file PayPal exports at once), from the click to the editor launch. Targets: under
# 300 ms each. Then the statement preview, from the click on Load CSV file to the full preview,
# on that export and on one of 1,000,000 lines (LARGE_ROWS), in UTF-8 and in UTF-16 (which is
# rewritten to UTF-8 before it is read), with the longest pause of the event loop from the click
# to the full preview, Load's own handler included (target: at most 100 ms).
# Builds nothing: pass the build folder that holds bin/kavrel-gui-bench and
# bin/kavrel-generate-export.
#
# Usage: bench/gui/run.sh [BUILD_DIR]   (default: build)
# Environment: ROWS (default 50000), RUNS (default 11; the median is reported), SEED,
# LARGE_ROWS (default 1000000), LARGE_RUNS (default 3).
set -euo pipefail

build=$(realpath "${1:-build}")
rows=${ROWS:-50000}
runs=${RUNS:-11}
seed=${SEED:-20240101}
large_rows=${LARGE_ROWS:-1000000}
large_runs=${LARGE_RUNS:-3}
bench=$build/bin/kavrel-gui-bench
generator=$build/bin/kavrel-generate-export

if ! command -v iconv >/dev/null; then
    echo "bench/gui: iconv is missing (Debian package libc-bin)" >&2
    exit 1
fi
for program in "$bench" "$generator"; do
    if [ ! -x "$program" ]; then
        echo "bench/gui: $program not found; build first (cmake --build $build)" >&2
        exit 1
    fi
done
if [ -z "${BENCH_GUI_DISPLAY_READY:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "bench/gui: xvfb-run is missing (Debian packages xvfb and xauth)" >&2
        exit 1
    fi
    # One virtual display for every run, so that its own start is not timed.
    BENCH_GUI_DISPLAY_READY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
verdict() { awk -v v="$1" 'BEGIN { print (v < 300) ? "meets" : "MISSES" }'; }

# Start-up with the configuration file a first start leaves behind, as on every later start.
printf '1\r\n4\r\n7\r\n8\r\n9\r\n33\r\n36\r\n0123456789\r\n4\r\n0\r\n15\r\n13\r\n5\r\n1\r\nFactuur nr.\r\nNDDT092\r\nNDDT005\r\n\r\n1\r\n0\r\n' >Kavrel.cfg
"$bench" startup >/dev/null # the first start fills the page cache; it is not counted
startup_ms=()
startup_cpu_ms=()
TIMEFORMAT='%3U %3S'
for ((run = 1; run <= runs; run++)); do
    started=$(date +%s%N)
    { time "$bench" startup >"$work/shown.txt" 2>"$work/stderr.txt"; } 2>"$work/cpu.txt"
    startup_ms+=("$(awk -v a="$started" -v b="$(cat "$work/shown.txt")" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
    # Processor time (user + system) as well: unlike the wall clock, other work on the machine hardly changes it.
    startup_cpu_ms+=("$(awk '{ printf "%.0f", ($1 + $2) * 1000 }' "$work/cpu.txt")")
done

echo "Generating $rows activity lines (seed $seed)..."
"$generator" "$rows" "$work/export.csv" "$seed"
cat "$work/export.csv" >/dev/null
mapfile -t convert_ms < <("$bench" convert "$work/export.csv" "$((runs + 1))" | tail -n "$runs")
mapfile -t preview_runs < <("$bench" preview "$work/export.csv" "$((runs + 1))" | tail -n "$runs")
size=$(stat -c %s "$work/export.csv")
rm -f "$work/export.txt"

echo "Generating $large_rows activity lines (seed $seed)..."
"$generator" "$large_rows" "$work/large.csv" "$seed"
cat "$work/large.csv" >/dev/null
mapfile -t large_runs_out < <("$bench" preview "$work/large.csv" "$((large_runs + 1))" | tail -n "$large_runs")
large_size=$(stat -c %s "$work/large.csv")
# The same export as a spreadsheet saves "Unicode text": UTF-16 with a byte-order mark.
iconv -f UTF-8 -t UTF-16 "$work/large.csv" >"$work/large-utf16.csv"
rm -f "$work/large.csv" "$work/large.txt"
mapfile -t utf16_runs_out < <("$bench" preview "$work/large-utf16.csv" "$((large_runs + 1))" | tail -n "$large_runs")
utf16_size=$(stat -c %s "$work/large-utf16.csv")
rm -f "$work/large-utf16.csv"
column() { local n=$1; shift; printf '%s\n' "$@" | awk -v n="$n" '{ print $n }'; }

startup_median=$(median "${startup_ms[@]}")
convert_median=$(median "${convert_ms[@]}")
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "Load average before the runs: $load_before"
echo
echo "Start-up runs (ms): ${startup_ms[*]}"
echo "Start-up processor time (ms): ${startup_cpu_ms[*]}"
echo "Convert runs (ms):  ${convert_ms[*]}"
echo
echo "Median of $runs runs under Xvfb, $(nproc) cores, $cpu:"
echo "  start-up, process start to window shown: $startup_median ms (target < 300 ms: $(verdict "$startup_median"));" \
    "processor time $(median "${startup_cpu_ms[@]}") ms"
echo "  Convert, $rows lines ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1048576 }') MiB), click to editor launch:" \
    "$convert_median ms (target < 300 ms: $(verdict "$convert_median"))"
echo
echo "Preview runs, $rows lines (ms: to full preview, Load's own handler, longest pause): ${preview_runs[*]/%/;}"
echo "Preview runs, $large_rows lines: ${large_runs_out[*]/%/;}"
echo "Preview runs, $large_rows lines in UTF-16: ${utf16_runs_out[*]/%/;}"
for set in small large utf16; do
    if [ "$set" = small ]; then
        lines=$rows bytes=$size
        mapfile -t values < <(printf '%s\n' "${preview_runs[@]}")
    elif [ "$set" = large ]; then
        lines=$large_rows bytes=$large_size
        mapfile -t values < <(printf '%s\n' "${large_runs_out[@]}")
    else
        lines="$large_rows UTF-16" bytes=$utf16_size
        mapfile -t values < <(printf '%s\n' "${utf16_runs_out[@]}")
    fi
    mapfile -t full < <(column 1 "${values[@]}")
    mapfile -t handler < <(column 2 "${values[@]}")
    mapfile -t pause < <(column 3 "${values[@]}")
    longest=$(printf '%s\n' "${pause[@]}" | sort -n | tail -n 1)
    echo "  preview, $lines lines ($(awk -v s="$bytes" 'BEGIN { printf "%.1f", s / 1048576 }') MiB): click to full preview" \
        "$(median "${full[@]}") ms, of which Load's own handler $(median "${handler[@]}") ms;" \
        "longest event-loop pause from the click $longest ms (target <= 100 ms:" \
        "$(awk -v v="$longest" 'BEGIN { print (v <= 100) ? "meets" : "MISSES" }'))"
done
