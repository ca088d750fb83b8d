#!/usr/bin/env bash
# Has MT940 readers other than AqBanking read what kavrel-convert writes, in both dialects: the
# npm packages mt940js, @centrapay/swift-parser and mt940-js (read.js prints what each saw) and
# Skrooge's skroogeconvert (MT940 in as a .sta file, CSV out). Every reader must read the
# standard dialect right; for the designed dialect this records what each reader does with it.
# The expected entries were worked out by hand from the exports.
# Usage: check.sh PATH/TO/kavrel-convert
# Exits 77 (CTest's skip) while the npm packages are not installed: npm ci --prefix tests/readers.
set -euo pipefail

convert=$(realpath "${1:?usage: check.sh PATH/TO/kavrel-convert}")
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -d "$here/node_modules" ]; then
    echo "skipped: no $here/node_modules (npm ci --prefix tests/readers installs the readers)"
    exit 77
fi
for tool in node skroogeconvert; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not found: run scripts/install-deps.sh test" >&2
        exit 1
    fi
done

worked_example=$(cd "$here/../data" && pwd)/worked_example.csv

. "$(dirname "${BASH_SOURCE[0]}")/../check_common.sh"
make_work_folder
# No Kavrel.cfg here, so only the options given below shape the conversion.
cd "$work"

# Skrooge gets a home of its own, so it never reads or writes the user's settings, and no
# display or session bus to reach.
mkdir -p "$work/home/runtime"
chmod 700 "$work/home/runtime"
skrooge_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
    XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state"
    XDG_RUNTIME_DIR="$work/home/runtime" TMPDIR="$work/home" QT_QPA_PLATFORM=offscreen)

# read_with READER FILE.sta: what the reader saw, in read.js's plain form.
read_with() {
    local reader=$1 sta=$2
    if [ "$reader" != skrooge ]; then
        node "$here/read.js" "$reader" "$sta" 2>>"$work/readers.log"
        return
    fi
    local csv=${sta%.sta}.csv
    if "${skrooge_env[@]}" skroogeconvert --in "$sta" --out "$csv" >>"$work/skrooge.log" 2>&1 &&
        [ -s "$csv" ]; then
        node "$here/read.js" skrooge "$csv" 2>>"$work/readers.log"
    else
        echo refused
    fi
}

# The sum of the entries in a printout, in signed cents.
entry_sum() {
    awk '$1 == "entry" { total += ($2 == "C" ? $3 : -$3) } END { print total + 0 }' <<<"$1"
}

# Every statement of a printout where opening + entries differs from closing, one per line.
broken_sums() {
    awk '
        function close_statement() {
            if (open && opening + total != closing)
                printf "statement %d: %d + entries %d != %d\n", number, opening, total, closing
        }
        $1 == "statement" {
            close_statement()
            open = 1; number++; opening = $2; closing = $3; total = 0
        }
        $1 == "entry" { total += ($2 == "C" ? $3 : -$3) }
        END { close_statement() }' <<<"$1"
}

# same LABEL EXPECTED ACTUAL: fails with both sides when they differ.
same() {
    if [ "$2" != "$3" ]; then
        fail "$1 (expected, then read):"
        diff <(echo "$2") <(echo "$3") >&2 || true
        return 1
    fi
}

# reads_right LABEL READER FILE EXPECTED: the reader sees every statement and entry expected,
# and each statement's balances follow from its entries.
reads_right() {
    local label=$1 actual
    actual=$(read_with "$2" "$3")
    same "$label" "$4" "$actual" || return 0
    local broken
    broken=$(broken_sums "$actual")
    [ -z "$broken" ] || fail "$label: sums do not hold: $broken"
    echo "ok   $label"
}

# skrooge_reads LABEL FILE EXPECTED CLOSING: Skrooge keeps no statements, only the account's
# initial balance and its entries in date order; the balance it ends with must be CLOSING, the
# last statement's closing balance, when EXPECTED is what a right reading gives.
skrooge_reads() {
    local label=$1 expected=$3 closing=$4 actual
    actual=$(read_with skrooge "$2")
    same "$label" "$expected" "$actual" || return 0
    local initial
    initial=$(awk '$1 == "balance" { print $2 }' <<<"$actual")
    local ending=$((initial + $(entry_sum "$actual")))
    if [ -n "$closing" ] && [ "$ending" -ne "$closing" ]; then
        fail "$label: Skrooge ends with $ending cents, the statements with $closing"
        return 0
    fi
    echo "ok   $label"
}

# refuses LABEL READER FILE: the reader throws on the file and so returns no statement at all.
refuses() {
    local actual
    actual=$(read_with "$2" "$3")
    if same "$1" refused "$actual"; then
        echo "ok   $1"
    fi
}

# convert NAME DIALECT ORDER OPTIONS... INPUT: writes NAME-DIALECT-ORDER.sta.
convert() {
    local name=$1-$2-$3 dialect=$2 order=$3
    shift 3
    [ -f "$work/$name.sta" ] && return
    if ! "$convert" --dialect "$dialect" --order "$order" "$@" -o "$work/$name.sta" \
        >"$work/$name.out" 2>&1; then
        fail "$name: kavrel-convert failed: $(cat "$work/$name.out")"
        return 1
    fi
}

# check NAME ORDER NPM_EXPECTED SKROOGE_EXPECTED CLOSING -- CONVERTER OPTIONS AND INPUT
# NPM_EXPECTED is the conversion in ORDER as read right, statements and entries in file order.
# SKROOGE_EXPECTED is what Skrooge lists for the ascending conversion, as it takes the first
# opening balance in the file for the account's initial one: that balance, then the entries by
# date (file order within a date) without those of 0.00, which it drops.
check() {
    local name=$1 order=$2 npm_expected=$3 skrooge_expected=$4 closing=$5 sta
    shift 6
    if convert "$name" standard "$order" "$@" && convert "$name" standard ascending "$@"; then
        sta="$work/$name-standard-$order.sta"
        for reader in mt940js centrapay mt940-js; do
            reads_right "$name standard $reader" $reader "$sta" "$npm_expected"
        done
        skrooge_reads "$name standard skrooge" "$work/$name-standard-ascending.sta" \
            "$skrooge_expected" "$closing"
    fi
    if convert "$name" designed "$order" "$@" && convert "$name" designed ascending "$@"; then
        sta="$work/$name-designed-$order.sta"
        # The :940: first line is no tag these two know: they stop on it.
        refuses "$name designed mt940js" mt940js "$sta"
        refuses "$name designed centrapay" centrapay "$sta"
        reads_right "$name designed mt940-js" mt940-js "$sta" "$npm_expected"
        # Skrooge looks for the credit mark four characters after the date, where the entry date
        # belongs: without one, every credit reads as a debit and the sums no longer hold.
        skrooge_reads "$name designed skrooge" "$work/$name-designed-ascending.sta" \
            "${skrooge_expected//entry C /entry D }" ""
    fi
}

# worked_example.csv (oldest row last): Carol's 2.50 in February, on a balance of 0.00; Bob's
# 100.00 with a fee of 2.50 and Alice's payment of 10.00 in March. Ascending order: each
# statement lists its fee line first, then its entries oldest first.
worked_example_entries='statement 0 250
entry C 0 2023-02-28
entry C 250 2023-02-28
statement 250 9000
entry D 250 2023-03-31
entry C 10000 2023-03-15
entry D 1000 2023-03-31'
worked_example_skrooge='balance 0
entry C 250 2023-02-28
entry C 10000 2023-03-15
entry D 250 2023-03-31
entry D 1000 2023-03-31'

# data/two_months.csv, a statement report in USD with a balance of 250.00 before it. April: a
# sale of 120.00 (fee 4.08), a purchase of 45.50, a refund of 19.99 that gives 0.55 of the fee
# back: fee line 3.53. May: a sale of 75.25 (fee 2.79), a withdrawal of 300.00. Descending
# order: newest statement first, each listing its entries newest first, then its fee line.
two_months_entries='statement 30098 7344
entry D 30000 2024-05-20
entry C 7525 2024-05-06
entry D 279 2024-05-20
statement 25000 30098
entry D 1999 2024-04-29
entry D 4550 2024-04-17
entry C 12000 2024-04-03
entry D 353 2024-04-29'
# Skrooge reads the ascending conversion.
two_months_skrooge='balance 25000
entry C 12000 2024-04-03
entry D 4550 2024-04-17
entry D 353 2024-04-29
entry D 1999 2024-04-29
entry C 7525 2024-05-06
entry D 279 2024-05-20
entry D 30000 2024-05-20'

# ../aqbanking/data/names.csv: names with braces, "@@", Polish, Russian and Chinese letters and a
# description of 300 characters, EUR from 0.00: five credits and a payment of 50.00 from 13 to 18
# March, no fees.
names_entries='statement 0 5500
entry C 500 2023-03-18
entry D 5000 2023-03-17
entry C 4000 2023-03-16
entry C 3000 2023-03-15
entry C 2000 2023-03-14
entry C 1000 2023-03-13
entry C 0 2023-03-18'
names_skrooge='balance 0
entry C 1000 2023-03-13
entry C 2000 2023-03-14
entry C 3000 2023-03-15
entry C 4000 2023-03-16
entry D 5000 2023-03-17
entry C 500 2023-03-18'

check worked-example ascending "$worked_example_entries" "$worked_example_skrooge" 9000 \
    -- --invoice-prefix INVOICE "$worked_example"
check two-months descending "$two_months_entries" "$two_months_skrooge" 7344 \
    -- --currency USD --format structured --invoice-prefix INVOICE "$here/data/two_months.csv"
check names descending "$names_entries" "$names_skrooge" 5500 \
    -- --currency EUR --format structured --invoice-prefix INVOICE "$here/../aqbanking/data/names.csv"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the readers' messages:" >&2
    cat "$work/readers.log" >&2 || true
    grep -v -e 'Icon \[' -e '^##*$' "$work/skrooge.log" | tail -n 20 >&2 || true
    exit 1
fi
echo "Every reader read the converted files as expected"
