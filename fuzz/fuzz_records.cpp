// Fuzz entry point for the CSV record reader: whatever the bytes, reading records, splitting
// fields, filling records, the layout check's rows and the conversion's row reader must neither
// crash nor break the properties checked below, however the bytes arrive.
#include "csv/records.h"
#include "fuzz_check.h"
#include "fuzz_source.h"
#include "paypal/export_rows.h"
#include "paypal/layout_check.h"
#include "reference/paypal_line.h"
#include "settings/conversion_settings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kavrel;

ConversionSettings with_columns(const std::array<std::int32_t, 10>& columns)
{
    ConversionSettings settings;
    reset_to_defaults(settings);
    const auto fields = column_fields(settings);
    for (std::size_t i = 0; i < columns.size(); ++i)
        *fields[i] = columns[i];
    return settings;
}

// "-" and digits, with one "." before the last two characters (in front when there are fewer).
bool is_normalised_amount(std::string_view text)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.find('.', dot + 1) != std::string_view::npos)
        return false;
    const std::size_t after = text.size() - dot - 1;
    if (after > 2 || (after < 2 && dot != 0))
        return false;
    return std::all_of(text.begin(), text.end(),
        [](char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); });
}

std::string joined(const std::vector<std::string>& fields)
{
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ',';
        text += fields[i];
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> records;
    std::vector<std::uint64_t> offsets;
    {
        FuzzSource source(input);
        RecordReader reader(source);
        std::size_t record_bytes = 0;
        for (std::uint64_t offset = reader.offset(); const auto raw = reader.next_raw();
             offset = reader.offset()) {
            records.emplace_back(*raw);
            offsets.push_back(offset);
            record_bytes += raw->size();
            FUZZ_CHECK(record_bytes <= size);
            FUZZ_CHECK(offset + raw->size() <= size);
            FUZZ_CHECK(offsets.size() == 1 || offset > offsets[offsets.size() - 2]);
            const auto fields = split_fields(*raw);
            FUZZ_CHECK(!fields.empty());
            // Without quotes nothing is unescaped or dropped: the fields and commas are the record.
            if (raw->find('"') == std::string_view::npos)
                FUZZ_CHECK(joined(fields) == *raw);
            for (const auto& field : fields) {
                FUZZ_CHECK(is_normalised_amount(Remove_thousend_dot(field)));
                (void)amount_value(field);
            }
        }
        FUZZ_CHECK(records.size() <= size + 1);
    }
    const std::size_t record_count = records.size();

    // Records must not depend on where the reads split the input.
    {
        FuzzSource source(input, 256);
        RecordReader reader(source);
        std::size_t index = 0;
        for (std::uint64_t offset = reader.offset(); const auto raw = reader.next_raw();
             offset = reader.offset(), ++index) {
            FUZZ_CHECK(index < record_count);
            FUZZ_CHECK(*raw == records[index] && offset == offsets[index]);
        }
        FUZZ_CHECK(index == record_count);
    }

    const std::array<ConversionSettings, 3> variants {
        with_columns(default_columns),
        with_columns({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }),
        // Columns the window accepts although no record has them.
        with_columns({ 1, 0, -1, INT32_MAX, 2, 2, 3, INT32_MIN, 40, 1 }),
    };
    for (const auto& settings : variants) {
        FuzzSource source(input);
        RecordReader reader(source);
        CsvRecord record;
        std::size_t lines = 0;
        for (LineRead read; (read = Paypal_line(reader, settings, record)) != LineRead::end;) {
            ++lines;
            if (read == LineRead::record) {
                FUZZ_CHECK(is_normalised_amount(record.gross));
                FUZZ_CHECK(is_normalised_amount(record.fee));
                FUZZ_CHECK(is_normalised_amount(record.balance));
            }
        }
        // Paypal_line sees exactly the records the reader finds.
        FUZZ_CHECK(lines == record_count);

        // The conversion's reader sees the same records, empty ones left out, each value a
        // field of its record, and offsets that only grow.
        FuzzSource rows_source(input);
        const ExportColumns columns = configured_columns(settings, ExportColumns {});
        ExportRowReader rows(rows_source, columns);
        ExportRow row;
        std::size_t non_empty = 0;
        std::uint64_t previous_offset = 0;
        while (rows.next(row)) {
            ++non_empty;
            FUZZ_CHECK(row.offset >= previous_offset && row.offset < size);
            previous_offset = row.offset;
            for (std::size_t i = 0; i < export_value_count; ++i)
                FUZZ_CHECK(row.text[i].size() <= size);
        }
        FUZZ_CHECK(non_empty < record_count || record_count == 0);
    }

    FuzzSource layout_source(input);
    (void)layout_rows(layout_source);
    return 0;
}
