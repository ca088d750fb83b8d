// Prints what an npm camt.053 or OFX reader saw in a file, in the plain lines that
// tests/formats compares with the lists worked out by hand and with the other readers:
//   entry YYYY-MM-DD CENTS ID      each entry in file order: its date, its amount in signed cents
//                                  (credit positive) and its transaction ID ("-" for none)
//   opening YYYY-MM-DD CENTS CCY   camt: each statement's opening booked balance (OPBD)
//   closing YYYY-MM-DD CENTS CCY   camt: each statement's closing booked balance (CLBD)
//   ledger YYYY-MM-DD CENTS CCY    OFX: the ledger balance
//   refused                        the reader threw (its message goes to standard error)
// What each reader leaves out is said beside it below.
// Usage: node read_formats.mjs camt-parser FILE.xml
//        node read_formats.mjs ofx-js FILE.ofx
import fs from 'node:fs';
import path from 'node:path';

const [reader, file] = process.argv.slice(2);
const lines = [];

// Both readers hand amounts over as the file's text: whole cents from that text, never through a
// binary fraction.
function cents(text) {
    const match = /^(-?)(\d+)(?:\.(\d{1,2}))?$/.exec(String(text).trim());
    if (!match) {
        throw new Error(`amount "${text}" is no decimal number`);
    }
    const value = Number(match[2]) * 100 + Number((match[3] ?? '').padEnd(2, '0'));
    return match[1] === '-' ? -value : value;
}

function id_field(ids) {
    const distinct = [...new Set(ids.filter((id) => id !== undefined && id !== ''))];
    return distinct.length ? distinct.join('/') : '-';
}

// camt-parser 1.1.0 keeps every value as text. It reads no Refs/Prtry (the FI-UMSATZ-ID), no
// AddtlNtryInf, and names only the creditor of the 001.08 layout (Cdtr/Pty/Nm): debtors and the
// 001.02 creditor come out without a name. The entry's status is read only in the 001.08 form.
function print_camt(document) {
    for (const statement of document.statements) {
        for (const balance of statement.balances) {
            const kind = { OPBD: 'opening', CLBD: 'closing' }[balance.type];
            if (!kind) {
                throw new Error(`balance of type "${balance.type}"`);
            }
            const sign = balance.creditDebitIndicator === 'DBIT' ? -1 : 1;
            const amount = sign * cents(balance.amount.value);
            lines.push(`${kind} ${balance.date} ${amount} ${balance.amount.currency}`);
        }
        for (const entry of statement.transactions) {
            const sign = entry.creditDebitIndicator === 'DBIT' ? -1 : 1;
            // One day stands for both dates; a value date of its own would show as "BOOKED>VALUE".
            const date = entry.valueDate === entry.bookingDate
                ? entry.bookingDate : `${entry.bookingDate}>${entry.valueDate}`;
            // The entry's reference and those of its details: more than one shows as "A/B".
            const ids = [entry.accountServicerReference,
                ...entry.details.map((detail) => detail.references.accountServicerReference)];
            lines.push(`entry ${date} ${sign * cents(entry.amount.value)} ${id_field(ids)}`);
        }
    }
}

function iso_day(ofx_date) {
    const match = /^(\d{4})(\d{2})(\d{2})/.exec(String(ofx_date));
    if (!match) {
        throw new Error(`date "${ofx_date}" is no OFX date`);
    }
    return `${match[1]}-${match[2]}-${match[3]}`;
}

function as_list(value) {
    return value === undefined ? [] : [].concat(value);
}

// ofx-js 1.1.1 gives the elements as text and leaves the dates to the caller: the day is taken as
// written, in the zone the entry's time is given in. It decodes only &lt; &gt; and &amp;.
function print_ofx(document) {
    const responses = as_list(document.OFX.BANKMSGSRSV1?.STMTTRNRS);
    if (!responses.length) {
        throw new Error('no bank statement response');
    }
    for (const response of responses) {
        const statement = response.STMTRS;
        for (const transaction of as_list(statement.BANKTRANLIST?.STMTTRN)) {
            const [day, id] = [iso_day(transaction.DTPOSTED), id_field([transaction.FITID])];
            lines.push(`entry ${day} ${cents(transaction.TRNAMT)} ${id}`);
        }
        const ledger = statement.LEDGERBAL;
        lines.push(`ledger ${iso_day(ledger.DTASOF)} ${cents(ledger.BALAMT)} ${statement.CURDEF}`);
    }
}

// Loaded before any parsing, so a broken installation stops the test instead of passing for a
// reader that refused the file.
const readers = {
    'camt-parser': async () => {
        const { parseCamt053 } = await import('camt-parser');
        return async (text) => print_camt(await parseCamt053(text));
    },
    'ofx-js': async () => {
        const { parse } = await import('ofx-js');
        return async (text) => print_ofx(await parse(text));
    },
};

if (!(reader in readers) || !file) {
    console.error('usage: node read_formats.mjs camt-parser|ofx-js FILE');
    process.exit(64);
}
const read = await readers[reader]();
try {
    await read(fs.readFileSync(file, 'utf8'));
    console.log(lines.join('\n'));
} catch (error) {
    console.error(`${reader} ${path.basename(file)}: ${error.message}`);
    console.log('refused');
}
