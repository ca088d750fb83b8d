#!/usr/bin/env bash
# Times kavrel-convert on a generated PayPal-like export of 1,000,000 lines, listed newest first
# and, the same rows, oldest first, against `wc -l` on the same file, side by side in one run,
# and reports the peak memory of each. Each date order must give the same MT940 file from both
# listings. Builds nothing: pass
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
# The same activities oldest first, as today's activity downloads list them (no line breaks
# inside fields in the generated file, so reversing lines reverses records).
oldest=$work/export-oldest-first.csv
{ head -n 1 "$csv"; tail -n +2 "$csv" | tac; } >"$oldest"
# Every run then reads the file from the page cache, as wc -l does.
cat "$csv" "$oldest" >/dev/null

labels=("wc -l" "newest first, --order descending" "newest first, --order ascending"
    "oldest first, --order ascending" "oldest first, --order descending")
# Runs command number $1 under /usr/bin/time -v; sets measured_microseconds and measured_kib.
measure() {
    local command
    case $1 in
    0) command=(wc -l "$csv") ;;
    1) command=("$converter" --order descending -o "$work/descending.txt" "$csv") ;;
    2) command=("$converter" --order ascending -o "$work/ascending.txt" "$csv") ;;
    3) command=("$converter" --order ascending -o "$work/oldest-ascending.txt" "$oldest") ;;
    4) command=("$converter" --order descending -o "$work/oldest-descending.txt" "$oldest") ;;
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

commands=(0 1 2 3 4)
declare -A times cpus
peak_kib=(0 0 0 0 0)
# Other work on the machine shows in the times; the load is printed with them.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 1; run <= runs; run++)); do
    # Interleaved, so that a busy moment of the machine hits every command alike.
    for index in "${commands[@]}"; do
        measure $index
        times[$index]+="$measured_microseconds "
        cpus[$index]+="$measured_cpu "
        if ((measured_kib > peak_kib[index])); then
            peak_kib[index]=$measured_kib
        fi
    done
    echo "run $run of $runs done"
done
for pair in "descending.txt oldest-descending.txt" "ascending.txt oldest-ascending.txt"; do
    read -r newest other <<<"$pair"
    if ! cmp -s "$work/$newest" "$work/$other"; then
        echo "bench: $newest and $other differ: the row order of the export changed the result" >&2
        exit 1
    fi
done

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
medians=()
cpu_medians=()
for index in "${commands[@]}"; do
    # shellcheck disable=SC2086
    medians+=("$(median ${times[$index]})")
    # shellcheck disable=SC2086
    cpu_medians+=("$(median ${cpus[$index]})")
done
median_0=${medians[0]}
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
for index in "${commands[@]}"; do
    printf '%-36s %10s %10s %12s %12s\n' "${labels[$index]}" "$(seconds "${medians[$index]}")" \
        "$(ratio "${medians[$index]}")" "${cpu_medians[$index]}" "$(mib "${peak_kib[$index]}")"
done
echo
descending_ratio=$(ratio "${medians[1]}")
ascending_ratio=$(ratio "${medians[2]}")
oldest_ratio=$(ratio "${medians[3]}")
largest_kib=$(printf '%s\n' "${peak_kib[@]:1}" | sort -n | tail -n 1)
echo "Targets: newest first, descending ≤ 8× wc -l: ${descending_ratio}× ($(verdict "$descending_ratio" 8));" \
    "newest first, ascending ≤ 10×: ${ascending_ratio}× ($(verdict "$ascending_ratio" 10));" \
    "oldest first, ascending no slower than newest first, descending: ${oldest_ratio}× against" \
    "${descending_ratio}× ($(verdict "$oldest_ratio" "$descending_ratio"));" \
    "peak memory < 64 MiB: $(mib "$largest_kib") MiB at most ($(verdict "$(mib "$largest_kib")" 63.99))"

echo
echo "For the README:"
echo
echo "Measured with \`bench/run.sh\` on a generated export of $lines activity lines ($(mib $((size / 1024))) MiB),"
echo "median of $runs runs, $(nproc) cores ($cpu):"
echo
echo "| Export and order | Time | × \`wc -l\` | Peak memory |"
echo "|---|---|---|---|"
for index in "${commands[@]}"; do
    echo "| ${labels[$index]} | $(seconds "${medians[$index]}") s | $(ratio "${medians[$index]}")× | $(mib "${peak_kib[$index]}") MiB |"
done
