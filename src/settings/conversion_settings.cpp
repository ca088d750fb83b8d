/*
 * Keeps the column fields in one shared order, turns stored text into numbers, fits account
 * numbers to a statement format and restores the designed values. Account numbers take two steps:
 * a check first decides whether the format can hold the text, and only then is the text cut and
 * padded, because the cutting itself reports no loss. Apart from the reset, which writes into the
 * caller's settings, and the column pointers, which let a caller do so, the functions only compute
 * results from their arguments.
 */
#include "settings/conversion_settings.h"

#include <algorithm>
#include <limits>

namespace kavrel {

// The pointers refer into settings and are valid only while that object lives. Their order must
// match default_columns and column_values, since reset_to_defaults pairs them by index.
std::array<std::int32_t*, 10> column_fields(ConversionSettings& settings)
{
    return { &settings.col_date, &settings.col_name, &settings.col_currency, &settings.col_gross,
        &settings.col_fee, &settings.col_invoice, &settings.col_balance, &settings.col_address,
        &settings.col_reference, &settings.col_type };
}

std::array<std::int32_t, 10> column_values(const ConversionSettings& settings)
{
    return { settings.col_date, settings.col_name, settings.col_currency, settings.col_gross,
        settings.col_fee, settings.col_invoice, settings.col_balance, settings.col_address,
        settings.col_reference, settings.col_type };
}

std::optional<std::int32_t> whole_number(std::string_view text)
{
    std::size_t position = 0;
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        negative = text[position] == '-';
        ++position;
    }
    // Refuses empty text, blanks alone and a sign without digits, which would otherwise read as 0.
    if (position == text.size())
        return std::nullopt;
    // One past the largest magnitude, so that the lowest 32-bit value still fits.
    constexpr std::int64_t magnitude_limit
        = std::int64_t { std::numeric_limits<std::int32_t>::max() } + 1;
    std::int64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const char digit = text[position];
        if (digit < '0' || digit > '9')
            return std::nullopt;
        // Checking the limit after each digit keeps this product far inside 64 bits, however long
        // the text is.
        magnitude = magnitude * 10 + (digit - '0');
        if (magnitude > magnitude_limit)
            return std::nullopt;
    }
    // The loop lets 2147483648 through for either sign: "-2147483648" is returned, while
    // "2147483648" is refused by the next test.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A stored "0" and unreadable text give the same result; a caller that must tell them apart needs
// whole_number.
std::int32_t column_from_text(std::string_view text) { return whole_number(text).value_or(0); }

namespace {

    constexpr std::size_t unstructured_length = 10;
    constexpr std::size_t structured_limit = 30;

    bool is_digit(char character) { return character >= '0' && character <= '9'; }

} // namespace

std::string normalize_account_number(std::string_view text, std::int32_t mt940_format)
{
    if (mt940_format == format_unstructured) {
        std::string digits;
        for (const char character : text.substr(0, unstructured_length)) {
            if (is_digit(character))
                digits += character;
        }
        // At most ten digits were collected, so the subtraction cannot wrap below zero.
        return std::string(unstructured_length - digits.size(), '0') + digits;
    }
    if (mt940_format == format_structured)
        return std::string(text.substr(0, structured_limit));
    return {};
}

std::optional<AccountMisfit> account_misfit(std::string_view text, std::int32_t mt940_format)
{
    if (mt940_format != format_structured && mt940_format != format_unstructured)
        return AccountMisfit::no_format;
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return AccountMisfit::empty;
    if (mt940_format == format_structured) {
        // A line break would end the :25: line early and turn the rest into a field of its own.
        const bool control = std::any_of(text.begin(), text.end(), [](char character) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // count as control characters.
            return static_cast<unsigned char>(character) < 0x20 || character == 0x7F;
        });
        if (text.size() > structured_limit || control)
            return AccountMisfit::beyond_format;
        return std::nullopt;
    }
    // Blanks, hyphens, dots and slashes group the digits of a number; they are no part of it.
    constexpr std::string_view separators = " -./";
    for (std::size_t position = 0; position < text.size(); ++position) {
        const char character = text[position];
        // A digit is judged by its position, not by how many precede it, because
        // normalize_account_number drops whatever follows the tenth character. Separators may
        // stand beyond that point, as losing them changes nothing.
        if (is_digit(character) ? position >= unstructured_length
                                : separators.find(character) == std::string_view::npos)
            return AccountMisfit::beyond_format;
    }
    // Separators alone, such as "--", would otherwise become ten zeros.
    if (std::none_of(text.begin(), text.end(), is_digit))
        return AccountMisfit::beyond_format;
    return std::nullopt;
}

std::string account_number_in_format(std::string_view text, std::int32_t mt940_format)
{
    // Tests whether a reason is present, not its value, so no_format counts although its
    // enumerator is 0.
    if (account_misfit(text, mt940_format))
        return std::string(text);
    return normalize_account_number(text, mt940_format);
}

void reset_to_defaults(ConversionSettings& settings)
{
    const auto fields = column_fields(settings);
    for (std::size_t index = 0; index < fields.size(); ++index)
        *fields[index] = default_columns[index];
    settings.account_number = designed_account_number;
    settings.currency_index = default_currency_index;
    // Taken from the list by the same index, so that position and code agree: 4 gives "EUR".
    settings.currency_code = currency_list[default_currency_index];
    settings.mt940_format = designed_format;
    settings.statement_period = designed_period;
    settings.date_order = designed_order;
    settings.sepa_code_credit = designed_sepa_code_credit;
    settings.sepa_code_debit = designed_sepa_code_debit;
    settings.invoice_prefix = designed_invoice_prefix;
    settings.mt940_dialect = dialect_designed;
    settings.output_format = output_mt940;
    settings.camt_version = camt_version_02;
}

std::int32_t currency_position(std::string_view code)
{
    const auto at = std::find(currency_list.begin(), currency_list.end(), code);
    return at == currency_list.end() ? -1 : static_cast<std::int32_t>(at - currency_list.begin());
}

bool currency_code_valid(std::string_view code)
{
    // The length test also refuses empty text, for which all_of is true.
    return code.size() == 3
        && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace kavrel
