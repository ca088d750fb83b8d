#!/usr/bin/env bash
# Times kavrel-convert on a generated PayPal-like export of 1,000,000 lines, listed newest first
# and, the same rows, oldest first, each converted in both output orders with monthly and with
# daily statements, against `wc -l` on the same file, side by side in one run, and reports the
# peak memory of each. Both listings must give the same MT940 file for each order and period.
# Then profiles the slowest combination with `perf record` and shows its top five functions.
# Builds nothing: pass the build folder that holds bin/kavrel-convert and
# bin/kavrel-generate-export.
#
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
# Environment: ROWS (default 1000000), RUNS (default 5; the median is reported), SEED,
# PROFILE (default 1; 0 skips the profile), BASELINE (another kavrel-convert, e.g. an older
# build: its combinations are measured in the same run, each beside its own wc -l, and must
# write the same files).
set -euo pipefail

build=$(realpath "${1:-build}")
rows=${ROWS:-1000000}
runs=${RUNS:-5}
seed=${SEED:-20240101}
profile=${PROFILE:-1}
generator=$build/bin/kavrel-generate-export
converter=$build/bin/kavrel-convert
baseline=${BASELINE:-}
# The goal: every combination within this many times `wc -l`, and within this peak memory.
ratio_limit=4
memory_limit_mib=32

for program in "$generator" "$converter" ${baseline:+"$baseline"}; do
    if [ ! -x "$program" ]; then
        echo "bench: $program not found; build first (cmake --build $build)" >&2
        exit 1
    fi
done
if [ ! -x /usr/bin/time ]; then
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
    else
        echo "bench: /usr/bin/time is missing (Debian package time)" >&2
        exit 1
    fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No Kavrel.cfg here: the converter runs with its default settings.
cd "$work"
csv=$work/export.csv

echo "Generating $rows lines (seed $seed)..."
"$generator" "$rows" "$csv" "$seed"
size=$(stat -c %s "$csv")
# The same activities oldest first, as today's activity downloads list them (no line breaks
# inside fields in the generated file, so reversing lines reverses records).
oldest=$work/export-oldest-first.csv
{ head -n 1 "$csv"; tail -n +2 "$csv" | tac; } >"$oldest"
# Every run then reads the file from the page cache, as wc -l does.
cat "$csv" "$oldest" >/dev/null

# Command 0 is wc -l; the others are listing x order x period, in this order.
labels=("wc -l")
inputs=("")
options=("")
outputs=("")
programs=("")
for period in monthly daily; do
    for listing in newest oldest; do
        for order in descending ascending; do
            labels+=("$listing first, --order $order, --period $period")
            if [ $listing = newest ]; then inputs+=("$csv"); else inputs+=("$oldest"); fi
            options+=("--order $order --period $period")
            outputs+=("$work/$listing-$order-$period.txt")
            programs+=("$converter")
        done
    done
done
converted=$((${#labels[@]} - 1))
if [ -n "$baseline" ]; then
    for ((index = 1; index <= converted; index++)); do
        labels+=("${labels[index]} (baseline)")
        inputs+=("${inputs[index]}")
        options+=("${options[index]}")
        outputs+=("${outputs[index]%.txt}-baseline.txt")
        programs+=("$baseline")
    done
fi
commands=("${!labels[@]}")

# Runs command number $1 under /usr/bin/time -v; sets measured_microseconds, measured_kib and
# measured_cpu.
measure() {
    local command
    if (($1 == 0)); then
        command=(wc -l "$csv")
    else
        # shellcheck disable=SC2206
        command=("${programs[$1]}" ${options[$1]} -o "${outputs[$1]}" "${inputs[$1]}")
    fi
    local start end
    start=$(date +%s%N)
    if ! /usr/bin/time -v -o "$work/time.txt" "${command[@]}" >"$work/stdout.txt" 2>"$work/stderr.txt"; then
        echo "bench: '${command[*]}' failed:" >&2
        cat "$work/stderr.txt" "$work/time.txt" >&2
        exit 1
    fi
    end=$(date +%s%N)
    measured_microseconds=$(((end - start) / 1000))
    measured_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    measured_cpu=$(awk -F': ' '/User time|System time/ { sum += $2 } END { printf "%.2f", sum }' "$work/time.txt")
}

declare -A times cpus pair_ratios
peak_kib=()
for index in "${commands[@]}"; do peak_kib[index]=0; done
# Other work on the machine shows in the times; the load is printed with them.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 1; run <= runs; run++)); do
    # Interleaved, each conversion right after a wc -l, so that a busy moment of the machine hits
    # both sides of a pair alike.
    for index in "${commands[@]}"; do
        if ((index == 0)); then continue; fi
        for side in 0 "$index"; do
            measure "$side"
            times[$side]+="$measured_microseconds "
            cpus[$side]+="$measured_cpu "
            if ((measured_kib > peak_kib[side])); then
                peak_kib[side]=$measured_kib
            fi
            if ((side == 0)); then wc_microseconds=$measured_microseconds; fi
        done
        pair_ratios[$index]+="$(awk -v a="$measured_microseconds" -v b="$wc_microseconds" 'BEGIN { printf "%.4f", a / b }') "
    done
    echo "run $run of $runs done"
done
for ((index = 1; index <= converted; index += 4)); do
    # Within each period: newest first and oldest first give the same file for each order.
    for offset in 0 1; do
        newest=${outputs[index + offset]}
        other=${outputs[index + offset + 2]}
        if ! cmp -s "$newest" "$other"; then
            echo "bench: $(basename "$newest") and $(basename "$other") differ: the row order of the export changed the result" >&2
            exit 1
        fi
    done
done

# The baseline writes the same files, byte for byte.
for ((index = converted + 1; index < ${#labels[@]}; index++)); do
    if ! cmp -s "${outputs[index]}" "${outputs[index - converted]}"; then
        echo "bench: ${labels[index]} wrote another file than ${labels[index - converted]}" >&2
        exit 1
    fi
done

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
medians=()
cpu_medians=()
# The ratio of a combination is the median of its pairs' ratios; wc -l's own is 1.
ratios=(1.0)
for index in "${commands[@]}"; do
    # shellcheck disable=SC2086
    medians+=("$(median ${times[$index]})")
    # shellcheck disable=SC2086
    cpu_medians+=("$(median ${cpus[$index]})")
    if ((index > 0)); then
        # shellcheck disable=SC2086
        ratios+=("$(median ${pair_ratios[$index]} | awk '{ printf "%.1f", $1 }')")
    fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
seconds() { awk -v a="$1" 'BEGIN { printf "%.2f", a / 1e6 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "meets" : "MISSES" }'; }

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "Input: $rows activity lines and a header, $(mib $((size / 1024))) MiB; median of $runs runs; $(nproc) cores, $cpu"
echo "Load average before: $load_before; after: $load_after"
printf '%-61s %8s %8s %12s %9s\n' "command" "seconds" "× wc -l" "CPU seconds" "peak MiB"
for index in "${commands[@]}"; do
    printf '%-61s %8s %8s %12s %9s\n' "${labels[$index]}" "$(seconds "${medians[$index]}")" \
        "${ratios[$index]}" "${cpu_medians[$index]}" "$(mib "${peak_kib[$index]}")"
done
echo
slowest=1
for ((index = 1; index <= converted; index++)); do
    if awk -v a="${ratios[$index]}" -v b="${ratios[$slowest]}" 'BEGIN { exit !(a > b) }'; then
        slowest=$index
    fi
done
largest_kib=$(printf '%s\n' "${peak_kib[@]:1:converted}" | sort -n | tail -n 1)
echo "Targets: every combination ≤ ${ratio_limit}× wc -l: the slowest, ${labels[$slowest]}," \
    "${ratios[$slowest]}× ($(verdict "${ratios[$slowest]}" $ratio_limit));" \
    "peak memory ≤ $memory_limit_mib MiB: $(mib "$largest_kib") MiB at most" \
    "($(verdict "$(mib "$largest_kib")" $memory_limit_mib))"

echo
if [ "$profile" = 0 ]; then
    echo "Profile skipped (PROFILE=0)."
elif ! command -v perf >/dev/null || ! perf record -o "$work/probe.data" -- true >/dev/null 2>&1; then
    echo "Profile skipped: perf is not available here (scripts/install-deps.sh bench installs it)."
else
    echo "Top five functions of ${labels[$slowest]} (perf record, self time):"
    # shellcheck disable=SC2086
    perf record -q -o "$work/perf.data" -- "$converter" ${options[$slowest]} \
        -o "${outputs[$slowest]}" "${inputs[$slowest]}" >/dev/null 2>&1
    perf report -i "$work/perf.data" --stdio --no-children --sort symbol 2>/dev/null \
        | awk '/^ *[0-9.]+%/ && ++shown <= 5 { $2 = ""; sub(/ +- +- *$/, ""); print "  " $0 }'
    # awk reads perf's whole report: a reader that stopped early would fail the pipeline.
fi

echo
echo "For docs/performance.md:"
echo
echo "Measured with \`bench/run.sh\` on a generated export of $rows activity lines ($(mib $((size / 1024))) MiB),"
echo "median of $runs pairs, each conversion beside a \`wc -l\` of the same file, $(nproc) cores ($cpu):"
echo
echo "| Export, order and period | Time | × \`wc -l\` | Peak memory |"
echo "|---|---|---|---|"
for index in "${commands[@]}"; do
    echo "| ${labels[$index]} | $(seconds "${medians[$index]}") s | ${ratios[$index]}× | $(mib "${peak_kib[$index]}") MiB |"
done
