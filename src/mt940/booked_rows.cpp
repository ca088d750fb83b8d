#include "mt940/booked_rows.h"

#include "mt940/statement_lines.h"

namespace kavrel {

void CurrencyCounter::operator()(std::string_view code, std::uint64_t rows)
{
    // Most rows repeat the currency of the row before: look there first.
    if (last_ < counts_.size() && same_short_text(counts_[last_].code, code)) {
        counts_[last_].rows += rows;
        return;
    }
    const auto [at, added] = index_.try_emplace(std::string(code), counts_.size());
    last_ = at->second;
    if (added)
        counts_.push_back({ at->first, rows });
    else
        counts_[last_].rows += rows;
}

void CurrencyCounter::add(const CurrencyCounter& later)
{
    for (const CurrencyCount& currency : later.counts_)
        (*this)(currency.code, currency.rows);
}

std::vector<CurrencyCount> CurrencyCounter::take()
{
    index_.clear();
    last_ = 0;
    return std::move(counts_);
}

void RowTally::add(const RowTally& later)
{
    rows += later.rows;
    booked += later.booked;
    taken += later.taken;
    skipped.other_currency += later.skipped.other_currency;
    skipped.memo += later.skipped.memo;
    skipped.cart_item += later.skipped.cart_item;
    currencies.add(later.currencies);
}

namespace {

    bool written_negative(std::string_view text)
    {
        const std::size_t first = text.find_first_not_of(" \t");
        return first != std::string_view::npos && text[first] == '-';
    }

    // YYMMDD.
    void append_mt940_date(std::string& out, const CalendarDate& date)
    {
        const auto two = [&](std::int32_t value) {
            out += static_cast<char>('0' + value / 10 % 10);
            out += static_cast<char>('0' + value % 10);
        };
        two(date.year % 100);
        two(date.month);
        two(date.day);
    }

    // Appends the :61: and :86: lines of a booked row. Without line breaks in what goes into
    // them, they need no search for one.
    void append_entry_lines(std::string& text, const BookedRow& booked, const InfoTexts& info,
        const ConversionSettings& settings, bool line_breaks)
    {
        const auto end_line = [&](std::size_t start) {
            if (line_breaks)
                finish_line(text, start);
            else
                text += "\r\n";
        };
        std::size_t start = text.size();
        text += ":61:";
        append_mt940_date(text, booked.date);
        append_entry_date(text, settings);
        text += booked.debit ? 'D' : 'C';
        append_amount(text, booked.gross);
        text += booked.debit ? settings.sepa_code_debit : settings.sepa_code_credit;
        end_line(start);
        start = text.size();
        append_info_line(text, info, settings);
        end_line(start);
    }

    bool has_line_break(std::string_view text)
    {
        return text.find_first_of("\r\n") != std::string_view::npos;
    }

} // namespace

RowPreparer::RowPreparer(const ExportColumns& columns, DateOrder date_order, DecimalMark mark,
    const ConversionSettings& settings)
    : columns_(columns)
    , date_order_(date_order)
    , mark_(mark)
    , settings_(settings)
    , balances_(has_column(columns, ExportValue::balance))
    , currencies_(has_column(columns, ExportValue::currency))
    , times_(has_column(columns, ExportValue::time))
    , settings_breaks_(has_line_break(settings.sepa_code_debit)
          || has_line_break(settings.sepa_code_credit) || has_line_break(settings.invoice_prefix))
    , classify_(columns, settings.currency_code)
{
}

RowPreparer::Outcome RowPreparer::prepare(ExportRowReader& reader, ExportRow& row, RowTally& tally,
    std::string& text, BookedRow& booked, RowProblem& problem)
{
    if (currencies_)
        tally.currencies(row[ExportValue::currency]);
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
    if (times_)
        booked.time = parse_time(row[ExportValue::time]).value_or(-1);
    const auto gross = parse_amount(row[ExportValue::gross], mark_);
    if (!gross)
        return fails(RowProblem::Kind::amount, ExportValue::gross);
    booked.gross = *gross;
    booked.debit = written_negative(row[ExportValue::gross]);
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
    booked.text_start = text.size();
    append_entry_lines(text, booked,
        InfoTexts { row[ExportValue::reference], row[ExportValue::type], row[ExportValue::name],
            row[ExportValue::address], row[ExportValue::invoice] },
        settings_, settings_breaks_ || row.line_breaks);
    booked.text_length = text.size() - booked.text_start;
    return Outcome::booked;
}

} // namespace kavrel
