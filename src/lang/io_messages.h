#pragma once

#include "io/result.h"
#include "settings/conversion_settings.h"

#include <cstdint>
#include <string>

namespace kavrel {

// An English sentence for an error, naming the file: what the platform would report.
std::string describe(const IoError& error);

// The same sentence in the interface language (1 English ... 7 Español; English outside), the
// system's reason in that language too where it is known.
std::string describe(const IoError& error, Language language_index);

// The error with its system reason in the interface language, for messages that quote it.
IoError with_reason_in(IoError error, Language language_index);

} // namespace kavrel
