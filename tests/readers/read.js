// Prints what one MT940 reader saw in a file, in one plain form that check.sh compares with its
// expectations, so that four readers with four result shapes are held to the same lines:
//   statement OPENING CLOSING      balances in signed cents, one line per statement
//   entry C|D CENTS YYYY-MM-DD     sign, amount and value date of each entry, in the reader's order
//   balance CENTS                  Skrooge only, which keeps no statements: the account's
//                                  initial balance
//   refused                        the reader threw (its message goes to standard error)
// Usage: node read.js mt940js|centrapay|mt940-js FILE.sta
//        node read.js skrooge SKROOGECONVERT_OUTPUT.csv
'use strict';

const fs = require('fs');

const [reader, file] = process.argv.slice(2);
const lines = [];

// Amounts arrive as JavaScript numbers (two readers) or BigNumbers (centrapay): both are turned
// into whole cents through their two-decimal text, so no binary fraction reaches the comparison.
function cents(amount) {
    return Number(amount.toFixed(2).replace('.', ''));
}

function day(date) {
    return date instanceof Date ? date.toISOString().slice(0, 10) : String(date);
}

function entry(signed_cents, value_date) {
    const sign = signed_cents < 0 ? 'D' : 'C';
    lines.push(`entry ${sign} ${Math.abs(signed_cents)} ${day(value_date)}`);
}

// mt940js and centrapay share one result shape: signed amounts, credit positive.
function print_signed(statements) {
    for (const statement of statements) {
        const opening = cents(statement.openingBalance);
        lines.push(`statement ${opening} ${cents(statement.closingBalance)}`);
        for (const transaction of statement.transactions) {
            entry(cents(transaction.amount), transaction.date);
        }
    }
}

// mt940-js keeps the amount unsigned beside a credit mark.
function signed(is_credit, amount) {
    return is_credit ? cents(amount) : -cents(amount);
}

function print_mt940_js(statements) {
    for (const statement of statements) {
        const opening = signed(statement.openingBalance.isCredit, statement.openingBalance.value);
        const closing = signed(statement.closingBalance.isCredit, statement.closingBalance.value);
        lines.push(`statement ${opening} ${closing}`);
        for (const transaction of statement.transactions) {
            entry(signed(transaction.isCredit, transaction.amount), transaction.valueDate);
        }
    }
}

// skroogeconvert's CSV: ";" between fields, every field quoted, a header line. The row dated
// 0000-00-00 is the initial balance Skrooge gives the account; the others are the entries.
function print_skrooge(text) {
    const rows = text.split(/\r?\n/).filter((line) => line !== '');
    const split = (line) => line.slice(1, -1).split('";"');
    const header = split(rows[0]);
    const date_column = header.indexOf('date');
    const amount_column = header.indexOf('amount');
    if (date_column < 0 || amount_column < 0) {
        throw new Error(`no date or amount column in ${rows[0]}`);
    }
    for (const row of rows.slice(1).map(split)) {
        const amount = cents(Number(row[amount_column]));
        if (row[date_column] === '0000-00-00') {
            lines.push(`balance ${amount}`);
        } else {
            entry(amount, row[date_column]);
        }
    }
}

// Loaded before any parsing, so a broken installation stops the test instead of passing for a
// reader that refused the file.
const readers = {
    mt940js: () => {
        const { Parser } = require('mt940js');
        return async (path) => print_signed(new Parser().parse(fs.readFileSync(path, 'utf8')));
    },
    centrapay: () => {
        const parser = require('@centrapay/swift-parser');
        return async (path) => print_signed(
            parser.parse({ type: 'mt940', data: fs.readFileSync(path, 'utf8'), validate: true }));
    },
    'mt940-js': () => {
        const mt940 = require('mt940-js');
        return async (path) => print_mt940_js(await mt940.read(fs.readFileSync(path)));
    },
    skrooge: () => async (path) => print_skrooge(fs.readFileSync(path, 'utf8')),
};

if (!(reader in readers) || !file) {
    console.error('usage: node read.js mt940js|centrapay|mt940-js|skrooge FILE');
    process.exit(64);
}
readers[reader]()(file).then(
    () => console.log(lines.join('\n')),
    (error) => {
        console.error(`${reader} ${require('path').basename(file)}: ${error.message}`);
        console.log('refused');
    });
