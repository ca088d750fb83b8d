/*
 * Reads a CSV export record by record into the values a conversion uses and sorts out which rows
 * are booked. A column plan, holding a column number for each value, ties the parts together: the
 * first functions build it from a layout or the settings or store it back, ExportRowReader picks
 * fields by it, and row_kind() asks it which columns exist. The reader takes the header in its
 * constructor, so next() begins with the data.
 */
#include "csv/export_rows.h"

#include <algorithm>
#include <cstring>

namespace kavrel {

ExportColumns recognised_columns(const ExportLayout& layout)
{
    ExportColumns columns {};
    for (std::size_t i = 0; i < export_value_count; ++i)
        columns[i] = layout.columns[i].column;
    return columns;
}

ExportColumns configured_columns(
    const ConversionSettings& settings, const ExportColumns& recognised)
{
    // Values that the settings do not name keep their recognised column.
    ExportColumns columns = recognised;
    const std::array<std::int32_t, 10> values = column_values(settings);
    // The two lists are paired by position alone, so column_values() and configured_values must
    // keep the same order; set_configured_columns() depends on column_fields() in the same way.
    for (std::size_t i = 0; i < configured_values.size(); ++i)
        columns[index_of(configured_values[i])] = values[i];
    // The transaction ID is the reference the settings name.
    columns[index_of(ExportValue::transaction_id)] = columns[index_of(ExportValue::reference)];
    return columns;
}

void set_configured_columns(ConversionSettings& settings, const ExportColumns& columns)
{
    const std::array<std::int32_t*, 10> fields = column_fields(settings);
    for (std::size_t i = 0; i < configured_values.size(); ++i)
        *fields[i] = columns[index_of(configured_values[i])];
}

ExportRowReader::ExportRowReader(ByteSource& source, const ExportColumns& columns)
    : reader_(source)
    , columns_(columns)
{
    if (const auto header = reader_.next_raw()) {
        header_ = split_fields(*header);
        next_line_
            += 1 + static_cast<std::uint64_t>(std::count(header->begin(), header->end(), '\n'));
    }
}

bool ExportRowReader::next(ExportRow& row)
{
    for (;;) {
        const detail::RecordFields* fields = reader_.next_fields();
        if (!fields)
            return false;
        const std::string_view raw = fields->record();
        row.line = next_line_;
        // Quoted line breaks are rare: count them only when memchr finds one.
        std::uint64_t breaks = 0;
        for (const char *p = raw.data(), *end = raw.data() + raw.size();
             (p = static_cast<const char*>(
                  std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
             ++p)
            ++breaks;
        // Counted before empty records are skipped, so they still move the line number on.
        next_line_ += 1 + breaks;
        if (fields->length == 0)
            continue;
        row.field_count = fields->count;
        for (std::size_t i = 0; i < export_value_count; ++i) {
            std::string& text = row.text[i];
            const std::int32_t column = columns_[i];
            // The caller may pass the same row again, so a value without a field must be cleared
            // or it would keep the text of an earlier record.
            if (column < 1 || static_cast<std::size_t>(column) > fields->count) {
                text.clear();
                continue;
            }
            // Plain fields are copied as they stand; the others go through decoding, which reuses
            // the string in the row.
            const detail::RawField field = fields->field(static_cast<std::size_t>(column));
            if (field.plain)
                text.assign(field.plain_text);
            else
                detail::decode_field(field.raw, text);
        }
        return true;
    }
}

std::vector<std::string> read_header(ByteSource& source)
{
    RecordReader reader(source);
    if (const auto header = reader.next_raw())
        return split_fields(*header);
    return {};
}

namespace {

    bool blank(std::string_view text)
    {
        // Empty text counts as blank too.
        return text.find_first_not_of(" \t") == std::string_view::npos;
    }

} // namespace

// The tests run in order of weight: another currency rules a row out first, then a known balance
// impact decides, and the fee and net are looked at only when neither has settled it.
RowKind row_kind(const ExportRow& row, const ExportColumns& columns, std::string_view currency_code)
{
    if (columns[index_of(ExportValue::currency)] > 0 && row[ExportValue::currency] != currency_code)
        return RowKind::other_currency;
    if (columns[index_of(ExportValue::balance_impact)] > 0) {
        switch (balance_impact_of(row[ExportValue::balance_impact])) {
        case BalanceImpact::memo:
            return RowKind::memo;
        case BalanceImpact::credit:
        case BalanceImpact::debit:
            return RowKind::booked;
        case BalanceImpact::unknown:
            break; // decided below, as without the column
        }
    }
    // A shopping-cart detail row repeats part of its payment without fee or net of its own.
    const bool has_fee = columns[index_of(ExportValue::fee)] > 0;
    const bool has_net = columns[index_of(ExportValue::net)] > 0;
    // At least one of the two columns must exist, and those that exist must be blank. An empty fee
    // beside a net of "10,00" is booked, and so is a fee of "0,00", since zero is not blank.
    if ((has_fee || has_net) && (!has_fee || blank(row[ExportValue::fee]))
        && (!has_net || blank(row[ExportValue::net])))
        return RowKind::cart_item;
    return RowKind::booked;
}

} // namespace kavrel
