#pragma once

#include "convert/export_conversion.h"
#include "io/result.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavrel {

// One currency of an export converted into its own file.
struct CurrencyConversion {
    std::string code;
    std::uint64_t rows = 0; // rows of the export in this currency, booked or not
    // Empty when the code is no three capitals: its rows go into no file and outcome is empty.
    std::string output_file_name;
    ConversionOutcome outcome;
};

struct EachCurrencyOutcome {
    ExportReading reading; // of the whole file, before converting
    std::optional<IoError> error; // the input could not be opened or read
    // In the order the currencies first appear; it ends early when the first conversion fails for
    // a reason of the whole file, which every other currency would meet too.
    std::vector<CurrencyConversion> conversions;
};

// convert_export_file once for each currency the input holds, each into currency_file_name of
// output_file_name. An export without a currency column is all in settings.currency_code, which
// is then its one currency.
EachCurrencyOutcome convert_each_currency(const std::string& input_file_name,
    const std::string& output_file_name, const ConversionSettings& settings,
    const MessageTexts& texts, const ColumnChoice& choice);

} // namespace kavrel
