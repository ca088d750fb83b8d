#include "paypal/layout_check.h"

#include "io/text_encoding.h"

#include <algorithm>

namespace kavrel {

std::vector<std::string> split_at_commas(std::string_view line)
{
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t comma = line.find(',');
        // Past the most fields a header may have, the rest stays in the last piece.
        if (comma == std::string_view::npos || fields.size() + 1 >= max_header_fields) {
            fields.emplace_back(line);
            return fields;
        }
        fields.emplace_back(line.substr(0, comma));
        line.remove_prefix(comma + 1);
    }
}

LayoutRows layout_rows(ByteSource& input)
{
    LayoutRows rows;
    RecordReader reader(input);
    if (const auto header = reader.next_raw())
        rows.header = split_at_commas(*header);
    if (const auto data = reader.next_raw()) {
        // No grid and no reader needs more fields than a header may have.
        std::string scratch;
        for_each_field(*data, scratch, [&](std::size_t, std::string_view field) {
            if (rows.data.size() < max_header_fields)
                rows.data.emplace_back(field);
        });
    }
    rows.stop = reader.stop();
    rows.stop_offset = reader.offset();
    return rows;
}

Expected<LayoutRows> layout_check(const std::string& input_file_name)
{
    auto input = TextFileOpener(input_file_name)();
    if (!input)
        return input.error();
    return layout_rows(**input);
}

} // namespace kavrel
