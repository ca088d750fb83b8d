#pragma once

#include "csv/records.h"
#include "io/result.h"
#include "settings/conversion_settings.h"

#include <string>
#include <vector>

namespace kavrel {

// The two rows the layout check shows: the header record split at every comma with its
// quotes kept, and the first data record split into its fields.
struct LayoutRows {
    std::vector<std::string> header;
    std::vector<std::string> data;
    // too_long or too_many_fields when the reader refused a record, at stop_offset.
    ReadStop stop = ReadStop::none;
    std::uint64_t stop_offset = 0;
};

// Each comma ends a field; quotes and blanks stay.
std::vector<std::string> split_at_commas(std::string_view line);

LayoutRows layout_rows(ByteSource& input);
// The file as UTF-8 CSV (TextFileOpener). An IoError of kind open_input when it cannot be
// opened, of kind read when it cannot be read or is in an encoding that is not read.
Expected<LayoutRows> layout_check(const std::string& input_file_name);

// What the first data row's test can find, in the order it tests.
enum class Misfit { date, currency, gross, fee, balance };

} // namespace kavrel
