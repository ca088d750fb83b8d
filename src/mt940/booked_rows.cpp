/*
 * Turns one export row at a time into a BookedRow with finished :61: and :86: lines, and keeps the
 * counts that go with it. RowPreparer::prepare counts and classifies the row, completes it only if
 * it is booked, then parses its values and appends the lines to a text the caller passes in. The
 * BookedRow finds its lines again by offset and length in that text. Tallies of successive
 * stretches of rows are joined with RowTally::add, in row order.
 */
#include "mt940/booked_rows.h"

#include "mt940/statement_lines.h"

namespace kavrel {

// Searches from the front when the currency changes and puts an unknown code at the end, which
// keeps counts_ in order of first appearance.
void CurrencyCounter::operator()(std::string_view code, std::uint64_t rows)
{
    // Most rows repeat the currency of the row before: look there first.
    if (last_ < counts_.size() && same_short_text(counts_[last_].code, code)) {
        counts_[last_].rows += rows;
        return;
    }
    // The member itself is the loop index, so a hit leaves it on the entry found. Without a hit it
    // stops at the old size, which is the index of the entry added below, so the next row with
    // that code is found at once.
    for (last_ = 0; last_ < counts_.size(); ++last_)
        if (same_short_text(counts_[last_].code, code)) {
            counts_[last_].rows += rows;
            return;
        }
    counts_.push_back({ std::string(code), rows });
}

// Codes not listed yet go behind the known ones, so later must hold rows that come after these.
// EUR 3, USD 1 joined with USD 2, GBP 4 gives EUR 3, USD 3, GBP 4.
void RowTally::add(const RowTally& later)
{
    rows += later.rows;
    booked += later.booked;
    taken += later.taken;
    skipped.other_currency += later.skipped.other_currency;
    skipped.memo += later.skipped.memo;
    skipped.cart_item += later.skipped.cart_item;
    CurrencyCounter count(currencies);
    for (const CurrencyCount& currency : later.currencies)
        count(currency.code, currency.rows);
}

namespace {

    // Takes the sign from the text because Cents has no negative zero: "-0,00" still counts as a
    // debit here.
    bool written_negative(std::string_view text)
    {
        const std::size_t first = text.find_first_not_of(" \t");
        return first != std::string_view::npos && text[first] == '-';
    }

    // YYMMDD.
    void append_mt940_date(std::string& out, const CalendarDate& date)
    {
        // Writes the last two digits with a leading zero: 7 becomes 07, and 2024 arrives as 24.
        const auto two = [&](std::int32_t value) {
            out += static_cast<char>('0' + value / 10 % 10);
            out += static_cast<char>('0' + value % 10);
        };
        two(date.year % 100);
        two(date.month);
        two(date.day);
    }

    // Appends the :61: and :86: lines of a booked row; the :61: line ends in code. The standard
    // dialect's lines hold only X characters already; the designed dialect's are mended where a
    // reader would refuse them, the :61: line only when its code needs it.
    void append_entry_lines(std::string& text, const BookedRow& booked, const InfoTexts& info,
        const ConversionSettings& settings, std::string_view code, bool code_to_mend)
    {
        // Marks where the line begins, so that finish_line mends this line only and not the rows
        // already in text.
        std::size_t start = text.size();
        text += ":61:";
        append_mt940_date(text, booked.date);
        // Repeats the last four characters of text as the entry date in the standard dialect, so
        // nothing may come between it and the date.
        append_entry_date(text, settings);
        text += booked.debit ? 'D' : 'C';
        append_amount(text, booked.gross);
        text += code;
        if (code_to_mend)
            finish_line(text, start);
        else
            text += "\r\n";
        start = text.size();
        append_info_line(text, info, settings);
        if (settings.mt940_dialect == dialect_standard)
            text += "\r\n";
        else
            finish_line(text, start);
    }

    std::string type_code(std::string_view code, const ConversionSettings& settings)
    {
        std::string written;
        append_type_code(written, code, settings);
        return written;
    }

} // namespace

// Works out once what stays the same for all rows. codes_to_mend_ reads both codes, so it must
// stay declared after them in the class. settings is held by reference and must outlive the
// preparer.
RowPreparer::RowPreparer(const ExportColumns& columns, DateOrder date_order, DecimalMark mark,
    const ConversionSettings& settings)
    : columns_(columns)
    , date_order_(date_order)
    , mark_(mark)
    , settings_(settings)
    , balances_(has_column(columns, ExportValue::balance))
    , currencies_(has_column(columns, ExportValue::currency))
    , times_(has_column(columns, ExportValue::time))
    , debit_code_(type_code(settings.sepa_code_debit, settings))
    , credit_code_(type_code(settings.sepa_code_credit, settings))
    , codes_to_mend_(
          mt940_text(debit_code_) != debit_code_ || mt940_text(credit_code_) != credit_code_)
    , classify_(columns, settings.currency_code)
{
}

// Lines are appended only after the values have been read, so a problem leaves text unchanged,
// though booked may be partly filled. Such a row is counted in tally.booked but not in
// tally.taken.
RowPreparer::Outcome RowPreparer::prepare(ExportRowReader& reader, ExportRow& row, RowTally& tally,
    std::string& text, BookedRow& booked, RowProblem& problem)
{
    // Done before the row is classified, so the currencies of skipped rows are counted too.
    if (currencies_)
        CurrencyCounter(tally.currencies)(row[ExportValue::currency]);
    ++tally.rows;
    switch (classify_(row)) {
    case RowKind::booked:
        ++tally.booked;
        break;
    case RowKind::other_currency:
        ++tally.skipped.other_currency;
        return Outcome::skipped;
    case RowKind::memo:
        ++tally.skipped.memo;
        return Outcome::skipped;
    case RowKind::cart_item:
        ++tally.skipped.cart_item;
        return Outcome::skipped;
    }
    // Skipped rows have returned by now and are spared the reading of their second part.
    reader.complete(row);
    const auto fails = [&](RowProblem::Kind kind, ExportValue value) {
        problem = { kind, value };
        return Outcome::problem;
    };
    booked = BookedRow {};
    booked.offset = row.offset;
    const auto date = parse_date(row[ExportValue::date], date_order_);
    if (!date)
        return fails(RowProblem::Kind::date, ExportValue::date);
    booked.date = *date;
    // A time that does not parse is no problem: it becomes -1, the same as in an export without a
    // time column.
    if (times_)
        booked.time = parse_time(row[ExportValue::time]).value_or(-1);
    const auto gross = parse_amount(row[ExportValue::gross], mark_);
    if (!gross)
        return fails(RowProblem::Kind::amount, ExportValue::gross);
    booked.gross = *gross;
    booked.debit = written_negative(row[ExportValue::gross]);
    // An empty fee counts as zero and an empty balance as no value; only text that is present and
    // does not parse is a problem.
    if (!row[ExportValue::fee].empty()) {
        const auto fee = parse_amount(row[ExportValue::fee], mark_);
        if (!fee)
            return fails(RowProblem::Kind::amount, ExportValue::fee);
        booked.fee = *fee;
    }
    if (balances_ && !row[ExportValue::balance].empty()) {
        booked.balance = parse_amount(row[ExportValue::balance], mark_);
        if (!booked.balance)
            return fails(RowProblem::Kind::amount, ExportValue::balance);
    }
    ++tally.taken;
    // An offset stays right when text grows and moves its memory, where a pointer would not.
    booked.text_start = text.size();
    append_entry_lines(text, booked,
        InfoTexts { row[ExportValue::reference], row[ExportValue::type], row[ExportValue::name],
            row[ExportValue::address], row[ExportValue::invoice] },
        settings_, booked.debit ? debit_code_ : credit_code_, codes_to_mend_);
    booked.text_length = text.size() - booked.text_start;
    return Outcome::booked;
}

} // namespace kavrel
