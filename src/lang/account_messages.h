#pragma once

#include "settings/conversion_settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kavrel {

// Why the window does not convert with this account number, in the interface language
// (1 English ... 7 Español; English outside): what the chosen format holds and what to do, e.g.
// "The unstructured format holds an account number of at most 10 digits, not "NL91..." (it would
// be written as 0000009104). Enter the number in digits alone, or choose the structured format
// for an IBAN."
std::string account_message(AccountMisfit misfit, std::string_view account,
    std::int32_t mt940_format, Language language_index);

} // namespace kavrel
