#!/usr/bin/env bash
# Converts exports into MT940, camt.053 (001.02 and 001.08) and OFX, checks each camt file against
# its ISO 20022 schema and has real readers read them: AqBanking's xml importer the camt files,
# libofx's ofxdump the OFX file. Each must read the entries, transaction IDs and balances that
# AqBanking's SWIFT importer reads from the MT940 file of the same export, which
# tests/aqbanking checks against lists worked out by hand.
# With a folder of real exports as the second argument, each of them that converts to MT940 is
# checked the same way.
# Usage: check.sh PATH/TO/kavrel-convert [REAL_EXPORTS_FOLDER]
set -euo pipefail

convert=$(realpath "${1:?usage: check.sh PATH/TO/kavrel-convert [REAL_EXPORTS_FOLDER]}")
real_exports=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
schemas=$here/../data/schemas

for tool in aqbanking-cli xmllint ofxdump; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not found: run scripts/install-deps.sh test" >&2
        exit 1
    fi
done

. "$here/../check_common.sh"
make_work_folder
. "$here/readers.sh"
cd "$work"

# The entries of a context file in file order: date|amount.
entries() {
    aq listtrans -c "$1" -T '$(dateAsString)|$(valueAsString)'
}

# The transaction IDs a camt file's entries carry for duplicate checks, in file order.
camt_ids() {
    aq listtrans -c "$1" -T '$(fiId)' | sed '/^$/d'
}

# The closing balances of a context file in file order: date|amount|currency. MT940 gives one per
# statement; camt gives its opening balances too, but only closing ones are of type booked.
closing_balances() {
    awk '
        /^ *balance \{/ { inside = 1; date = ""; value = ""; type = ""; next }
        inside && /char date=/ { split($0, q, "\""); date = q[2] }
        inside && /char value=/ { split($0, q, "\""); value = q[2] }
        inside && /char type=/ { split($0, q, "\""); type = q[2] }
        inside && /\} #balance/ {
            inside = 0
            if (type != "" && type != "booked" && type != "noted") next
            if (type == "" && want_typed) next
            split(value, v, "%3A"); split(v[1], f, "%2F")
            cents = f[1] * 100 / f[2]
            sign = cents < 0 ? "-" : ""; if (cents < 0) cents = -cents
            printf "%s.%s.%s|%s%d.%02d|%s\n", substr(date, 7, 2), substr(date, 5, 2), substr(date, 1, 4),
                sign, int(cents / 100), cents % 100, v[2]
        }' want_typed="$2" "$1"
}

# What ofxdump reads from an OFX file: its entries (date|amount, dates in the zone the exports
# give), its transaction IDs without the fee entries' own, or its ledger balance (date|amount).
ofx_read() {
    TZ=Europe/Berlin ofxdump "$1" 2>/dev/null >"$1.dump" || true
    case $2 in
    entries)
        awk '/Date posted:/ { split($0, p, ": "); date = p[2] }
             /Total money amount:/ { split($0, p, ": "); print date "|" p[2] }' "$1.dump" |
            while IFS='|' read -r date amount; do
                echo "$(TZ=Europe/Berlin date -d "$date" +%d.%m.%Y)|$amount"
            done ;;
    ids)
        sed -n 's/^ *Financial institution.s ID for this transaction: //p' "$1.dump" | grep -v '^FEE-' || true ;;
    ledger)
        local amount date
        amount=$(sed -n 's/^ *Ledger balance: //p' "$1.dump")
        date=$(sed -n 's/^ *Ledger balance date: //p' "$1.dump")
        echo "$(TZ=Europe/Berlin date -d "$date" +%d.%m.%Y)|$amount" ;;
    esac
}

same() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        fail "$what (AqBanking from MT940, then the other reader):"
        diff <(echo "$expected") <(echo "$actual") >&2 || true
    fi
}

# by_hand NAME LIST: AqBanking reads from the MT940 and camt files of every currency of LIST, and
# ofxdump from its OFX file, the entries and balances worked out by hand there, and no currency
# more is written.
by_hand() {
    local name=$1 list=$2 code
    same_currencies "$name" "$list" || return 0
    for code in $(list_currencies "$list"); do
        local files=$work/${name}_$code
        hand_check "$name $code MT940 by AqBanking" "$list" "$code" \
            "$(aqbanking_read mt940 "$files.mt940")" entries closing
        hand_check "$name $code camt.053.001.02 by AqBanking" "$list" "$code" \
            "$(aqbanking_read camt "$files.camt053")" entries opening closing
        hand_check "$name $code camt.053.001.08 by AqBanking" "$list" "$code" \
            "$(aqbanking_read camt "$files.camt08")" entries opening closing
        hand_check "$name $code OFX by ofxdump" "$list" "$code" "$(ofxdump_read "$files.ofx")" \
            ofx-entries ledger
    done
}

# check NAME FIXTURE -- CONVERTER OPTIONS: every currency of the export in every format; with
# hand_list set, also as that list worked out by hand says.
check() {
    local name=$1 input=$2 failures_before=$failures
    shift 3
    local options=("$@" --currency all --format structured --account DE89370400440532013000)
    local format status
    # Exit status 4: written, with rows whose balance does not follow (said on stderr).
    converts() {
        status=0
        "$convert" "${options[@]}" "$@" "$input" >"$work/$name.out" 2>&1 || status=$?
        [ "$status" -eq 0 ] || [ "$status" -eq 4 ]
    }
    # A real export that does not convert at all is the MT940 checks' business.
    if [ "$input_kind" = real ] && ! converts -o "$work/$name.probe"; then
        echo "skip $name: does not convert (exit status $status)"
        return
    fi
    for format in mt940 camt053 ofx; do
        if ! converts --output "$format" -o "$work/$name.$format"; then
            fail "$name: kavrel-convert --output $format exited with $status: $(cat "$work/$name.out")"
            return
        fi
    done
    converts --output camt053 --camt-version 08 -o "$work/$name.camt08" ||
        fail "$name: kavrel-convert --camt-version 08 exited with $status"
    local mt940 code
    for mt940 in "$work/$name"_*.mt940; do
        code=${mt940%.mt940}
        code=${code##*_}
        local camt02="$work/${name}_$code.camt053" camt08="$work/${name}_$code.camt08"
        local ofx="$work/${name}_$code.ofx"
        aq import -c "$work/$name.$code.mt940.ctx" --importer=swift --profile=SWIFT-MT940 -f "$mt940" ||
            { fail "$name $code: AqBanking refused the MT940 file"; continue; }
        local expected_entries expected_balances expected_ids latest
        expected_entries=$(entries "$work/$name.$code.mt940.ctx")
        expected_balances=$(closing_balances "$work/$name.$code.mt940.ctx" "")
        # The IDs as the MT940 file gives them in its /EREF/ subfields; an ID that comes again
        # (a reversal may carry the ID of what it reverses) is told apart by "-2", "-3" ...
        expected_ids=$(aq listtrans -c "$work/$name.$code.mt940.ctx" -T '$(purposeInOneLine)' |
            sed -n 's|^/EREF/\([^/]*\)/.*|\1|p' |
            awk '$0 != "" { n = ++seen[$0]; print (n > 1 ? $0 "-" n : $0) }')
        latest=$(sort -t'|' -k1.7,1.10 -k1.4,1.5 -k1.1,1.2 <<<"$expected_balances" | tail -n 1)
        local camt version
        for camt in "$camt02:02" "$camt08:08"; do
            version=${camt##*:}
            camt=${camt%:*}
            if ! xmllint --noout --schema "$schemas/camt.053.001.$version.xsd" "$camt" 2>"$camt.xsd.log"; then
                fail "$name $code: camt.053.001.$version file does not match its schema:"
                cat "$camt.xsd.log" >&2
                continue
            fi
            aq import -c "$camt.ctx" --importer=xml --profile=camt_053_001_04 -f "$camt" ||
                { fail "$name $code: AqBanking refused the camt.053.001.$version file"; continue; }
            same "$name $code camt.053.001.$version entries" "$expected_entries" "$(entries "$camt.ctx")"
            same "$name $code camt.053.001.$version closing balances" "$expected_balances" \
                "$(closing_balances "$camt.ctx" typed)"
            same "$name $code camt.053.001.$version transaction IDs" "$expected_ids" "$(camt_ids "$camt.ctx")"
        done
        same "$name $code OFX entries" "$expected_entries" "$(ofx_read "$ofx" entries)"
        # Without IDs in the export the OFX file makes its own, one per entry.
        if [ -n "$expected_ids" ]; then
            same "$name $code OFX transaction IDs" "$expected_ids" "$(ofx_read "$ofx" ids)"
        fi
        local repeated
        repeated=$(sed -n 's/^ *Financial institution.s ID for this transaction: //p' "$ofx.dump" | sort | uniq -d)
        [ -z "$repeated" ] || fail "$name $code: OFX transaction IDs repeat: $repeated"
        same "$name $code OFX ledger balance" "$(cut -d'|' -f1,2 <<<"$latest")" "$(ofx_read "$ofx" ledger)"
    done
    [ -z "$hand_list" ] || by_hand "$name" "$hand_list"
    if [ "$failures" -eq "$failures_before" ]; then
        echo "ok   $name"
    fi
}

data=$here/../aqbanking/data
input_kind=fixture
hand_list=
check worked_example "$here/../data/worked_example.csv" --
hand_list=$here/expected/example.txt
check example "$here/../../examples/example.csv" -- --order descending
for order in ascending descending; do
    for fixture in three_months activity_oldest_first activity_newest_first lf_quoted_fields names; do
        hand_list=
        [ "$fixture-$order" != activity_oldest_first-descending ] ||
            hand_list=$here/expected/activity_oldest_first.txt
        check "$fixture-$order" "$data/$fixture.csv" -- --order "$order"
    done
done
hand_list=
check three_months-daily "$data/three_months.csv" -- --period daily
check names-standard "$data/names.csv" -- --dialect standard
if [ -n "$real_exports" ] && [ -d "$real_exports" ]; then
    input_kind=real
    for export in "$real_exports"/*.csv; do
        check "real-$(basename "$export" .csv)" "$export" --
    done
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; AqBanking's messages:" >&2
    cat "$work/aqbanking.log" >&2
    exit 1
fi
