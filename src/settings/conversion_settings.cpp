#include "settings/conversion_settings.h"

#include <algorithm>
#include <limits>

namespace kavrel {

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
        magnitude = magnitude * 10 + (digit - '0');
        if (magnitude > magnitude_limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t column_from_text(std::string_view text) { return whole_number(text).value_or(0); }

std::string normalize_account_number(std::string_view text, std::int32_t mt940_format)
{
    constexpr std::size_t unstructured_length = 10;
    constexpr std::size_t structured_limit = 30;
    if (mt940_format == format_unstructured) {
        std::string digits;
        for (const char character : text.substr(0, unstructured_length)) {
            if (character >= '0' && character <= '9')
                digits += character;
        }
        return std::string(unstructured_length - digits.size(), '0') + digits;
    }
    if (mt940_format == format_structured)
        return std::string(text.substr(0, structured_limit));
    return {};
}

void reset_to_defaults(ConversionSettings& settings)
{
    const auto fields = column_fields(settings);
    for (std::size_t index = 0; index < fields.size(); ++index)
        *fields[index] = default_columns[index];
    settings.account_number = designed_account_number;
    settings.currency_index = default_currency_index;
    settings.currency_code = currency_list[default_currency_index];
    settings.mt940_format = designed_format;
    settings.statement_period = designed_period;
    settings.date_order = designed_order;
    settings.sepa_code_credit = designed_sepa_code_credit;
    settings.sepa_code_debit = designed_sepa_code_debit;
    settings.invoice_prefix = designed_invoice_prefix;
    settings.mt940_dialect = dialect_designed;
}

std::int32_t currency_position(std::string_view code)
{
    const auto at = std::find(currency_list.begin(), currency_list.end(), code);
    return at == currency_list.end() ? -1 : static_cast<std::int32_t>(at - currency_list.begin());
}

} // namespace kavrel
