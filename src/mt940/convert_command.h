#pragma once

#include "io/result.h"
#include "lang/messages.h"
#include "mt940/conversion.h"
#include "settings/conversion_settings.h"

#include <string>

namespace kavrel {

// Converts input_file_name into output_file_name and, when settings.date_order is 0, puts it
// in ascending order, replacing the output file only when everything succeeded. Errors:
// open_input (the CSV file cannot be opened), same_file (the output would overwrite the input),
// create_output, read, write.
Expected<ConversionResult> convert_file(const std::string& input_file_name,
    const std::string& output_file_name, const ConversionSettings& settings,
    const MessageTexts& texts);

// An English sentence for an error, naming the file: what the platform would report.
std::string describe(const IoError& error);

} // namespace kavrel
