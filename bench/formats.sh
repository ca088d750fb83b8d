#!/usr/bin/env bash
# Times kavrel-convert writing MT940, camt.053 and OFX from one generated PayPal-like export of
# 1,000,000 lines, against `wc -l` on the same file, side by side in one run, with the peak memory
# and the size of each file. Builds nothing: pass the build folder that holds bin/kavrel-convert
# and bin/kavrel-generate-export.
#
# Usage: bench/formats.sh [BUILD_DIR]   (default: build)
# Environment: ROWS (default 1000000), RUNS (default 3; the median is reported), SEED, ORDER
# (default descending), PERIOD (default monthly).
set -euo pipefail

build=$(realpath "${1:-build}")
rows=${ROWS:-1000000}
runs=${RUNS:-3}
seed=${SEED:-20240101}
order=${ORDER:-descending}
period=${PERIOD:-monthly}
generator=$build/bin/kavrel-generate-export
converter=$build/bin/kavrel-convert

for program in "$generator" "$converter" /usr/bin/time; do
    if [ ! -x "$program" ]; then
        echo "bench: $program not found" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
csv=$work/export.csv
"$generator" "$rows" "$csv" "$seed"
cat "$csv" >/dev/null

labels=("wc -l" "mt940" "camt053" "camt053 --camt-version 08" "ofx")
outputs=("" "$work/out.txt" "$work/out.xml" "$work/out08.xml" "$work/out.ofx")

# Runs command $1 under /usr/bin/time; sets seconds and kib.
measure() {
    local command
    if (($1 == 0)); then
        command=(wc -l "$csv")
    else
        # shellcheck disable=SC2206
        command=("$converter" --output ${labels[$1]} --order "$order" --period "$period"
            -o "${outputs[$1]}" "$csv")
    fi
    local start end
    start=$(date +%s%N)
    /usr/bin/time -v -o "$work/time.txt" "${command[@]}" >/dev/null 2>"$work/stderr.txt" || {
        cat "$work/stderr.txt" >&2
        exit 1
    }
    end=$(date +%s%N)
    seconds=$(awk -v n=$((end - start)) 'BEGIN { printf "%.3f", n / 1e9 }')
    kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

declare -A times
peak=()
for ((run = 1; run <= runs; run++)); do
    # Each conversion right after a wc -l, so that a busy moment hits both sides alike.
    for index in 1 2 3 4; do
        measure 0
        times[0, $run, $index]=$seconds
        measure "$index"
        times[$index, $run]=$seconds
        ((kib > ${peak[index]:-0})) && peak[index]=$kib
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "$rows lines, --order $order --period $period, median of $runs runs, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %9s %9s %7s %9s %12s\n' format seconds "wc -l" ratio "peak MiB" "bytes"
for index in 1 2 3 4; do
    ratios=()
    for ((run = 1; run <= runs; run++)); do
        ratios+=("$(awk -v a="${times[$index, $run]}" -v b="${times[0, $run, $index]}" 'BEGIN { printf "%.2f", a / b }')")
    done
    converted=$(for ((run = 1; run <= runs; run++)); do echo "${times[$index, $run]}"; done | median)
    counted=$(for ((run = 1; run <= runs; run++)); do echo "${times[0, $run, $index]}"; done | median)
    printf '%-28s %9s %9s %7s %9d %12d\n' "${labels[index]}" "$converted" "$counted" \
        "$(printf '%s\n' "${ratios[@]}" | median)" $((peak[index] / 1024)) "$(stat -c %s "${outputs[index]}")"
done
