#!/usr/bin/env bash
# Times kavrel-convert on a generated PayPal-like export of 1,000,000 lines against `wc -l` on the
# same file, side by side in one run, and reports the peak memory of each. Builds nothing: pass
# the build folder that holds bin/kavrel-convert and bin/kavrel-generate-export.
#
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
# Environment: ROWS (default 1000000), RUNS (default 5; the median is reported), SEED.
set -euo pipefail

build=$(realpath "${1:-build}")
rows=${ROWS:-1000000}
runs=${RUNS:-5}
seed=${SEED:-20240101}
generator=$build/bin/kavrel-generate-export
converter=$build/bin/kavrel-convert

for program in "$generator" "$converter"; do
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
# Every run then reads the file from the page cache, as wc -l does.
cat "$csv" >/dev/null

labels=("wc -l" "kavrel-convert --order descending" "kavrel-convert --order ascending")
# Runs command number $1 under /usr/bin/time -v; sets measured_microseconds and measured_kib.
measure() {
    local command
    case $1 in
    0) command=(wc -l "$csv") ;;
    1) command=("$converter" --order descending -o "$work/descending.txt" "$csv") ;;
    2) command=("$converter" --order ascending -o "$work/ascending.txt" "$csv") ;;
    esac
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

times_0=()
times_1=()
times_2=()
cpu_0=()
cpu_1=()
cpu_2=()
peak_kib=(0 0 0)
# Other work on the machine shows in the times; the load is printed with them.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 1; run <= runs; run++)); do
    # Interleaved, so that a busy moment of the machine hits every command alike.
    for index in 0 1 2; do
        measure $index
        eval "times_$index+=($measured_microseconds)"
        eval "cpu_$index+=($measured_cpu)"
        if ((measured_kib > peak_kib[index])); then
            peak_kib[index]=$measured_kib
        fi
    done
    echo "run $run of $runs done"
done

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
median_0=$(median "${times_0[@]}")
median_1=$(median "${times_1[@]}")
median_2=$(median "${times_2[@]}")
medians=("$median_0" "$median_1" "$median_2")
cpu_medians=("$(median "${cpu_0[@]}")" "$(median "${cpu_1[@]}")" "$(median "${cpu_2[@]}")")
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
ratio() { awk -v a="$1" -v b="$median_0" 'BEGIN { printf "%.1f", a / b }'; }
seconds() { awk -v a="$1" 'BEGIN { printf "%.2f", a / 1e6 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "meets" : "MISSES" }'; }

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
lines=$rows
echo
echo "Input: $lines activity lines and a header, $(mib $((size / 1024))) MiB; median of $runs runs; $(nproc) cores, $cpu"
echo "Load average before: $load_before; after: $load_after"
printf '%-36s %10s %10s %12s %12s\n' "command" "seconds" "× wc -l" "CPU seconds" "peak MiB"
for index in 0 1 2; do
    printf '%-36s %10s %10s %12s %12s\n' "${labels[$index]}" "$(seconds "${medians[$index]}")" \
        "$(ratio "${medians[$index]}")" "${cpu_medians[$index]}" "$(mib "${peak_kib[$index]}")"
done
echo
descending_ratio=$(ratio "$median_1")
ascending_ratio=$(ratio "$median_2")
echo "Targets: conversion ≤ 8× wc -l: ${descending_ratio}× ($(verdict "$descending_ratio" 8));" \
    "with the ascending rewrite ≤ 12×: ${ascending_ratio}× ($(verdict "$ascending_ratio" 12));" \
    "peak memory < 64 MiB: $(mib "${peak_kib[1]}") / $(mib "${peak_kib[2]}") MiB" \
    "($(verdict "$(mib "${peak_kib[1]}")" 63.99), $(verdict "$(mib "${peak_kib[2]}")" 63.99))"

echo
echo "For the README:"
echo
echo "Measured with \`bench/run.sh\` on a generated export of $lines activity lines ($(mib $((size / 1024))) MiB),"
echo "median of $runs runs, $(nproc) cores ($cpu):"
echo
echo "| Command | Time | × \`wc -l\` | Peak memory |"
echo "|---|---|---|---|"
for index in 0 1 2; do
    echo "| \`${labels[$index]}\` | $(seconds "${medians[$index]}") s | $(ratio "${medians[$index]}")× | $(mib "${peak_kib[$index]}") MiB |"
done
