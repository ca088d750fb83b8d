#pragma once

#include "formats/statement_sink.h"
#include "paypal/amounts.h"
#include "paypal/export_rows.h"
#include "paypal/value_forms.h"
#include "settings/conversion_settings.h"

#include <array>
#include <climits>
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

// When a row happened on its date: seconds since midnight less the time zone's offset from UTC,
// so that 02:30 CEST comes before 02:10 CET. A zone whose offset is not known leaves the time as
// written; zone then names it, and such a moment compares only with moments of the same zone.
struct RowMoment {
    static constexpr std::int32_t unknown = INT32_MIN; // the time does not read
    std::int32_t seconds = unknown;
    std::uint64_t zone = 0; // 0: the offset is applied, or the export has no time zones
};

// What a time-zone cell says: its offset from UTC when the zone is known ("CEST", "PST",
// "GMT+02:00", "+0100"), else a key that names the zone as written (never 0).
struct ZoneReading {
    std::optional<std::int32_t> offset; // seconds east of UTC
    std::uint64_t key = 0;
};
ZoneReading read_zone(std::string_view zone);

// The moment of a time as an export writes it ("14:05:09") in a zone; zone nullptr when the
// export has no time-zone column.
RowMoment moment_of(std::string_view time, const ZoneReading* zone);

// One booked row, its entry already written.
struct BookedRow {
    std::uint64_t offset = 0; // of its record in the input
    CalendarDate date;
    std::int32_t moment = RowMoment::unknown; // RowMoment::seconds
    Cents gross = 0;
    Cents fee = 0;
    std::optional<Cents> balance;
    bool debit = false;
    std::uint64_t zone = 0; // RowMoment::zone
    // Its entry (MT940: its :61: and :86: lines, each ended by CR LF), in the text it was
    // appended to.
    std::size_t text_start = 0;
    std::size_t text_length = 0;
    // A hash of its transaction ID, for formats that need each entry's ID to be its own; 0 when
    // it has none or the format does not.
    std::uint64_t reference_key = 0;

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

// Reads the rows of an export into booked rows and their entries: MT940 lines, or what entries
// writes when given.
class RowPreparer {
public:
    RowPreparer(const ExportColumns& columns, DateOrder date_order, DecimalMark mark,
        const ConversionSettings& settings, const EntryWriter* entries = nullptr);

    enum class Outcome { booked, skipped, problem };
    // Counts row (read by reader without its second part) into tally. A booked row whose values
    // read fills booked and appends its lines to text; else problem says which value did not.
    Outcome prepare(ExportRowReader& reader, ExportRow& row, RowTally& tally, std::string& text,
        BookedRow& booked, RowProblem& problem);

private:
    // Whether the designed dialect's :86: line of row holds what mt940_text mends.
    bool info_to_mend(const ExportRow& row) const;
    void read_moment(const ExportRow& row, BookedRow& booked);
    // The entry of the other formats, from the row's values.
    void append_entry(const ExportRow& row, BookedRow& booked, std::string& text) const;

    ExportColumns columns_;
    DateOrder date_order_;
    DecimalMark mark_;
    const ConversionSettings& settings_;
    bool balances_;
    bool currencies_;
    bool times_;
    bool zones_;
    // Most rows repeat the zone of the row before.
    std::string last_zone_;
    ZoneReading last_zone_reading_;
    std::string debit_code_; // the SEPA codes as :61: lines hold them
    std::string credit_code_;
    bool codes_to_mend_; // a code holds what mt940_text mends
    // The values the format writes on a :86: line, and whether its invoice prefix needs mending.
    // Mending a line already written reads back bytes still on their way to memory: checking
    // what goes into it is cheaper for the many rows that need nothing.
    std::array<std::size_t, 5> info_values_ {};
    std::size_t info_value_count_ = 0;
    bool info_checked_; // the designed dialect: the standard one writes X characters only
    bool prefix_to_mend_;
    RowClassifier classify_;
    const EntryWriter* entries_;
};

} // namespace kavrel
