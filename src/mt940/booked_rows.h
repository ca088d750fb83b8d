#pragma once

#include "csv/amounts.h"
#include "csv/export_rows.h"
#include "csv/value_forms.h"
#include "settings/conversion_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// Counts rows per currency, in order of first appearance.
class CurrencyCounter {
public:
    explicit CurrencyCounter(std::vector<CurrencyCount>& counts)
        : counts_(counts)
    {
    }
    void operator()(std::string_view code, std::uint64_t rows = 1);

private:
    std::vector<CurrencyCount>& counts_;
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
    std::vector<CurrencyCount> currencies; // in order of first appearance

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
    std::string debit_code_; // the SEPA codes as :61: lines hold them
    std::string credit_code_;
    bool codes_to_mend_; // a code holds what mt940_text mends
    RowClassifier classify_;
};

} // namespace kavrel
