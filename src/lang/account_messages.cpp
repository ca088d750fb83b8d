/*
 * Builds the message for an account number that cannot be used. A missing format or number gets a
 * fixed text; a number the format cannot hold gets a text chosen by format, translated first and
 * then filled with the number itself.
 */
#include "lang/account_messages.h"

#include "lang/catalogue.h"
#include "lang/messages.h"

#include <array>

namespace kavrel {

namespace {

    // {account} and {written} are filled in; each language quotes as its other messages do.
    constexpr Text unstructured_misfit
        = "The unstructured format holds an account number of at most 10 digits, not "
          "\"{account}\" (it would be written as {written}). Enter the number in digits alone, "
          "or choose the structured format for an IBAN.";
    constexpr Text structured_misfit
        = "The structured format holds an account number of at most 30 characters on one line, "
          "not \"{account}\". Shorten it, for an IBAN by leaving out the blanks.";

} // namespace

std::string account_message(AccountMisfit misfit, std::string_view account,
    std::int32_t mt940_format, Language language_index)
{
    switch (misfit) {
    case AccountMisfit::no_format:
        return std::string(translated("Choose the MT940 format, structured or unstructured: the "
                                      "account number is written as the format requires.",
            language_index));
    case AccountMisfit::empty:
        return std::string(
            translated("Enter the account number: the statements cannot be written without one.",
                language_index));
    // Leaves the switch because this text also depends on the format.
    case AccountMisfit::beyond_format:
        break;
    }
    if (mt940_format == format_structured)
        return fill_placeholders(
            translated(structured_misfit, language_index), { { "{account}", account } });
    // Reached for every format other than structured. The number is normalized as unstructured
    // here, so the user sees what would be written next to what was typed.
    return fill_placeholders(translated(unstructured_misfit, language_index),
        { { "{account}", account },
            { "{written}", normalize_account_number(account, format_unstructured) } });
}

} // namespace kavrel
