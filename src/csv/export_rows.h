#pragma once

#include "csv/export_layout.h"
#include "csv/records.h"
#include "csv/value_forms.h"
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
// column is 0 or beyond the record is empty.
struct ExportRow {
    std::uint64_t line = 0; // CSV line on which the record starts (the header is line 1)
    std::size_t field_count = 0;
    std::array<std::string, export_value_count> text;
    const std::string& operator[](ExportValue value) const { return text[index_of(value)]; }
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
    // The header's fields, read once before the first row (empty for an empty input).
    const std::vector<std::string>& header() const { return header_; }
    // Takes the values from these columns for the rows still to come.
    void use_columns(const ExportColumns& columns) { columns_ = columns; }
    // Fills row with the next non-empty record; false at the end of the input.
    bool next(ExportRow& row);
    bool failed() const { return reader_.failed(); }

private:
    RecordReader reader_;
    ExportColumns columns_;
    std::vector<std::string> header_;
    std::uint64_t next_line_ = 1;
};

// The header fields of an export (the first record), without reading further.
std::vector<std::string> read_header(ByteSource& source);

// Why a row is or is not booked.
enum class RowKind {
    booked,
    other_currency, // another currency than the one converted
    memo, // Balance Impact says the row does not move the balance
    cart_item, // no Balance Impact column and no money of its own (empty fee and net)
};

// The kind of a row; currency_code is the converted currency. Without a currency column every
// row is in that currency.
RowKind row_kind(
    const ExportRow& row, const ExportColumns& columns, std::string_view currency_code);

} // namespace kavrel
