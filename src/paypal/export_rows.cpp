/*
 * Turns the records of a PayPal export into rows of text values and decides for each row whether
 * it is booked. Column numbers count from 1, 0 meaning absent, and come from the recognised
 * layout, overlaid by the settings. They steer a reader that fetches values in two parts: the
 * first holds what the row's kind and date need, the second the rest, which a caller can skip for
 * rows it drops. Classification works on the first part alone, so it can run before the row is
 * completed. Byte offsets noted while reading can later be turned into line numbers by a separate
 * pass over the source.
 */
#include "paypal/export_rows.h"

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

// The settings win even where they hold 0, so a recognised column can be switched off. Values the
// settings do not cover keep their recognised column.
ExportColumns configured_columns(
    const ConversionSettings& settings, const ExportColumns& recognised)
{
    ExportColumns columns = recognised;
    const std::array<std::int32_t, 10> values = column_values(settings);
    for (std::size_t i = 0; i < configured_values.size(); ++i)
        columns[index_of(configured_values[i])] = values[i];
    // The transaction ID is the reference the settings name.
    columns[index_of(ExportValue::transaction_id)] = columns[index_of(ExportValue::reference)];
    return columns;
}

// Writes through pointers into settings. The pointers must stand in the same order as
// configured_values, since both are walked by one index.
void set_configured_columns(ConversionSettings& settings, const ExportColumns& columns)
{
    const std::array<std::int32_t*, 10> fields = column_fields(settings);
    for (std::size_t i = 0; i < configured_values.size(); ++i)
        *fields[i] = columns[index_of(configured_values[i])];
}

namespace {

    // What row_kind and the date need: read for every row.
    constexpr bool first_part(ExportValue value)
    {
        return value == ExportValue::date || value == ExportValue::currency
            || value == ExportValue::fee || value == ExportValue::net
            || value == ExportValue::balance_impact;
    }

} // namespace

ExportRowReader::ExportRowReader(ByteSource& source, const ExportColumns& columns)
    : reader_(source)
{
    use_columns(columns);
    // Consuming the header here makes the first next() return a data row.
    if (const auto header = reader_.next_raw())
        header_ = split_fields(*header);
}

// Starts at a byte offset, which must be the start of a record. No header is read, so header_
// stays as it was initialised.
ExportRowReader::ExportRowReader(
    ByteSource& source, const ExportColumns& columns, std::uint64_t offset)
    : reader_(source, offset)
{
    use_columns(columns);
}

void ExportRowReader::use_columns(const ExportColumns& columns)
{
    columns_ = columns;
    // The sizes start again from zero, or a second call would append to the earlier lists.
    part_sizes_ = {};
    std::size_t last_column = 0;
    for (std::size_t i = 0; i < export_value_count; ++i) {
        const auto value = static_cast<ExportValue>(i);
        // Nothing books by status or transaction ID: they are recognised, never read.
        if (value == ExportValue::status || value == ExportValue::transaction_id)
            continue;
        const std::size_t part = first_part(value) ? 0 : 1;
        part_values_[part][part_sizes_[part]++] = static_cast<std::uint8_t>(i);
        if (columns[i] > 0)
            last_column = std::max(last_column, static_cast<std::size_t>(columns[i]));
    }
    // Exports run on for many columns after the last one read.
    reader_.keep_fields(last_column);
}

bool ExportRowReader::next(ExportRow& row, bool all)
{
    for (;;) {
        // Taken before the read moves the reader on, and again after each empty record, so it is
        // the start of the row returned.
        row.offset = reader_.offset();
        fields_ = reader_.next_fields();
        if (!fields_)
            return false;
        if (fields_->length == 0)
            continue;
        row.field_count = fields_->count;
        // Without all, the second part of a reused row still holds older values until complete()
        // is called.
        read_values(row, true);
        if (all)
            read_values(row, false);
        return true;
    }
}

// Reads from the record that the last successful next() fetched, so it must be called before the
// following next().
void ExportRowReader::complete(ExportRow& row) { read_values(row, false); }

void ExportRowReader::read_values(ExportRow& row, bool first)
{
    const std::size_t part = first ? 0 : 1;
    for (std::size_t n = 0; n < part_sizes_[part]; ++n) {
        const std::size_t i = part_values_[part][n];
        std::string_view& text = row.text[i];
        const std::int32_t column = columns_[i];
        if (column < 1 || static_cast<std::size_t>(column) > fields_->count) {
            // Cleared because the row may be reused: a short record would otherwise show the value
            // of an earlier one.
            text = {};
            continue;
        }
        if (fields_->plain_quotes) {
            // RecordFields::field's plain case, in scalars: a RawField built and copied here
            // went through the stack as two stores and a wider load, which stalls on every value.
            const auto k = static_cast<std::size_t>(column);
            // ends holds the position just after each field, where its separator stands. In
            // ab,"cd",e the ends are 2, 7 and 9: field 2 starts at 3 with size 4, and without its
            // quotes starts at 4 with size 2.
            const std::size_t start = k == 1 ? 0 : fields_->ends[k - 2] + 1;
            const char* data = fields_->data + start;
            std::size_t size = fields_->ends[k - 1] - start;
            if (size != 0 && *data == '"') {
                ++data;
                // A lone quote gives an empty value; subtracting 2 from its size of 1 would wrap
                // around.
                size = size >= 2 ? size - 2 : 0;
            }
            text = std::string_view(data, size);
            continue;
        }
        const detail::RawField field = fields_->field(static_cast<std::size_t>(column));
        if (field.plain) {
            text = field.plain_text;
        } else {
            detail::decode_field(field.raw, row.unquoted[i]);
            // The view points into the row's own string, so it holds only until that string is
            // next changed.
            text = row.unquoted[i];
        }
    }
}

// Gives one line number per offset, in the same order. The offsets must ascend, since only the
// next open one is compared, and the source must stand at its beginning.
std::vector<std::uint64_t> line_numbers(
    ByteSource& source, const std::vector<std::uint64_t>& offsets)
{
    std::vector<std::uint64_t> lines;
    lines.reserve(offsets.size());
    std::uint64_t line = 1;
    std::uint64_t at = 0;
    bool after_cr = false;
    std::size_t next = 0;
    const auto settle = [&] {
        // A loop, because equal offsets must each get their line.
        while (next < offsets.size() && offsets[next] <= at) {
            lines.push_back(line);
            ++next;
        }
    };
    // Offset 0 is settled before any byte is read.
    settle();
    std::string chunk(1 << 16, '\0');
    while (next < offsets.size()) {
        const std::size_t count = source.read(chunk.data(), chunk.size());
        if (count == 0)
            break;
        for (std::size_t i = 0; i < count && next < offsets.size(); ++i) {
            const char c = chunk[i];
            if (c == '\r' || (c == '\n' && !after_cr))
                ++line;
            after_cr = c == '\r';
            ++at;
            settle();
        }
    }
    // Offsets beyond the end of the source get the last line reached.
    while (lines.size() < offsets.size())
        lines.push_back(line);
    return lines;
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
        // An empty text counts as blank too.
        return text.find_first_not_of(" \t") == std::string_view::npos;
    }

} // namespace

RowKind RowClassifier::operator()(const ExportRow& row)
{
    BalanceImpact impact = BalanceImpact::unknown;
    if (columns_[index_of(ExportValue::balance_impact)] > 0) {
        // Files repeat a handful of words: each is read once.
        const std::string_view text = row[ExportValue::balance_impact];
        const auto known = std::find_if(words_.begin(), words_.end(),
            [&](const Word& word) { return same_short_text(word.text, text); });
        if (known != words_.end()) {
            impact = known->impact;
        } else {
            impact = balance_impact_of(text);
            // The limit keeps the search short when a column holds many different texts; further
            // ones are still looked up, just not kept. The text is copied, as the row's view
            // changes with the next record.
            if (words_.size() < 64)
                words_.push_back({ std::string(text), impact });
        }
    }
    return row_kind(row, columns_, currency_code_, impact);
}

RowKind row_kind(const ExportRow& row, const ExportColumns& columns, std::string_view currency_code)
{
    return row_kind(row, columns, currency_code,
        columns[index_of(ExportValue::balance_impact)] > 0
            ? balance_impact_of(row[ExportValue::balance_impact])
            : BalanceImpact::unknown);
}

// The currency is tested first, so a memo in another currency is reported as other_currency.
RowKind row_kind(const ExportRow& row, const ExportColumns& columns, std::string_view currency_code,
    BalanceImpact impact)
{
    if (columns[index_of(ExportValue::currency)] > 0
        && !same_short_text(row[ExportValue::currency], currency_code))
        return RowKind::other_currency;
    if (columns[index_of(ExportValue::balance_impact)] > 0) {
        switch (impact) {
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
    // Without a net column an empty fee is just no fee.
    const bool has_fee = columns[index_of(ExportValue::fee)] > 0;
    const bool has_net = columns[index_of(ExportValue::net)] > 0;
    // With both columns present, an empty net and a fee of -0.35 is booked, while both empty is a
    // cart item. Without a fee column the empty net alone decides.
    if (has_net && blank(row[ExportValue::net]) && (!has_fee || blank(row[ExportValue::fee])))
        return RowKind::cart_item;
    return RowKind::booked;
}

} // namespace kavrel
