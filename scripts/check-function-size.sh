#!/usr/bin/env bash
# Fails when a function of src/ grows past 60 lines, and names it: long functions hide the steps
# a reader needs to see. Needs the compile commands of a configured build (default: build).
# scripts/check-function-size.sh [BUILD [FILE...]]: every .cpp of src/, or only the files given.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "function size check skipped: clang-tidy is not installed"
  exit 0
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "function size check: $build/compile_commands.json is missing (configure first)" >&2
  exit 1
fi
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  # Only what this build compiles: the Windows-only sources have no compile command here.
  mapfile -t files < <(git ls-files 'src/*.cpp' | while read -r file; do
    grep -q "\"file\": \"$PWD/$file\"" "$build/compile_commands.json" && echo "$file"
  done)
fi
config='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 60}]}'
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
printf '%s\0' "${files[@]}" | xargs -0 -n 4 -P 2 "$tidy" -p "$build" --quiet \
  --checks='-*,readability-function-size' --config="$config" \
  --extra-arg=-Wno-error > "$report" 2>/dev/null || status=$?
# Compiler warnings stay warnings (clang warns where GCC does not), hidden by the checks
# filter. A line count follows each function's warning; anything else clang-tidy reports is an error.
if [ "$status" -ne 0 ]; then
  grep -E "error:" "$report" | head -20 >&2 || true
  echo "function size check: clang-tidy failed" >&2
fi
long=$(grep -E "warning: function .* exceeds|note: [0-9]+ lines" "$report" || true)
if [ -n "$long" ]; then
  echo "Functions over 60 lines (split them):"
  paste -d ' ' <(grep -E "warning: function" <<< "${long//$PWD\//}" | sed -E "s/^([^:]+:[0-9]+):[0-9]+: warning: function '([^']+)'.*/  \2 at \1/") \
    <(grep -E "note: [0-9]+ lines" <<< "$long" | sed -E 's/.*note: ([0-9]+) lines.*/(\1 lines)/')
  exit 1
fi
[ "$status" -eq 0 ] || exit 1
echo "function size check: ${#files[@]} files, no function over 60 lines"
