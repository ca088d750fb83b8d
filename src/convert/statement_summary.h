#pragma once

#include "convert/export_conversion.h"
#include "io/byte_stream.h"
#include "lang/messages.h"
#include "paypal/amounts.h"
#include "settings/conversion_settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// One statement of an MT940 file, as its lines say.
struct StatementSummary {
    std::string opening_date; // YYMMDD of the :60F: line
    std::string closing_date; // YYMMDD of the :62F: line
    std::uint64_t entries = 0; // :61: lines besides the fee entry
    Cents fees = 0; // the fee entry's amount, below zero for a debit
    Cents opening = 0;
    Cents closing = 0;
    // The opening equals the closing of the statement before it in time; the oldest one has
    // nothing to follow and counts as following.
    bool follows = true;
};

// Reads the MT940 text that the conversion writes into one summary per statement, keeping none
// of the text. The fee entry is the first entry of a statement written oldest first and the last
// one of a statement written newest first.
class StatementSummarySink final : public ByteSink {
public:
    explicit StatementSummarySink(bool newest_first)
        : newest_first_(newest_first)
    {
    }
    void write(std::string_view bytes) override;
    // The statements in the order they were written, with follows set; call once, at the end.
    std::vector<StatementSummary> take();
    // A tag line whose value did not read: the text was not what the conversion writes.
    bool unreadable() const { return unreadable_; }

private:
    void read_line(std::string_view line);
    bool newest_first_;
    std::string partial_; // a line that the last write broke off
    std::vector<StatementSummary> statements_;
    StatementSummary current_;
    std::uint64_t entry_lines_ = 0; // :61: lines of the current statement, its fee entry's too
    Cents first_entry_ = 0;
    Cents last_entry_ = 0;
    bool unreadable_ = false;
};

// What the totals line says about one currency's statements.
struct SummaryTotals {
    std::uint64_t statements = 0;
    std::uint64_t entries = 0;
    Cents fees = 0;
    Cents first_opening = 0; // of the oldest statement
    Cents last_closing = 0; // of the newest statement
};

// Totals of statements listed newest first or oldest first.
SummaryTotals summary_totals(const std::vector<StatementSummary>& statements, bool newest_first);

// What Convert would write for one currency, without writing anything.
struct CurrencyPreview {
    std::string code;
    ConversionOutcome outcome; // written says the file would be written; cancelled, that it stopped
    bool newest_first = false; // the order the statements are listed in
    std::vector<StatementSummary> statements; // empty when nothing would be written
};

// convert_export for settings.currency_code into a StatementSummarySink: the same lines a
// Convert writes, read back into statements. Whatever the output format, the statements are
// worked out from the MT940 of the settings.
CurrencyPreview preview_currency(const SourceOpener& open, const ConversionSettings& settings,
    const MessageTexts& texts, const ColumnChoice& choice, ConversionControl* control = nullptr);

} // namespace kavrel
