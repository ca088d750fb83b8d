# Sourced by the format checks, after check_common.sh and make_work_folder: AqBanking and ofxdump
# read a file into the plain lines that tests/readers/read_formats.mjs prints for the npm readers
# (entry DATE CENTS ID, opening/closing/ledger DATE CENTS CCY), so that every reader is held to
# the same lines: those of a list worked out by hand (expected/*.txt), or the sums of another
# reader.

# AqBanking wants a configuration folder even for importing into a context file: a fresh one.
aq() {
    aqbanking-cli -D "$work/aqbanking" "$@" 2>>"$work/aqbanking.log"
}

# Signed cents from an amount text such as "-1250.00" or "5.5", for awk.
awk_cents='
    function cents(text,    negative, parts, count) {
        negative = text ~ /^-/
        sub(/^[-+]/, "", text)
        count = split(text, parts, ".")
        text = parts[1] * 100 + (count > 1 ? substr(parts[2] "00", 1, 2) : 0)
        return negative ? -text : text
    }'

# aqbanking_read mt940|camt FILE: what AqBanking's SWIFT or xml importer reads. The MT940 file
# gives the transaction ID in its :86: field's /EREF/ subfield and only closing balances (:62F:).
# From camt AqBanking takes the ID of type FI-UMSATZ-ID (Refs/Prtry), not AcctSvcrRef, and keeps
# the opening balance (OPBD) with the type "unknown", the closing one (CLBD) as "booked".
aqbanking_read() {
    local format=$1 file=$2 context=$2.aqbanking.ctx
    if [ "$format" = mt940 ]; then
        aq import -c "$context" --importer=swift --profile=SWIFT-MT940 -f "$file"
    else
        aq import -c "$context" --importer=xml --profile=camt_053_001_04 -f "$file"
    fi || { echo refused; return 0; }
    aq listtrans -c "$context" -T '$(dateAsString)|$(valueAsString)|$(fiId)|$(purposeInOneLine)' |
        awk -F'|' -v format="$format" "$awk_cents"'
            {
                split($1, day, ".")
                id = $3
                if (format == "mt940")
                    id = match($4, /^\/EREF\/[^\/]*/) ? substr($4, 7, RLENGTH - 6) : ""
                printf "entry %s-%s-%s %d %s\n", day[3], day[2], day[1], cents($2),
                    id == "" ? "-" : id
            }'
    awk '
        /^ *balance \{/ { inside = 1; date = ""; value = ""; type = ""; next }
        inside && /char date=/ { split($0, q, "\""); date = q[2] }
        inside && /char value=/ { split($0, q, "\""); value = q[2] }
        inside && /char type=/ { split($0, q, "\""); type = q[2] }
        inside && /\} #balance/ {
            inside = 0
            # value is "numerator%2Fdenominator%3ACURRENCY"
            split(value, v, "%3A"); split(v[1], f, "%2F")
            printf "%s %s-%s-%s %d %s\n", type == "unknown" ? "opening" : "closing",
                substr(date, 1, 4), substr(date, 5, 2), substr(date, 7, 2), f[1] * 100 / f[2], v[2]
        }' "$context"
}

# ofxdump_read FILE: what libofx reads from an OFX file, its dates in the zone the exports give.
ofxdump_read() {
    local dump=$1.ofxdump
    if ! TZ=Europe/Berlin ofxdump "$1" >"$dump" 2>"$dump.log"; then
        echo refused
        return 0
    fi
    awk "$awk_cents"'
        # "Thu Mar 28 11:30:00 2024 CET"
        function day(text,    word, month) {
            split(text, word, " ")
            month = (index("JanFebMarAprMayJunJulAugSepOctNovDec", word[2]) + 2) / 3
            return sprintf("%s-%02d-%02d", word[5], month, word[3])
        }
        function value(line) { sub(/^[^:]*: /, "", line); return line }
        function finish() {
            if (block == "transaction")
                printf "entry %s %d %s\n", date, cents(amount), id == "" ? "-" : id
            if (block == "statement")
                printf "ledger %s %d %s\n", ledger_date, cents(ledger), currency
            block = ""; date = ""; amount = ""; id = ""
        }
        /^ofx_proc_/ { finish(); block = $0; sub(/^ofx_proc_/, "", block); sub(/\(.*/, "", block) }
        block == "transaction" && /^ *Date posted:/ { date = day(value($0)) }
        block == "transaction" && /^ *Total money amount:/ { amount = value($0) }
        block == "transaction" && /^ *Financial institution.s ID for this transaction:/ {
            id = value($0)
        }
        block == "statement" && /^ *Default Currency:/ { currency = value($0) }
        block == "statement" && /^ *Ledger balance:/ { ledger = value($0) }
        block == "statement" && /^ *Ledger balance date:/ { ledger_date = day(value($0)) }
        END { finish() }' "$dump"
}

# hand_view LIST CURRENCY KIND: the lines a right reading of one currency's file gives, from a list
# worked out by hand. KIND: entries, ofx-entries (a fee entry's ID is FEE- and its date, as the
# OFX file's own), opening, closing, or ledger (the newest closing balance, as OFX keeps it).
hand_view() {
    awk -v currency="$2" -v kind="$3" '
        /^#/ || NF == 0 { next }
        $1 == "currency" { mine = $2 == currency; next }
        !mine { next }
        $1 == "statement" {
            if (kind == "opening") print "opening", $2, $3, currency
            if (kind == "closing") print "closing", $4, $5, currency
            if ($4 >= newest) { newest = $4; ledger = $5 }
        }
        $1 == "entry" && kind ~ /entries$/ { print }
        $1 == "fee" && kind == "entries" { print "entry", $2, $3, "-" }
        $1 == "fee" && kind == "ofx-entries" {
            id = $2
            gsub(/-/, "", id)
            print "entry", $2, $3, "FEE-" id
        }
        END { if (kind == "ledger") print "ledger", newest, ledger, currency }' "$1"
}

# hand_check LABEL LIST CURRENCY READING KIND...: the reading holds exactly the lines of each
# KIND that the list gives (ofx-entries is compared with the reading's entry lines).
hand_check() {
    local label=$1 list=$2 currency=$3 reading=$4 kind failures_before=$failures
    shift 4
    if [ "$reading" = refused ]; then
        fail "$label: the reader refused the file"
        return 0
    fi
    for kind in "$@"; do
        local expected actual
        expected=$(hand_view "$list" "$currency" "$kind")
        if [ -z "$expected" ]; then
            fail "$label: $(basename "$list") has no $kind for $currency"
            continue
        fi
        local prefix=${kind#ofx-}
        [ "$prefix" != entries ] || prefix=entry
        actual=$(grep "^$prefix " <<<"$reading" || true)
        if [ "$expected" != "$actual" ]; then
            fail "$label: $kind differ from $(basename "$list") (by hand, then read):"
            diff <(echo "$expected") <(echo "$actual") >&2 || true
        fi
    done
    [ "$failures" -ne "$failures_before" ] || echo "ok   $label"
}

# reading_sums READING: "entries COUNT credits CENTS debits CENTS closing CENTS" of one
# currency's reading; the closing balance is the newest one (the ledger balance for OFX). Credits
# and debits apart, as a sum alone would not see every sign turned.
reading_sums() {
    awk '
        $1 == "entry" { count++; if ($3 > 0) credits += $3; else debits += $3 }
        ($1 == "closing" || $1 == "ledger") && $2 >= newest { newest = $2; closing = $3 }
        END {
            printf "entries %d credits %d debits %d closing %s\n", count, credits, debits,
                closing == "" ? "none" : closing
        }' <<<"$1"
}

# list_currencies LIST: the currencies a list worked out by hand gives, one a line.
list_currencies() {
    awk '$1 == "currency" { print $2 }' "$1" | sort
}

# same_currencies NAME LIST: kavrel-convert wrote a file (NAME_CCY.ofx) for each currency of LIST
# and for no other.
same_currencies() {
    local listed written file
    listed=$(list_currencies "$2")
    written=$(for file in "$work/$1"_*.ofx; do
        file=${file%.ofx}
        echo "${file##*_}"
    done | sort)
    if [ "$listed" != "$written" ]; then
        fail "$1: currencies listed: ${listed//$'\n'/ }; written: ${written//$'\n'/ }"
        return 1
    fi
}

# sums_agree LABEL EXPECTED ACTUAL: two lines of reading_sums agree.
sums_agree() {
    if [ "$2" != "$3" ]; then
        fail "$1: read $3, AqBanking from the MT940 file $2"
    fi
}
