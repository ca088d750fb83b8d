#!/usr/bin/env bash
# Sends SIGINT, SIGTERM and SIGHUP to kavrel-convert while it writes a large file: no temporary
# file may stay behind and the earlier output must be untouched. The same when a file-size limit
# or a full temporary folder stops it, which must be said. Then, as nobody, replaces a file
# nobody may not give back to its owner: the conversion must still succeed.
# Usage: check.sh PATH/TO/kavrel-convert PATH/TO/kavrel-generate-export
set -uo pipefail

convert=$(realpath "${1:?usage: check.sh KAVREL_CONVERT KAVREL_GENERATE_EXPORT}")
generate=$(realpath "${2:?usage: check.sh KAVREL_CONVERT KAVREL_GENERATE_EXPORT}")

. "$(dirname "${BASH_SOURCE[0]}")/../check_common.sh"
make_work_folder
# No Kavrel.cfg here, so the default settings apply.
cd "$work"

# Long enough to be caught half-way: about a second of writing here. The export lists the newest
# first, and so does the output, which therefore grows from the start.
"$generate" 500000 export.csv >/dev/null || { echo "cannot generate the export" >&2; exit 1; }
printf 'earlier\r\n' >export.txt

for signal in INT TERM HUP; do
    # A shell without job control starts background commands with SIGINT ignored.
    env --default-signal=INT,TERM,HUP "$convert" --order descending export.csv >/dev/null 2>&1 &
    pid=$!
    # Wait until the temporary file (anything beside the two files) exists and has grown.
    extra=
    for _ in $(seq 1 1000); do
        extra=$(find . -mindepth 1 ! -name export.csv ! -name export.txt -size +100k | head -n 1)
        [[ -n $extra ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    [[ -n $extra ]] || fail "$signal: no temporary file was seen while converting"
    kill -s "$signal" "$pid"
    wait "$pid" 2>/dev/null # without the shell's "Hangup" notice
    status=$?
    expected=$((128 + $(kill -l "$signal")))
    [[ $status -eq $expected ]] || fail "$signal: exit status $status, not $expected"
    left=$(find . -mindepth 1 ! -name export.csv ! -name export.txt)
    [[ -z $left ]] || fail "$signal: left behind: $left"
    find . -mindepth 1 ! -name export.csv ! -name export.txt -delete
    [[ $(cat export.txt) == $'earlier\r' ]] || fail "$signal: the earlier output was changed"
done

# Only export.csv and export.txt may be in the working folder, and export.txt as it was.
check_untouched() {
    local left
    left=$(find . -mindepth 1 ! -name export.csv ! -name export.txt ! -name tmp)
    [[ -z $left ]] || fail "$1: left behind: $left"
    [[ $(cat export.txt) == $'earlier\r' ]] || fail "$1: the earlier output was changed"
}

# A file-size limit (ulimit -f, KiB) makes a write fail with the system's reason, exit 3, where
# SIGXFSZ would end the program with its temporary file left behind. Oldest first (the default
# order) the export's newest-first rows reach the temporary folder before the output.
mkdir tmp
for order in descending ascending; do
    (ulimit -f 256 && TMPDIR="$work/tmp" "$convert" --order "$order" export.csv) >/dev/null 2>err.txt
    status=$?
    [[ $status -eq 3 ]] || fail "ulimit -f, $order: exit status $status, not 3"
    if [[ $order == descending ]]; then
        expected="Unable to write file \"export.txt\": File too large"
    else
        expected="Unable to write a temporary file in the folder \"$work/tmp\": File too large"
    fi
    [[ $(cat err.txt) == "$expected" ]] || fail "ulimit -f, $order: said \"$(cat err.txt)\""
    rm -f err.txt
    check_untouched "ulimit -f, $order"
    [[ -z $(find tmp -mindepth 1) ]] || fail "ulimit -f, $order: left in tmp: $(ls tmp)"
done

# A full temporary folder: a small file system of its own, which only root may mount.
if [[ $(id -u) -eq 0 ]] && unshare -m true 2>/dev/null; then
    unshare -m bash -c 'mount -t tmpfs -o size=256k tmpfs "$1" && TMPDIR="$1" "$2" export.csv' \
        _ "$work/tmp" "$convert" >/dev/null 2>err.txt
    status=$?
    [[ $status -eq 3 ]] || fail "full temporary folder: exit status $status, not 3"
    expected="Unable to write a temporary file in the folder \"$work/tmp\": No space left on device"
    [[ $(cat err.txt) == "$expected" ]] || fail "full temporary folder: said \"$(cat err.txt)\""
    rm -f err.txt
    check_untouched "full temporary folder"
else
    echo "cannot mount a small file system: a full temporary folder is not checked"
fi
rmdir tmp

# A folder everyone may write to (without the sticky bit, so anyone may replace its files).
if [[ $(id -u) -eq 0 ]]; then
    shared="$work/shared"
    mkdir -m 0777 "$shared"
    chmod 0755 "$work"
    "$generate" 20 "$shared/small.csv" >/dev/null
    chmod 0644 "$shared/small.csv"
    printf 'earlier\r\n' >"$shared/root.txt"
    chmod 0666 "$shared/root.txt"
    if ! (cd "$shared" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$convert" -o root.txt small.csv >/dev/null); then
        fail "nobody could not replace a file of root's it may write"
    fi
    grep -q '^:20:' "$shared/root.txt" || fail "root.txt does not hold the statements"
    [[ $(find "$shared" -mindepth 1 | wc -l) -eq 2 ]] || fail "nobody left files behind"
else
    echo "not root: replacing another user's file is not checked"
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all signal and owner checks passed"
