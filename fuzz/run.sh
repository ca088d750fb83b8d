#!/usr/bin/env bash
# Builds one fuzz entry point as a libFuzzer program (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes it for a while:
#   fuzz/run.sh records|conversion SECONDS
# It fuzzes a copy of fuzz/corpus/TARGET kept in the build folder (build-fuzz, or
# KAVREL_FUZZ_BUILD), so what one run finds seeds the next while the committed corpus only grows
# by hand. Findings land in BUILD/findings/TARGET/; the exit status is 1 when there is one.
# Two runs may start at once (one per target): the build is done under a lock.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: fuzz/run.sh records|conversion SECONDS" >&2
  exit 2
}
[ $# -eq 2 ] || usage
target=$1
seconds=$2
case $target in
  records | conversion) ;;
  *) usage ;;
esac
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage

scripts/install-deps.sh fuzz

build=${KAVREL_FUZZ_BUILD:-build-fuzz}
mkdir -p "$build"
{
  flock 9
  # Warnings do not stop a fuzz build: the project's compiler is GCC, and clang warns about more.
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKAVREL_LIBFUZZER=ON -DSANITIZE=ON -DWERROR=OFF -DKAVREL_GUI=OFF -DKAVREL_TESTS=OFF \
    > "$build/fuzz-configure.log" 2>&1 || {
    cat "$build/fuzz-configure.log"
    exit 1
  }
  cmake --build "$build" --target "kavrel-libfuzzer-$target" -j2
} 9> "$build/fuzz-build.lock"

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
for input in "fuzz/corpus/$target"/*; do
  [ -e "$corpus/${input##*/}" ] || cp "$input" "$corpus/"
done
log=$build/fuzz-$target.log
before=$(find "$findings" -type f | wc -l)

# A PayPal row is a few hundred bytes: 4 KiB holds a header and several rows for the conversion,
# half of that is plenty for the record reader, and longer inputs only slow each run down. An
# input that takes seconds at that size is a finding of its own.
max_len=4096
[ "$target" = records ] && max_len=2048

echo "Fuzzing $target for $seconds s (log: $log)"
status=0
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/bin/kavrel-libfuzzer-$target" -max_len=$max_len -timeout=10 \
  -max_total_time="$seconds" -dict="fuzz/$target.dict" -artifact_prefix="$findings/" \
  -print_final_stats=1 "$corpus" > "$log" 2>&1 || status=$?

final_stat() { sed -n "s/^stat::$1: *//p" "$log"; }
progress=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
echo "executions per second: $(final_stat average_exec_per_sec)"
echo "executions:            $(final_stat number_of_executed_units)"
echo "coverage:              $(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<< "$progress" || echo unknown)"
echo "corpus:                $(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<< "$progress" || echo unknown)"
echo "peak memory:           $(final_stat peak_rss_mb) MB"

after=$(find "$findings" -type f | wc -l)
if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
  echo "FINDING (libFuzzer exit status $status):"
  grep -m 12 -E 'ERROR|runtime error|property broken|deadly signal|SUMMARY|Test unit written' "$log" || tail -n 30 "$log"
  echo "Reproduce: $build/bin/kavrel-libfuzzer-$target FILE"
  echo "Shrink:    $build/bin/kavrel-libfuzzer-$target -minimize_crash=1 -runs=100000 FILE"
  exit 1
fi
echo "No finding."
