#pragma once

#include "io/byte_stream.h"
#include "io/result.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <cstdint>

namespace kavrel {

struct ConversionResult {
    bool records_found = false;
    std::uint64_t records_taken = 0;
    std::uint64_t statements = 0;
};

// One pass over a PayPal CSV export, newest record first: keeps the records of
// settings.currency_code, groups them into monthly or daily statements and writes the MT940
// lines to output, newest statement first. A read failure gives an IoError of kind read.
Expected<ConversionResult> Conversie(ByteSource& input, ByteSink& output,
    const ConversionSettings& settings, const MessageTexts& texts);

} // namespace kavrel
