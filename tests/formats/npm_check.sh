#!/usr/bin/env bash
# Has the npm readers of camt.053 (camt-parser) and OFX (ofx-js) read what kavrel-convert writes
# (tests/readers/read_formats.mjs prints what each saw, and what each leaves out): the entries,
# transaction IDs and balances of the lists worked out by hand in expected/, from camt.053.001.02,
# camt.053.001.08 and OFX. With a folder of real exports as the second argument, each of them that
# converts must give each reader the entry count, entry sum and newest closing balance per
# currency that AqBanking reads from the MT940 file of the same settings.
# Usage: npm_check.sh PATH/TO/kavrel-convert [REAL_EXPORTS_FOLDER]
# Exits 77 (CTest's skip) while the npm packages are not installed: npm ci --prefix tests/readers.
set -euo pipefail

convert=$(realpath "${1:?usage: npm_check.sh PATH/TO/kavrel-convert [REAL_EXPORTS_FOLDER]}")
real_exports=${2:+$(realpath -m "$2")}
here=$(cd "$(dirname "$0")" && pwd)
readers=$(cd "$here/../readers" && pwd)

if [ ! -d "$readers/node_modules" ]; then
    echo "skipped: no $readers/node_modules (npm ci --prefix tests/readers installs the readers)"
    exit 77
fi
for tool in node aqbanking-cli; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not found: run scripts/install-deps.sh test" >&2
        exit 1
    fi
done

. "$here/../check_common.sh"
make_work_folder
. "$here/readers.sh"
# No Kavrel.cfg here, so only the options given below shape the conversion.
cd "$work"
touch "$work/aqbanking.log" "$work/readers.log"

npm_read() {
    node "$readers/read_formats.mjs" "$@" 2>>"$work/readers.log"
}

# convert NAME INPUT OPTIONS...: every currency of INPUT into NAME_CCY.mt940, .camt02 (001.02),
# .camt08 (001.08) and .ofx. Exit status 4 (written, with rows whose balance does not follow)
# counts as converted.
convert() {
    local name=$1 input=$2 format status
    shift 2
    local options=("$@" --currency all --format structured --account DE89370400440532013000)
    for format in mt940 camt02 camt08 ofx; do
        local chosen=(--output "$format")
        [ "$format" = camt02 ] && chosen=(--output camt053)
        [ "$format" = camt08 ] && chosen=(--output camt053 --camt-version 08)
        status=0
        "$convert" "${options[@]}" "${chosen[@]}" -o "$work/$name.$format" "$input" \
            >"$work/$name.$format.out" 2>&1 || status=$?
        if [ "$status" -ne 0 ] && [ "$status" -ne 4 ]; then
            echo "kavrel-convert --output $format exited with $status:" \
                "$(cat "$work/$name.$format.out")"
            return 1
        fi
    done
}

# by_hand NAME LIST INPUT OPTIONS...: each npm reader reads every currency of LIST from the files
# of its format, and no currency more is written.
by_hand() {
    local name=$1 list=$2 message code
    shift 2
    if ! message=$(convert "$name" "$@"); then
        fail "$name: $message"
        return
    fi
    same_currencies "$name" "$list" || return 0
    for code in $(list_currencies "$list"); do
        local files=$work/${name}_$code
        hand_check "$name $code camt.053.001.02 by camt-parser" "$list" "$code" \
            "$(npm_read camt-parser "$files.camt02")" entries opening closing
        hand_check "$name $code camt.053.001.08 by camt-parser" "$list" "$code" \
            "$(npm_read camt-parser "$files.camt08")" entries opening closing
        hand_check "$name $code OFX by ofx-js" "$list" "$code" \
            "$(npm_read ofx-js "$files.ofx")" ofx-entries ledger
    done
}

# real NAME EXPORT: the npm readers' sums of each currency equal AqBanking's from the MT940 file.
real() {
    local name=$1 mt940 code
    if ! convert "$name" "$2" >/dev/null; then
        echo "skip $name: does not convert"
        return
    fi
    for mt940 in "$work/$name"_*.mt940; do
        code=${mt940%.mt940}
        code=${code##*_}
        local files=${mt940%.mt940} expected failures_before=$failures
        expected=$(reading_sums "$(aqbanking_read mt940 "$mt940")")
        # A file of no entries (or one AqBanking refused) would let refusals agree.
        if [[ $expected == "entries 0 "* ]]; then
            fail "$name $code: AqBanking read no entry from the MT940 file"
            continue
        fi
        sums_agree "$name $code camt.053.001.02 by camt-parser" "$expected" \
            "$(reading_sums "$(npm_read camt-parser "$files.camt02")")"
        sums_agree "$name $code camt.053.001.08 by camt-parser" "$expected" \
            "$(reading_sums "$(npm_read camt-parser "$files.camt08")")"
        sums_agree "$name $code OFX by ofx-js" "$expected" \
            "$(reading_sums "$(npm_read ofx-js "$files.ofx")")"
        [ "$failures" -ne "$failures_before" ] || echo "ok   $name $code: $expected"
    done
}

by_hand example "$here/expected/example.txt" "$here/../../examples/example.csv" --order descending
by_hand activity_oldest_first "$here/expected/activity_oldest_first.txt" \
    "$here/../aqbanking/data/activity_oldest_first.csv" --order descending
if [ -n "$real_exports" ] && [ -d "$real_exports" ]; then
    for export in "$real_exports"/*.csv; do
        real "real-$(basename "$export" .csv)" "$export"
    done
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; the readers' messages:" >&2
    cat "$work/readers.log" >&2
    exit 1
fi
echo "The npm readers read every converted file as expected"
