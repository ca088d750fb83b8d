#include "convert/statement_summary.h"

#include <algorithm>
#include <optional>

namespace kavrel {

namespace {

    bool digit(char c) { return c >= '0' && c <= '9'; }

    // An amount with a decimal comma and two decimals from text's start, signed by its mark
    // ("C" or "D"); what follows it (a transaction type) is left alone.
    std::optional<Cents> signed_amount(char mark, std::string_view text)
    {
        if (mark != 'C' && mark != 'D')
            return std::nullopt;
        const bool debit = mark == 'D';
        Cents value = 0;
        std::size_t at = 0;
        while (at < text.size() && digit(text[at]))
            value = value * 10 + (text[at++] - '0');
        if (at == 0 || at + 3 > text.size() || text[at] != ',' || !digit(text[at + 1])
            || !digit(text[at + 2]))
            return std::nullopt;
        value = value * 100 + (text[at + 1] - '0') * 10 + (text[at + 2] - '0');
        return debit ? -value : value;
    }

    struct Balance {
        std::string date;
        Cents amount = 0;
    };

    // The value of a :60F: or :62F: line after its tag: mark, YYMMDD, currency, amount.
    std::optional<Balance> balance_value(std::string_view text)
    {
        if (text.size() < 10)
            return std::nullopt;
        const std::string_view date = text.substr(1, 6);
        if (!std::all_of(date.begin(), date.end(), digit))
            return std::nullopt;
        const auto amount = signed_amount(text.front(), text.substr(10));
        if (!amount)
            return std::nullopt;
        return Balance { std::string(date), *amount };
    }

    // The amount of a :61: line after its tag: value date, the entry date in the standard
    // dialect, then mark and amount.
    std::optional<Cents> entry_amount(std::string_view text)
    {
        if (text.size() < 7 || !std::all_of(text.begin(), text.begin() + 6, digit))
            return std::nullopt;
        std::size_t at = 6;
        if (digit(text[at]))
            at += 4;
        if (at >= text.size())
            return std::nullopt;
        return signed_amount(text[at], text.substr(at + 1));
    }

    bool starts(std::string_view line, std::string_view tag) { return line.starts_with(tag); }

} // namespace

void StatementSummarySink::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            partial_.append(bytes);
            return;
        }
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (!partial_.empty()) {
            partial_.append(line);
            line = partial_;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        read_line(line);
        partial_.clear();
    }
}

void StatementSummarySink::read_line(std::string_view line)
{
    // Lines of a :86: field never start with a colon: only tags do.
    if (starts(line, ":20:")) {
        current_ = StatementSummary {};
        entry_lines_ = 0;
    } else if (starts(line, ":60F:")) {
        const auto opening = balance_value(line.substr(5));
        unreadable_ = unreadable_ || !opening;
        if (opening) {
            current_.opening_date = opening->date;
            current_.opening = opening->amount;
        }
    } else if (starts(line, ":61:")) {
        const auto amount = entry_amount(line.substr(4));
        unreadable_ = unreadable_ || !amount;
        if (entry_lines_++ == 0)
            first_entry_ = amount.value_or(0);
        last_entry_ = amount.value_or(0);
    } else if (starts(line, ":62F:")) {
        const auto closing = balance_value(line.substr(5));
        unreadable_ = unreadable_ || !closing;
        if (closing) {
            current_.closing_date = closing->date;
            current_.closing = closing->amount;
        }
        // Every statement has its fee entry, at the end where the oldest entry is.
        unreadable_ = unreadable_ || entry_lines_ == 0;
        current_.entries = entry_lines_ > 0 ? entry_lines_ - 1 : 0;
        current_.fees = newest_first_ ? last_entry_ : first_entry_;
        statements_.push_back(current_);
        current_ = StatementSummary {};
        entry_lines_ = 0;
    }
}

std::vector<StatementSummary> StatementSummarySink::take()
{
    // Newest first, the statement before one in time is the one after it in the list.
    const std::size_t count = statements_.size();
    for (std::size_t i = 1; i < count; ++i) {
        StatementSummary& later = newest_first_ ? statements_[count - 1 - i] : statements_[i];
        const StatementSummary& earlier
            = newest_first_ ? statements_[count - i] : statements_[i - 1];
        later.follows = later.opening == earlier.closing;
    }
    return std::move(statements_);
}

SummaryTotals summary_totals(const std::vector<StatementSummary>& statements, bool newest_first)
{
    SummaryTotals totals;
    if (statements.empty())
        return totals;
    totals.statements = statements.size();
    for (const StatementSummary& statement : statements) {
        totals.entries += statement.entries;
        totals.fees += statement.fees;
    }
    totals.first_opening = (newest_first ? statements.back() : statements.front()).opening;
    totals.last_closing = (newest_first ? statements.front() : statements.back()).closing;
    return totals;
}

CurrencyPreview preview_currency(const SourceOpener& open, const ConversionSettings& settings,
    const MessageTexts& texts, const ColumnChoice& choice, ConversionControl* control)
{
    CurrencyPreview preview;
    preview.code = settings.currency_code;
    preview.newest_first = settings.date_order != 0;
    StatementSummarySink sink(preview.newest_first);
    // The summary reads MT940 lines. camt.053 and OFX files hold the same statements, balances
    // and entries, built from the same records, so the MT940 of the settings stands for them.
    ConversionSettings as_mt940 = settings;
    as_mt940.output_format = output_mt940;
    preview.outcome
        = convert_export(open, sink, as_mt940, texts, choice, default_part_bytes, control);
    // What would not be written is not shown as if it were.
    if (preview.outcome.written)
        preview.statements = sink.take();
    return preview;
}

} // namespace kavrel
