#!/usr/bin/env bash
# Builds the core, kavrel-convert.exe and the core tests for 64-bit Windows with mingw-w64 into
# build-windows, and runs them under wine: the core tests, and the worked example byte for byte.
# Exits 0 when everything passes (or, saying so in one line, when mingw-w64 or wine is missing),
# 1 otherwise.
set -uo pipefail
cd "$(dirname "$0")/.."

for tool in x86_64-w64-mingw32-g++-posix wine wineboot; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "Windows check skipped: $tool not found (Debian: g++-mingw-w64-x86-64-posix wine wine64)"
    exit 0
  fi
done

folder=build-windows
mkdir -p "$folder"
# A prefix of our own, never the user's ~/.wine; without Mono and Gecko, which nothing here needs
# and which wine would otherwise offer to install. The file names below are UTF-8.
export WINEPREFIX="$PWD/$folder/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  LC_ALL=C.UTF-8

echo "== Windows: wine prefix"
started=$(date +%s%N)
if ! wineboot -i >"$folder/wineboot.log" 2>&1; then
  cat "$folder/wineboot.log"
  exit 1
fi
echo "wineboot -i: $(( ($(date +%s%N) - started) / 1000000 )) ms"

echo "== Windows: build"
cmake -S . -B "$folder" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DKAVREL_GUI=OFF -DWERROR=ON >"$folder.configure.log" 2>&1 || {
  cat "$folder.configure.log"
  exit 1
}
cmake --build "$folder" -j2 --target kavrel-convert kavrel_core_tests || exit 1

status=0
echo "== Windows: core tests under wine"
(cd "$folder" && wine bin/kavrel_core_tests.exe --gtest_brief=1) || status=1

echo "== Windows: the worked example under wine"
work="$folder/worked-example"
rm -rf "$work"
mkdir -p "$work"
data=tests/data
# Beyond the ANSI code page, so that the name only arrives whole through the UTF-16 command line.
name="Überweisungen € Łódź"
cp "$data/worked_example.csv" "$work/$name.csv"
# convert LABEL EXPECTED OUTPUT -- ARGUMENTS: runs in $work, where no Kavrel.cfg lies.
convert() {
  local label=$1 expected=$2 output=$3
  shift 4
  if ! (cd "$work" && wine ../bin/kavrel-convert.exe --invoice-prefix INVOICE "$@") \
    >"$work/$label.out" 2>"$work/$label.err"; then
    echo "FAIL $label: kavrel-convert.exe failed"
    cat "$work/$label.err"
    status=1
  elif cmp -s "$data/$expected" "$output"; then
    echo "ok   $label"
  else
    echo "FAIL $label: $output differs from $data/$expected"
    status=1
  fi
}
example=../../$data/worked_example.csv
convert descending worked_example_descending.txt "$work/descending.txt" -- \
  --order descending -o descending.txt "$example"
convert ascending worked_example_ascending.txt "$work/ascending.txt" -- \
  -o ascending.txt "$example"
# Standard output in binary mode: a CR put before each LF would break every line.
convert descending-stdout worked_example_descending.txt "$work/descending-stdout.out" -- \
  --order descending -o - "$example"
# The default output name, and a file replaced: the first run writes it, the second replaces it.
convert utf8-name-new worked_example_descending.txt "$work/$name.txt" -- \
  --order descending "$name.csv"
convert utf8-name-replaced worked_example_ascending.txt "$work/$name.txt" -- "$name.csv"

[ $status -eq 0 ] && echo "Windows check passed" || echo "Windows check FAILED"
exit $status
