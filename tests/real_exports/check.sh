#!/usr/bin/env bash
# Converts the PayPal exports collected from other importers (the folder shared/real-exports
# beside the project) with kavrel-convert, has AqBanking's SWIFT importer read each MT940 file,
# and compares the closing balances with the exports' own Balance column, read here without the
# converter's recognition: real files catch what our hand-written fixtures never thought of.
# Usage: check.sh PATH/TO/kavrel-convert [EXPORTS_FOLDER]
# Exits 77 (CTest's skip) when the folder is not there: it lives outside the repository.
set -euo pipefail

convert=$(realpath "${1:?usage: check.sh PATH/TO/kavrel-convert [EXPORTS_FOLDER]}")
exports=${2:-$(dirname "$0")/../../../shared/real-exports}

if [ ! -d "$exports" ]; then
    echo "skipped: no folder $exports"
    exit 77
fi
exports=$(cd "$exports" && pwd)
for tool in aqbanking-cli python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not found: run scripts/install-deps.sh test" >&2
        exit 1
    fi
done

# One line per export and currency: the currency converted, the exit status kavrel-convert must
# give, then how this script reads the export by itself: date format (strptime), decimal mark and
# the columns (counted from 1, "-" for none) of date, time, currency, net, balance and balance
# impact. The simple personal download's single Amount column is its net.
table='
de_statement18-bom_beancount-paypal_2023-2025.csv EUR 0 %d.%m.%Y , 1 2 5 8 9 -
en-US_activity-custom19_hledger_2019.csv          USD 0 %m/%d/%Y . 1 2 7 10 18 -
en-US_custom34-mmddyy_amouhzi_2011.csv            USD 0 %m/%d/%y . 1 2 7 10 32 34
en-US_custom34-mmddyy_amouhzi_2011.csv            CAD 0 %m/%d/%y . 1 2 7 10 32 34
en_activity41_admingen-usd_2018.csv               USD 0 %m/%d/%Y . 1 2 7 10 30 41
en_activity41_admingen-usd_2018.csv               EUR 0 %m/%d/%Y . 1 2 7 10 30 41
en_statement18_oca_2018.csv                       USD 0 %m/%d/%Y . 1 2 5 8 9 -
en_statement18_oca_2018.csv                       EUR 0 %m/%d/%Y . 1 2 5 8 9 -
fr_activity41_amouhzi_2015.csv                    EUR 0 %d/%m/%Y , 1 2 7 10 30 41
fr_all-activity68_amouhzi_2014.csv                EUR 0 %d/%m/%Y , 1 2 7 10 36 59
ja_activity41_zaim_2018.csv                       JPY 0 %Y/%m/%d . 1 2 7 10 30 41
# Its last row, "Order", is synthetic: Balance 1045 follows from no row before it.
en-GB_history10-simple_amouhzi_2003-2009.csv      GBP 4 %d/%m/%Y . 1 2 7 8 10 -
# Header only: nothing to convert.
en_activity-custom22-header-only_oca.csv          USD 2 - - - - - - - -
en_activity41_header-only-bom_plutov_2020.csv     USD 2 - - - - - - - -
# The test author renamed its first title "Fecha" to "vencimiento", so no column is known to
# hold the date and the export cannot be read.
es_history42_nantic_2015.csv                      EUR 2 - - - - - - - -
'

variants=("ascending monthly:" "descending monthly:--order descending" "ascending daily:--period daily")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Compares one MT940 file with what AqBanking read from it and with the export it came from.
# Prints one reason per line for every difference found.
cat >"$work/compare.py" <<'PY'
import csv, re, sys
from datetime import datetime
from decimal import Decimal

(mt940_path, aq_transactions_path, context_path, csv_path, currency, expected_status, period,
 order, date_format, mark, *columns) = sys.argv[1:]
col_date, col_time, col_currency, col_net, col_balance, col_impact = (
    None if c == "-" else int(c) - 1 for c in columns)
reasons = []


def listing(values):
    return " or ".join(sorted(str(value) for value in values))


def mt940_date(text):
    year = int(text[0:2])
    return datetime(2000 + year if year < 80 else 1900 + year, int(text[2:4]), int(text[4:6])).date()


def mt940_amount(sign, text):
    value = Decimal(text.replace(",", "."))
    return -value if sign in ("D", "RC") else value


def balance_field(tag, line):
    match = re.fullmatch(tag + r"([CD])(\d{6})([A-Z]{3})([0-9]+,[0-9]*)", line)
    if not match:
        reasons.append(f"unreadable line {line!r}")
        return None
    return mt940_date(match[2]), match[3], mt940_amount(match[1], match[4])


statements = []
with open(mt940_path, encoding="utf-8") as mt940:
    for line in mt940.read().splitlines():
        if line.startswith(":20:"):
            statements.append({"opening": None, "closing": None, "entries": []})
        elif line.startswith(":60F:"):
            statements[-1]["opening"] = balance_field(":60F:", line)
        elif line.startswith(":62F:"):
            statements[-1]["closing"] = balance_field(":62F:", line)
        elif line.startswith(":61:"):
            match = re.match(r":61:(\d{6})(\d{4})?(R?[CD])[A-Z]?([0-9]+,[0-9]*)N", line)
            if not match:
                reasons.append(f"unreadable line {line!r}")
                continue
            statements[-1]["entries"].append((mt940_date(match[1]), mt940_amount(match[3], match[4])))
if not statements:
    reasons.append("no statement in the MT940 file")
for number, statement in enumerate(statements, 1):
    if statement["opening"] is None or statement["closing"] is None:
        reasons.append(f"statement {number} lacks :60F: or :62F:")
        continue
    for field in ("opening", "closing"):
        if statement[field][1] != currency:
            reasons.append(f"statement {number}: {field} balance in {statement[field][1]}")
    total = statement["opening"][2] + sum(amount for _, amount in statement["entries"])
    if total != statement["closing"][2]:
        reasons.append(f"statement {number}: opening {statement['opening'][2]} + entries = {total},"
                       f" closing {statement['closing'][2]}")
statements = [s for s in statements if s["opening"] and s["closing"]]

# AqBanking keeps the entries and, per statement, the closing balance.
entries = [f"{d.strftime('%d.%m.%Y')}|{a}" for s in statements for d, a in s["entries"]]
with open(aq_transactions_path, encoding="utf-8") as listed:
    aq_entries = [f"{d}|{Decimal(a)}" for d, a in (l.split("|") for l in listed.read().splitlines())]
if len(aq_entries) != len(entries):
    reasons.append(f"AqBanking lists {len(aq_entries)} transactions, the file has {len(entries)} :61:")
elif aq_entries != entries:
    first = next(i for i, (a, b) in enumerate(zip(aq_entries, entries)) if a != b)
    reasons.append(f"AqBanking's transaction {first + 1} is {aq_entries[first]}, :61: says {entries[first]}")
with open(context_path, encoding="utf-8") as context:
    aq_balances = [(datetime.strptime(d, "%Y%m%d").date(), c, Decimal(int(n)) / Decimal(int(q)))
                   for d, n, q, c in re.findall(
                       r'balance \{\s*char date="(\d{8})"\s*char value="(-?\d+)%2F(\d+)%3A([A-Z]{3})"',
                       context.read())]
closings = [s["closing"] for s in statements]
if aq_balances != closings:
    reasons.append(f"AqBanking's closing balances {listing(f'{d} {a}' for d, _, a in aq_balances)}"
                   f" differ from :62F: {listing(f'{d} {a}' for d, _, a in closings)}")


# The export read by itself: booked rows of the currency, by period, in time order.
def csv_amount(text):
    text = re.sub(r"[\s\u00a0\u202f]", "", text)
    text = text.replace("," if mark == "." else ".", "")
    return Decimal(text.replace(mark, "."))


def period_of(day):
    return (day.year, day.month) if period == "monthly" else day


booked = []
with open(csv_path, encoding="utf-8-sig", newline="") as export:
    for row in list(csv.reader(export))[1:]:
        if row[col_currency].strip() != currency:
            continue
        if col_impact is not None and row[col_impact].strip().casefold() in ("memo", "備考"):
            continue
        moment = datetime.strptime(row[col_date].strip() + " " + row[col_time].strip(),
                                   date_format + " %H:%M:%S")
        booked.append((moment, csv_amount(row[col_net]), csv_amount(row[col_balance])))
periods = {}
for moment, net, balance in sorted(booked, key=lambda r: r[0]):
    periods.setdefault(period_of(moment.date()), []).append((moment, net, balance))


def last_balances(rows):
    return {balance for moment, _, balance in rows if moment == rows[-1][0]}


statement_periods = []
for number, statement in enumerate(statements, 1):
    dates = {d for d, _ in statement["entries"]}
    keys = {period_of(d) for d in dates}
    if len(keys) != 1:
        reasons.append(f"statement {number} spans {len(keys)} periods")
        continue
    key = keys.pop()
    statement_periods.append(key)
    if key not in periods:
        reasons.append(f"statement {number} for {key}, which has no booked row")
    elif len(statement["entries"]) != len(periods[key]) + 1:
        reasons.append(f"statement {number} has {len(statement['entries'])} entries for"
                       f" {len(periods[key])} booked rows and their fee line")
    elif statement["closing"][2] not in last_balances(periods[key]):
        reasons.append(f"statement {number} closes with {statement['closing'][2]}, the export's"
                       f" Balance after {periods[key][-1][0]} is {listing(last_balances(periods[key]))}")
if sorted(statement_periods) != sorted(periods):
    reasons.append(f"{len(statement_periods)} statements for {len(periods)} periods with booked rows")
if statement_periods != sorted(statement_periods, reverse=(order == "descending")):
    reasons.append(f"statements not in {order} order")
# Without a break in the balance chain each statement opens where the one before closed, and the
# first opens where the export was before its first booked row.
if expected_status == "0" and periods:
    chronological = sorted(statements, key=lambda s: s["closing"][0])
    first_rows = periods[min(periods)]
    openings = {balance - net for moment, net, balance in first_rows if moment == first_rows[0][0]}
    if chronological[0]["opening"][2] not in openings:
        reasons.append(f"first statement opens with {chronological[0]['opening'][2]}, the export"
                       f" with {listing(openings)}")
    for before, after in zip(chronological, chronological[1:]):
        if after["opening"][2] != before["closing"][2]:
            reasons.append(f"statement of {after['closing'][0]} opens with {after['opening'][2]},"
                           f" the one before closed with {before['closing'][2]}")
print("\n".join(reasons))
PY

# The start of a message file on one line.
first_words() {
    head -c 200 "$1" | tr '\n' ' '
}

# check_variant FILE CURRENCY STATUS ORDER PERIOD READING... -- CONVERTER OPTIONS: prints OK or
# FAIL with the reasons; returns 1 on failure.
check_variant() {
    local file=$1 currency=$2 expected_status=$3 order=$4 period=$5
    shift 5
    local reading=()
    while [ "$1" != -- ]; do
        reading+=("$1")
        shift
    done
    shift
    local label="$file $currency $order $period"
    # A fresh folder: no Kavrel.cfg, so the defaults apply, and whatever is written shows.
    local dir="$work/$((++runs))"
    mkdir -p "$dir/out"
    local status=0
    (cd "$dir/out" && "$convert" --currency "$currency" "$@" "$exports/$file" -o "$dir/out/statements.txt") \
        >"$dir/stdout" 2>"$dir/stderr" || status=$?
    local reasons=()
    if [ "$status" -ne "$expected_status" ]; then
        reasons+=("exit status $status, expected $expected_status: $(first_words "$dir/stderr")")
    fi
    case $expected_status in
    0) [ -s "$dir/stderr" ] && reasons+=("message on stderr: $(first_words "$dir/stderr")") ;;
    2)
        [ -s "$dir/stderr" ] || reasons+=("no reason given on stderr")
        [ -z "$(ls -A "$dir/out")" ] || reasons+=("wrote $(ls -A "$dir/out" | tr '\n' ' ')")
        ;;
    4) grep -q 'not follow from the balance' "$dir/stderr" || reasons+=("no balance message on stderr") ;;
    esac
    if [ "$expected_status" -ne 2 ] && [ -f "$dir/out/statements.txt" ]; then
        local aq=(aqbanking-cli -D "$dir/aqbanking")
        if ! "${aq[@]}" import -c "$dir/context" --importer=swift --profile=SWIFT-MT940 \
            -f "$dir/out/statements.txt" 2>"$dir/aqbanking.log"; then
            reasons+=("AqBanking refused the file: $(grep -iv 'banking_update' "$dir/aqbanking.log" | head -n 3)")
        else
            "${aq[@]}" listtrans -c "$dir/context" -T '$(dateAsString)|$(valueAsString)' \
                >"$dir/transactions" 2>>"$dir/aqbanking.log"
            local found
            found=$(python3 "$work/compare.py" "$dir/out/statements.txt" "$dir/transactions" \
                "$dir/context" "$exports/$file" "$currency" "$expected_status" "$period" "$order" \
                "${reading[@]}" 2>&1) || found="compare.py failed: $found"
            while IFS= read -r reason; do
                [ -n "$reason" ] && reasons+=("$reason")
            done <<<"$found"
        fi
    elif [ "$expected_status" -ne 2 ]; then
        reasons+=("no MT940 file written")
    fi
    if [ ${#reasons[@]} -eq 0 ]; then
        echo "OK   $label"
        return 0
    fi
    local joined
    joined=$(printf '%s; ' "${reasons[@]}")
    echo "FAIL $label: ${joined%; }"
    return 1
}

runs=0
failures=0
listed=()
while read -r file currency status dates mark columns; do
    case $file in '' | '#'*) continue ;; esac
    listed+=("$file")
    if [ ! -f "$exports/$file" ]; then
        echo "FAIL $file: listed here but not in $exports"
        failures=$((failures + 1))
        continue
    fi
    for variant in "${variants[@]}"; do
        read -r order period <<<"${variant%%:*}"
        read -ra options <<<"${variant#*:}"
        # shellcheck disable=SC2086 # the columns are six words
        check_variant "$file" "$currency" "$status" "$order" "$period" "$dates" "$mark" $columns \
            -- "${options[@]}" </dev/null || failures=$((failures + 1))
    done
done <<<"$table"

# A new export in the folder needs its line in the table above.
for path in "$exports"/*.csv; do
    name=$(basename "$path")
    if [[ " ${listed[*]} " != *" $name "* ]]; then
        echo "FAIL $name: no line in the table of $0"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures conversion(s) of real exports failed" >&2
    exit 1
fi
echo "Every real export converted as expected"
