#!/usr/bin/env bash
# Converts the exports in data/ (and the worked example, in both dialects) with kavrel-convert
# and has AqBanking's SWIFT importer read the results: a bookkeeping program must see every entry,
# amount, purpose and closing balance we meant.
# The expected lists below were worked out by hand from the exports.
# Usage: check.sh PATH/TO/kavrel-convert
set -euo pipefail

convert=$(realpath "${1:?usage: check.sh PATH/TO/kavrel-convert}")
data=$(cd "$(dirname "$0")/data" && pwd)
worked_example=$(cd "$(dirname "$0")/../data" && pwd)/worked_example.csv

if ! command -v aqbanking-cli >/dev/null; then
    echo "aqbanking-cli not found: install the Debian package aqbanking-tools" >&2
    exit 1
fi

. "$(dirname "${BASH_SOURCE[0]}")/../check_common.sh"
make_work_folder
# No Kavrel.cfg here, so only the options given below shape the conversion.
cd "$work"
touch "$work/aqbanking.log"

# AqBanking wants a configuration folder even for importing into a context file: a fresh one.
aq() {
    aqbanking-cli -D "$work/aqbanking" "$@" 2>>"$work/aqbanking.log"
}

# The transactions of a context file as AqBanking lists them: date|amount|purpose|key|reference.
# AqBanking reads a SEPA code such as NDDT005 as the key DDT and the reference 005.
# With mask_non_ascii set, each run of bytes outside printable ASCII in the list is shown as "?":
# AqBanking reads UTF-8 letters outside Latin-1 as Latin-1 bytes, which only the standard dialect
# avoids.
mask_non_ascii=
transactions() {
    aq listtrans -c "$1" -T '$(dateAsString)|$(valueAsString)|$(purposeInOneLine)|$(transactionKey)|$(customerReference)' |
        if [ -n "$mask_non_ascii" ]; then LC_ALL=C sed 's/[^ -~]\{1,\}/?/g'; else cat; fi
}

# Every balance AqBanking keeps in a context file: date|amount|currency. It keeps the closing
# balance (:62F:) of each statement, in file order; listbal shows only the latest one.
balances() {
    awk '
        /^ *balance \{/ { inside = 1; date = ""; value = ""; next }
        inside && /char date=/ { split($0, q, "\""); date = q[2] }
        inside && /char value=/ { split($0, q, "\""); value = q[2] }
        inside && /\} #balance/ {
            inside = 0
            # value is "numerator%2Fdenominator%3ACURRENCY"
            split(value, v, "%3A"); split(v[1], f, "%2F")
            cents = f[1] * 100 / f[2]
            sign = cents < 0 ? "-" : ""; if (cents < 0) cents = -cents
            printf "%s.%s.%s|%s%d.%02d|%s\n", substr(date, 7, 2), substr(date, 5, 2), substr(date, 1, 4),
                sign, int(cents / 100), cents % 100, v[2]
        }' "$1"
}

# check NAME FIXTURE ORDER EXPECTED_TRANSACTIONS EXPECTED_BALANCES ACCOUNT -- CONVERTER OPTIONS
# FIXTURE is a file in data/ or a full path.
# The expectations are in descending order, the order of the export; for ascending order the
# converter reverses the statements and the entries inside each, which reverses both lists whole.
check() {
    local name=$1 fixture=$2 order=$3 expected_transactions=$4 expected_balances=$5 account=$6
    shift 7
    local mt940="$work/$name.txt" context="$work/$name.ctx" failures_before=$failures
    local input=$data/$fixture
    [[ $fixture == /* ]] && input=$fixture
    if [ "$order" = ascending ]; then
        expected_transactions=$(tac <<<"$expected_transactions")
        expected_balances=$(tac <<<"$expected_balances")
    fi
    local status=0
    "$convert" --order "$order" "$@" -o "$mt940" "$input" >"$work/$name.out" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$name: kavrel-convert exited with $status: $(cat "$work/$name.out")"
        return
    fi
    if ! aq import -c "$context" --importer=swift --profile=SWIFT-MT940 -f "$mt940"; then
        fail "$name: aqbanking-cli import refused $mt940 (see below)"
        cat "$work/aqbanking.log" >&2
        return
    fi
    local actual
    actual=$(transactions "$context")
    if [ "$actual" != "$expected_transactions" ]; then
        fail "$name: transactions differ (expected, then AqBanking's):"
        diff <(echo "$expected_transactions") <(echo "$actual") >&2 || true
    fi
    actual=$(balances "$context")
    if [ "$actual" != "$expected_balances" ]; then
        fail "$name: closing balances differ (expected, then AqBanking's):"
        diff <(echo "$expected_balances") <(echo "$actual") >&2 || true
    fi
    # The latest closing balance, with the account from the :25: line.
    local latest
    latest=$(sort -t'|' -k1.7,1.10 -k1.4,1.5 -k1.1,1.2 <<<"$expected_balances" | tail -n 1)
    IFS='|' read -r latest_date latest_amount _ <<<"$latest"
    actual=$(aq listbal -c "$context" -bt noted)
    if [ "$actual" != "$latest_date"$'\t'"$latest_amount"$'\t'"$account" ]; then
        fail "$name: listbal gave '$actual', expected $latest_date $latest_amount $account"
    fi
    if [ "$failures" -eq "$failures_before" ]; then
        echo "ok   $name"
    fi
}

unstructured=(--format unstructured --account 12-3456 --invoice-prefix INVOICE --language 1)
structured=(--format structured --account DE89370400440532013000 --invoice-prefix INVOICE --language 1)
# 12-3456: the hyphen is dropped and the digits padded to ten.
unstructured_account=0000123456
structured_account=DE89370400440532013000

# three_months.csv: EUR activities from January to March 2023 with USD ones between them (the
# first and the last line are USD); EUR balance 100.00 before the first activity.
monthly_unstructured='15.03.2023|600.00|INVOICE 1007    Frank Weber|DDT|092
01.03.2023|-1500.00|INVOICE 1006    Eve'"'"'s Office Supplies|DDT|005
15.03.2023|-9.30|Paypal fee month 03 Paypal|DDT|005
28.02.2023|10.00|INVOICE 1005    Dave Jones|DDT|092
03.02.2023|-283.15|INVOICE 1004    Carol Dupont|DDT|005
28.02.2023|-0.64|Paypal fee month 02 Paypal|DDT|005
20.01.2023|1200.00|INVOICE 1003    Bob Smith|DDT|092
20.01.2023|-30.00|INVOICE 1002    Müller, Hans|DDT|005
05.01.2023|50.00|INVOICE 1001    Alice Martin|DDT|092
20.01.2023|-36.85|Paypal fee month 01 Paypal|DDT|092'
monthly_balances='15.03.2023|100.06|EUR
28.02.2023|1009.36|EUR
20.01.2023|1283.15|EUR'

monthly_structured='15.03.2023|600.00|/EREF/1FW22222222222222/TRTP/Express Checkout Payment/NAME/Frank Weber/ADDR/Lindenweg 5, 80331 München, Germany/REMI/INVOICE 1007|DDT|092
01.03.2023|-1500.00|/EREF/2EO33333333333333/TRTP/General Payment/NAME/Eve'"'"'s Office Supplies/ADDR//REMI/INVOICE 1006|DDT|005
15.03.2023|-9.30|/NAME/Paypal/REMI/Paypal fee month 03|DDT|005
28.02.2023|10.00|/EREF/3DJ44444444444444/TRTP/Website Payment/NAME/Dave Jones/ADDR/12 High Street, Bath, BA1 1AA, United Kingdom/REMI/INVOICE 1005|DDT|092
03.02.2023|-283.15|/EREF/5CD66666666666666/TRTP/Payment Refund/NAME/Carol Dupont/ADDR/3 rue de la Paix, 75002 Paris, France/REMI/INVOICE 1004|DDT|005
28.02.2023|-0.64|/NAME/Paypal/REMI/Paypal fee month 02|DDT|005
20.01.2023|1200.00|/EREF/6BS77777777777777/TRTP/Express Checkout Payment/NAME/Bob Smith/ADDR//REMI/INVOICE 1003|DDT|092
20.01.2023|-30.00|/EREF/7MH88888888888888/TRTP/General Payment/NAME/Müller, Hans/ADDR/Hauptstraße 1, 10115 Berlin, Germany/REMI/INVOICE 1002|DDT|005
05.01.2023|50.00|/EREF/9AM00000000000000/TRTP/Website Payment/NAME/Alice Martin/ADDR/Rue Neuve 10, 1000 Bruxelles, Belgium/REMI/INVOICE 1001|DDT|092
20.01.2023|-36.85|/NAME/Paypal/REMI/Paypal fee month 01|DDT|092'

# Daily: Bob's and Hans Müller's activities share 20 January; Eve's leaves the balance below zero.
daily_unstructured='15.03.2023|600.00|INVOICE 1007    Frank Weber|DDT|092
15.03.2023|-9.30|Paypal fee day 15 month 03 Paypal|DDT|092
01.03.2023|-1500.00|INVOICE 1006    Eve'"'"'s Office Supplies|DDT|005
01.03.2023|0.00|Paypal fee day 01 month 03 Paypal|DDT|005
28.02.2023|10.00|INVOICE 1005    Dave Jones|DDT|092
28.02.2023|-0.64|Paypal fee day 28 month 02 Paypal|DDT|092
03.02.2023|-283.15|INVOICE 1004    Carol Dupont|DDT|005
03.02.2023|0.00|Paypal fee day 03 month 02 Paypal|DDT|005
20.01.2023|1200.00|INVOICE 1003    Bob Smith|DDT|092
20.01.2023|-30.00|INVOICE 1002    Müller, Hans|DDT|005
20.01.2023|-35.10|Paypal fee day 20 month 01 Paypal|DDT|005
05.01.2023|50.00|INVOICE 1001    Alice Martin|DDT|092
05.01.2023|-1.75|Paypal fee day 05 month 01 Paypal|DDT|092'
daily_balances='15.03.2023|100.06|EUR
01.03.2023|-490.64|EUR
28.02.2023|1009.36|EUR
03.02.2023|1000.00|EUR
20.01.2023|1283.15|EUR
05.01.2023|148.25|EUR'

daily_structured='15.03.2023|600.00|/EREF/1FW22222222222222/TRTP/Express Checkout Payment/NAME/Frank Weber/ADDR/Lindenweg 5, 80331 München, Germany/REMI/INVOICE 1007|DDT|092
15.03.2023|-9.30|/NAME/Paypal/REMI/Paypal fee day 15 month 03|DDT|092
01.03.2023|-1500.00|/EREF/2EO33333333333333/TRTP/General Payment/NAME/Eve'"'"'s Office Supplies/ADDR//REMI/INVOICE 1006|DDT|005
01.03.2023|0.00|/NAME/Paypal/REMI/Paypal fee day 01 month 03|DDT|005
28.02.2023|10.00|/EREF/3DJ44444444444444/TRTP/Website Payment/NAME/Dave Jones/ADDR/12 High Street, Bath, BA1 1AA, United Kingdom/REMI/INVOICE 1005|DDT|092
28.02.2023|-0.64|/NAME/Paypal/REMI/Paypal fee day 28 month 02|DDT|092
03.02.2023|-283.15|/EREF/5CD66666666666666/TRTP/Payment Refund/NAME/Carol Dupont/ADDR/3 rue de la Paix, 75002 Paris, France/REMI/INVOICE 1004|DDT|005
03.02.2023|0.00|/NAME/Paypal/REMI/Paypal fee day 03 month 02|DDT|005
20.01.2023|1200.00|/EREF/6BS77777777777777/TRTP/Express Checkout Payment/NAME/Bob Smith/ADDR//REMI/INVOICE 1003|DDT|092
20.01.2023|-30.00|/EREF/7MH88888888888888/TRTP/General Payment/NAME/Müller, Hans/ADDR/Hauptstraße 1, 10115 Berlin, Germany/REMI/INVOICE 1002|DDT|005
20.01.2023|-35.10|/NAME/Paypal/REMI/Paypal fee day 20 month 01|DDT|005
05.01.2023|50.00|/EREF/9AM00000000000000/TRTP/Website Payment/NAME/Alice Martin/ADDR/Rue Neuve 10, 1000 Bruxelles, Belgium/REMI/INVOICE 1001|DDT|092
05.01.2023|-1.75|/NAME/Paypal/REMI/Paypal fee day 05 month 01|DDT|092'

# The USD activities of the same export, one a month; the last line of the export is one of them.
usd_monthly='31.03.2023|20.00|INVOICE     Grace Lee|DDT|092
31.03.2023|-1.00|Paypal fee month 03 Paypal|DDT|092
14.02.2023|-5.00|INVOICE     Heidi Klein|DDT|005
14.02.2023|0.00|Paypal fee month 02 Paypal|DDT|005
12.01.2023|105.00|INVOICE     Ivan Petrov|DDT|092
12.01.2023|0.00|Paypal fee month 01 Paypal|DDT|092
30.12.2022|10.00|INVOICE     Judy Chen|DDT|092
30.12.2022|0.00|Paypal fee month 12 Paypal|DDT|092'
usd_balances='31.03.2023|129.00|USD
14.02.2023|110.00|USD
12.01.2023|115.00|USD
30.12.2022|10.00|USD'

# lf_quoted_fields.csv: LF line ends, a doubled quote in a name, a line break inside a quoted
# address (it must not start a new MT940 line), a balance below zero, a GBP line last.
quoted_structured='02.05.2023|-1250.00|/EREF/5TB31313131313131/TRTP/General Payment/NAME/Tom "Tiny" Baker/ADDR/Flat 2 5 Mill Lane, Leeds/REMI/INVOICE 2002|DDT|005
02.05.2023|0.00|/NAME/Paypal/REMI/Paypal fee month 05|DDT|005
29.04.2023|1234.56|/EREF/4AG41414141414141/TRTP/Website Payment/NAME/Ana García/ADDR//REMI/INVOICE 2001|DDT|092
29.04.2023|-44.08|/NAME/Paypal/REMI/Paypal fee month 04|DDT|092'
quoted_balances='02.05.2023|-79.52|EUR
29.04.2023|1170.48|EUR'

# activity_oldest_first.csv: a 41-column activity download, oldest first, EUR and USD (EUR 250.00
# and USD 40.00 before it). Not booked: a General Authorization (Memo) and the Completed twin of
# the USD withdrawal, whose Pending row is the Debit. Anna's refund gives 1.28 of its fee back.
# The card deposit of 22 February comes in the file before the purchase it pays for; the balance
# chain puts the purchase first. Rows without name or invoice keep their empty fields.
activity_eur='28.03.2024|80.00|/EREF/9EJ90000000000009/TRTP/Website Payment/NAME/Erik Jansen/ADDR/Prinsengracht 7/REMI/INVOICE 3004|DDT|092
05.03.2024|-40.00|/EREF/7AS70000000000007/TRTP/Payment Refund/NAME/Anna Schmidt/ADDR/Gartenstraße 4/REMI/INVOICE 3001|DDT|005
28.03.2024|-1.39|/NAME/Paypal/REMI/Paypal fee month 03|DDT|005
22.02.2024|35.00|/EREF/4GD40000000000004/TRTP/General Card Deposit/NAME//ADDR//REMI/INVOICE |DDT|092
22.02.2024|-35.00|/EREF/5CL50000000000005/TRTP/Express Checkout Payment/NAME/Café Lumen/ADDR//REMI/INVOICE CL-2291|DDT|005
03.02.2024|120.00|/EREF/1AS10000000000001/TRTP/Website Payment/NAME/Anna Schmidt/ADDR/Gartenstraße 4/REMI/INVOICE 3001|DDT|092
22.02.2024|-3.83|/NAME/Paypal/REMI/Paypal fee month 02|DDT|092'
activity_eur_balances='28.03.2024|404.78|EUR
22.02.2024|366.17|EUR'

activity_usd='18.03.2024|25.00|INVOICE 3003    Dana Whitfield|DDT|092
18.03.2024|-1.17|Paypal fee month 03 Paypal|DDT|092
27.02.2024|-50.00|INVOICE     |DDT|005
14.02.2024|60.00|INVOICE 3002    Brian Cole|DDT|092
27.02.2024|-2.39|Paypal fee month 02 Paypal|DDT|092'
activity_usd_balances='18.03.2024|71.44|USD
27.02.2024|47.61|USD'

# worked_example.csv with the default settings: Carol's 2.50 in February on a balance of 0.00,
# Bob's 100.00 with a fee of 2.50 and Alice's payment of 10.00 in March. The standard dialect
# adds the entry date to every :61: line and drops the :940: line: AqBanking must find the same.
worked_example_transactions='31.03.2023|-10.00|INVOICE 1001    Alice|DDT|005
15.03.2023|100.00|INVOICE 1002    Bob|DDT|092
31.03.2023|-2.50|Paypal fee month 03 Paypal|DDT|092
28.02.2023|2.50|INVOICE 1003    Carol|DDT|092
28.02.2023|0.00|Paypal fee month 02 Paypal|DDT|092'
worked_example_balances='31.03.2023|90.00|EUR
28.02.2023|2.50|EUR'

# names.csv: what made AqBanking refuse the file (a brace), split a purpose ("@@") or garble it
# (Polish, Russian and Chinese letters), and a type of 300 characters; EUR from 0.00, no fees.
# The standard dialect writes the names in Latin letters and the type in six lines of at most 65
# characters, shortened where the reference, name and invoice would not fit; AqBanking joins the
# lines with a blank. The designed dialect keeps the letters and the long line as they are and
# mends only the braces (as parentheses) and "@@" (as "@ @", of which AqBanking shows the blank).
description='Handmade oak furniture, delivered and assembled on site'
description="$description $description $description $description $description $description"
names_standard_structured='18.03.2023|5.00|/EREF/6LD00000000000006/TRTP/'"${description:0:279}"' /NAME/Long Description Ltd/ADDR//REMI/INVOICE 5006|DDT|092
17.03.2023|-50.00|/EREF/5WX00000000000005/TRTP/Website Payment /NAME/wang xiao ming/ADDR//REMI/INVOICE 5005|DDT|005
16.03.2023|40.00|/EREF/4DM00000000000004/TRTP/Website Payment/NAME/Dmitrij /ADDR//REMI/INVOICE 5004|DDT|092
15.03.2023|30.00|/EREF/3LZ00000000000003/TRTP/Website Payment/NAME/Lukasz Zolc /ADDR/ul. Dluga 1, Gdansk/REMI/INVOICE 5003|DDT|092
14.03.2023|20.00|/EREF/2AB00000000000002/TRTP/Website Payment/NAME/a(at)(at)b /ADDR//REMI/INVOICE 5002|DDT|092
13.03.2023|10.00|/EREF/1EV00000000000001/TRTP/Website Payment/NAME/(Evil) Corp /ADDR//REMI/INVOICE 5001|DDT|092
18.03.2023|0.00|/NAME/Paypal/REMI/Paypal fee month 03|DDT|092'
names_standard_unstructured='18.03.2023|5.00|INVOICE 5006    Long Description Ltd|DDT|092
17.03.2023|-50.00|INVOICE 5005    wang xiao ming|DDT|005
16.03.2023|40.00|INVOICE 5004    Dmitrij|DDT|092
15.03.2023|30.00|INVOICE 5003    Lukasz Zolc|DDT|092
14.03.2023|20.00|INVOICE 5002    a(at)(at)b|DDT|092
13.03.2023|10.00|INVOICE 5001    (Evil) Corp|DDT|092
18.03.2023|0.00|Paypal fee month 03 Paypal|DDT|092'
names_designed_structured='18.03.2023|5.00|/EREF/6LD00000000000006/TRTP/'"${description:0:300}"'/NAME/Long Description Ltd/ADDR//REMI/INVOICE 5006|DDT|092
17.03.2023|-50.00|/EREF/5WX00000000000005/TRTP/Website Payment/NAME/?/ADDR//REMI/INVOICE 5005|DDT|005
16.03.2023|40.00|/EREF/4DM00000000000004/TRTP/Website Payment/NAME/?/ADDR//REMI/INVOICE 5004|DDT|092
15.03.2023|30.00|/EREF/3LZ00000000000003/TRTP/Website Payment/NAME/?ukasz ?/ADDR/ul. D?uga 1, Gda?sk/REMI/INVOICE 5003|DDT|092
14.03.2023|20.00|/EREF/2AB00000000000002/TRTP/Website Payment/NAME/a b/ADDR//REMI/INVOICE 5002|DDT|092
13.03.2023|10.00|/EREF/1EV00000000000001/TRTP/Website Payment/NAME/(Evil) Corp/ADDR//REMI/INVOICE 5001|DDT|092
18.03.2023|0.00|/NAME/Paypal/REMI/Paypal fee month 03|DDT|092'
names_designed_unstructured='18.03.2023|5.00|INVOICE 5006    Long Description Ltd|DDT|092
17.03.2023|-50.00|INVOICE 5005    ?|DDT|005
16.03.2023|40.00|INVOICE 5004    ?|DDT|092
15.03.2023|30.00|INVOICE 5003    ?ukasz ?|DDT|092
14.03.2023|20.00|INVOICE 5002    a b|DDT|092
13.03.2023|10.00|INVOICE 5001    (Evil) Corp|DDT|092
18.03.2023|0.00|Paypal fee month 03 Paypal|DDT|092'
names_balances='18.03.2023|55.00|EUR'

# same_statements NAME TWIN ORDER -- OPTIONS: the export's rows in the other order must give the
# very bytes that check NAME wrote.
same_statements() {
    local name=$1 twin=$2 order=$3
    shift 4
    local status=0
    "$convert" --order "$order" "$@" -o "$work/$name-twin.txt" "$data/$twin" >"$work/$name-twin.out" 2>&1 ||
        status=$?
    if [ "$status" -ne 0 ]; then
        fail "$name-twin: kavrel-convert exited with $status: $(cat "$work/$name-twin.out")"
    elif ! cmp "$work/$name.txt" "$work/$name-twin.txt" >&2; then
        fail "$name-twin: $twin gives other MT940 bytes than the oldest-first export"
    else
        echo "ok   $name-twin"
    fi
}

for order in descending ascending; do
    check "monthly-unstructured-$order" three_months.csv $order "$monthly_unstructured" "$monthly_balances" \
        $unstructured_account -- --period monthly --currency EUR "${unstructured[@]}"
    check "monthly-structured-$order" three_months.csv $order "$monthly_structured" "$monthly_balances" \
        $structured_account -- --period monthly --currency EUR "${structured[@]}"
    check "daily-unstructured-$order" three_months.csv $order "$daily_unstructured" "$daily_balances" \
        $unstructured_account -- --period daily --currency EUR "${unstructured[@]}"
    check "daily-structured-$order" three_months.csv $order "$daily_structured" "$daily_balances" \
        $structured_account -- --period daily --currency EUR "${structured[@]}"
    check "usd-monthly-$order" three_months.csv $order "$usd_monthly" "$usd_balances" \
        $unstructured_account -- --period monthly --currency USD "${unstructured[@]}"
    check "quoted-fields-$order" lf_quoted_fields.csv $order "$quoted_structured" "$quoted_balances" \
        $structured_account -- --period monthly --currency EUR "${structured[@]}"
    check "activity-eur-$order" activity_oldest_first.csv $order "$activity_eur" "$activity_eur_balances" \
        $structured_account -- --period monthly --currency EUR "${structured[@]}"
    same_statements "activity-eur-$order" activity_newest_first.csv $order \
        -- --period monthly --currency EUR "${structured[@]}"
    check "activity-usd-$order" activity_oldest_first.csv $order "$activity_usd" "$activity_usd_balances" \
        $unstructured_account -- --period monthly --currency USD "${unstructured[@]}"
    same_statements "activity-usd-$order" activity_newest_first.csv $order \
        -- --period monthly --currency USD "${unstructured[@]}"
    for dialect in designed standard; do
        [ $dialect = designed ] && mask_non_ascii=yes
        names_structured=names_${dialect}_structured names_unstructured=names_${dialect}_unstructured
        check "names-$dialect-structured-$order" names.csv $order "${!names_structured}" "$names_balances" \
            $structured_account -- --period monthly --currency EUR --dialect $dialect "${structured[@]}"
        check "names-$dialect-unstructured-$order" names.csv $order "${!names_unstructured}" "$names_balances" \
            $unstructured_account -- --period monthly --currency EUR --dialect $dialect "${unstructured[@]}"
        mask_non_ascii=
        check "worked-example-$dialect-$order" "$worked_example" $order "$worked_example_transactions" \
            "$worked_example_balances" 0123456789 -- --invoice-prefix INVOICE --dialect $dialect
    done
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; AqBanking's messages:" >&2
    grep -v 'banking_update\.c' "$work/aqbanking.log" >&2 || true
    exit 1
fi
echo "AqBanking read every converted file as expected"
