#pragma once

#include "csv/records.h"
#include "paypal/export_layout.h"
#include "paypal/value_forms.h"
#include "settings/conversion_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavrel {

// Which CSV column (from 1, 0 for none) holds each value of an export.
using ExportColumns = std::array<std::int32_t, export_value_count>;

constexpr std::size_t index_of(ExportValue value) { return static_cast<std::size_t>(value); }

// The columns give the value a column of its own.
constexpr bool has_column(const ExportColumns& columns, ExportValue value)
{
    return columns[index_of(value)] > 0;
}

// The ten values that the column settings name, in the settings' order.
inline constexpr std::array<ExportValue, 10> configured_values { ExportValue::date,
    ExportValue::name, ExportValue::currency, ExportValue::gross, ExportValue::fee,
    ExportValue::invoice, ExportValue::balance, ExportValue::address, ExportValue::reference,
    ExportValue::type };

// The columns of the recognised layout.
ExportColumns recognised_columns(const ExportLayout& layout);
// The ten configured columns of settings; the other values from recognised (0 when none).
ExportColumns configured_columns(
    const ConversionSettings& settings, const ExportColumns& recognised);
// Writes the ten values of columns into the settings' column fields.
void set_configured_columns(ConversionSettings& settings, const ExportColumns& columns);

// One data record's values by the column plan: texts as read (quotes resolved); a value whose
// column is 0 or beyond the record is empty, and so are status and transaction ID, which
// nothing reads. The texts are valid until the next record is read; those not in unquoted lie in
// the reader's memory, with readable_after_record bytes after them.
struct ExportRow {
    std::uint64_t offset = 0; // where the record starts in the input; see line_numbers
    std::size_t field_count = 0;
    std::array<std::string_view, export_value_count> text;
    // Where a value needed unquoting, its text lives here.
    std::array<std::string, export_value_count> unquoted;
    std::string_view operator[](ExportValue value) const { return text[index_of(value)]; }
    // The record reaches the column.
    bool reaches(std::int32_t column) const
    {
        return column >= 1 && static_cast<std::size_t>(column) <= field_count;
    }
};

// Reads an export's records one by one; tracks line numbers across quoted line breaks.
class ExportRowReader {
public:
    ExportRowReader(ByteSource& source, const ExportColumns& columns);
    // A reader of the rows from a record boundary on, without a header: source starts there, at
    // offset in the input.
    ExportRowReader(ByteSource& source, const ExportColumns& columns, std::uint64_t offset);
    // Goes on from a record boundary of source, at offset in the input, keeping the buffers.
    void restart(ByteSource& source, std::uint64_t offset) { reader_.restart(source, offset); }
    // The header's fields, read once before the first row (empty for an empty input).
    const std::vector<std::string>& header() const { return header_; }
    // Takes the values from these columns for the rows still to come.
    void use_columns(const ExportColumns& columns);
    // Fills row with the next non-empty record; false at the end of the input. Unless all is
    // set, only the values that decide a row's kind and its date are read: complete() reads
    // the others while the row is the last one read.
    bool next(ExportRow& row, bool all = true);
    void complete(ExportRow& row);
    bool failed() const { return reader_.failed(); }
    // Why no further row came (ReadStop::none while rows come), and where the refused record
    // starts when one was refused.
    ReadStop stop() const { return reader_.stop(); }
    std::uint64_t stop_offset() const { return reader_.offset(); }

private:
    void read_values(ExportRow& row, bool first_part);
    RecordReader reader_;
    ExportColumns columns_;
    // The values each part reads, so that a row does not pass over the others.
    std::array<std::array<std::uint8_t, export_value_count>, 2> part_values_ {};
    std::array<std::size_t, 2> part_sizes_ {};
    std::vector<std::string> header_;
    const detail::RecordFields* fields_ = nullptr;
};

// The line (from 1) on which each offset of the input lies, for offsets in ascending order: CR
// LF, a lone CR and a lone LF each end a line, inside quoted fields too, as an editor shows it.
std::vector<std::uint64_t> line_numbers(
    ByteSource& source, const std::vector<std::uint64_t>& offsets);

// The header fields of an export (the first record), without reading further.
std::vector<std::string> read_header(ByteSource& source);

// a == b for the short texts rows repeat (codes, words): inline, where a library compare
// costs a call per row.
inline bool same_short_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Why a row is or is not booked.
enum class RowKind {
    booked,
    other_currency, // another currency than the one converted
    memo, // Balance Impact says the row does not move the balance
    cart_item, // no Balance Impact word and no money of its own (empty net and fee)
};

// The kind of a row; currency_code is the converted currency. Without a currency column every
// row is in that currency.
RowKind row_kind(
    const ExportRow& row, const ExportColumns& columns, std::string_view currency_code);
// The same with the row's Balance Impact already read.
RowKind row_kind(const ExportRow& row, const ExportColumns& columns, std::string_view currency_code,
    BalanceImpact impact);

// row_kind for the rows of one file, remembering the Balance Impact words it read.
class RowClassifier {
public:
    RowClassifier(const ExportColumns& columns, std::string_view currency_code)
        : columns_(columns)
        , currency_code_(currency_code)
    {
    }
    RowKind operator()(const ExportRow& row);

private:
    struct Word {
        std::string text;
        BalanceImpact impact;
    };
    ExportColumns columns_;
    std::string currency_code_;
    std::vector<Word> words_; // the words met so far, few in any file
};

} // namespace kavrel
