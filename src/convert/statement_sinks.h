#pragma once

#include "formats/statement_sink.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <memory>

namespace kavrel {

// The sink of the settings' output format; both must outlive it.
std::unique_ptr<StatementSink> make_statement_sink(
    const ConversionSettings& settings, const MessageTexts& texts);

} // namespace kavrel
