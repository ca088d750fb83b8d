#pragma once

#include "csv/amounts.h"
#include "csv/export_rows.h"
#include "csv/value_forms.h"
#include "settings/conversion_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kavrel {

struct CurrencyCount {
    std::string code;
    std::uint64_t rows = 0;
};

struct SkippedRows {
    std::uint64_t other_currency = 0;
    std::uint64_t memo = 0;
    std::uint64_t cart_item = 0;
};

// Counts rows per currency, in order of first appearance, in time linear in the rows however
// many codes there are.
class CurrencyCounter {
public:
    void operator()(std::string_view code, std::uint64_t rows = 1);
    // Adds the counts of the rows that follow.
    void add(const CurrencyCounter& later);

    const std::vector<CurrencyCount>& counts() const { return counts_; }
    // The counts, leaving the counter empty.
    std::vector<CurrencyCount> take();

private:
    std::vector<CurrencyCount> counts_;
    std::unordered_map<std::string, std::size_t> index_; // code to its place in counts_
    std::size_t last_ = 0;
};

// One booked row, its MT940 lines already built.
struct BookedRow {
    std::uint64_t offset = 0; // of its record in the input
    CalendarDate date;
    std::int32_t time = -1;
    Cents gross = 0;
    Cents fee = 0;
    std::optional<Cents> balance;
    bool debit = false;
    // Its :61: and :86: lines, each ended by CR LF, in the text they were appended to.
    std::size_t text_start = 0;
    std::size_t text_length = 0;

    Cents net() const { return gross + fee; }
};

// What the rows read so far add up to.
struct RowTally {
    std::uint64_t rows = 0;
    std::uint64_t booked = 0; // rows of the converted currency that move the balance
    std::uint64_t taken = 0; // booked rows whose values all read
    SkippedRows skipped;
    CurrencyCounter currencies;

    // Adds the tally of the rows that follow.
    void add(const RowTally& later);
};

// A value of a booked row that does not read.
struct RowProblem {
    enum class Kind { date, amount };
    Kind kind = Kind::date;
    ExportValue value = ExportValue::date;
};

// Reads the rows of an export into booked rows and their MT940 entry lines.
class RowPreparer {
public:
    RowPreparer(const ExportColumns& columns, DateOrder date_order, DecimalMark mark,
        const ConversionSettings& settings);

    enum class Outcome { booked, skipped, problem };
    // Counts row (read by reader without its second part) into tally. A booked row whose values
    // read fills booked and appends its lines to text; else problem says which value did not.
    Outcome prepare(ExportRowReader& reader, ExportRow& row, RowTally& tally, std::string& text,
        BookedRow& booked, RowProblem& problem);

private:
    ExportColumns columns_;
    DateOrder date_order_;
    DecimalMark mark_;
    const ConversionSettings& settings_;
    bool balances_;
    bool currencies_;
    bool times_;
    bool settings_breaks_; // a text of the settings that goes into entry lines holds a CR or LF
    RowClassifier classify_;
};

} // namespace kavrel
