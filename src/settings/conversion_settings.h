#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrel {

// The interface languages, numbered as Kavrel.cfg stores them.
enum class Language : std::int32_t { english = 1, dutch, german, french, polish, italian, spanish };

// Every user choice that shapes a conversion, plus the language and the CSV file chosen last.
// The start values are those the program holds before any configuration is read.
struct ConversionSettings {
    std::int32_t col_date = 0;
    std::int32_t col_name = 0;
    std::int32_t col_currency = 0;
    std::int32_t col_gross = 0;
    std::int32_t col_fee = 0;
    std::int32_t col_invoice = 0;
    std::int32_t col_balance = 0;
    std::int32_t col_address = 0;
    std::int32_t col_reference = 0;
    std::int32_t col_type = 0;
    std::string account_number;
    std::string currency_code;
    std::int32_t currency_index = 0;
    std::int32_t mt940_format = 0; // 0 structured, 1 unstructured, -1 none chosen
    std::int32_t statement_period = 0; // 0 monthly, anything else daily
    std::int32_t date_order = 0; // 0 ascending, 1 descending, -1 none chosen
    std::string sepa_code_credit;
    std::string sepa_code_debit;
    std::string invoice_prefix;
    Language language_index = Language::english;
    std::string last_csv_path;
    std::int32_t mt940_dialect = 0; // dialect_designed or dialect_standard
    std::int32_t output_format = 0; // output_mt940, output_camt053 or output_ofx
    std::int32_t camt_version = 2; // camt_version_02 or camt_version_08

    friend bool operator==(const ConversionSettings&, const ConversionSettings&) = default;
};

inline constexpr std::array<std::string_view, 17> currency_list { "AUD", "CAD", "CHF", "DKK", "EUR",
    "GBP", "HKD", "HUF", "ILS", "JPY", "MXN", "NOK", "NZD", "PLN", "SEK", "SGD", "USD" };
inline constexpr std::int32_t default_currency_index = 4;

// Where code stands in the currency list, -1 when it is none of its codes. Any other code of three
// capitals can be converted too; the list is what the window offers without a file, and what
// Kavrel.cfg stores a position in.
std::int32_t currency_position(std::string_view code);

// True for a code that can go into MT940 balance lines and file names: three capitals A-Z.
bool currency_code_valid(std::string_view code);

inline constexpr std::int32_t format_structured = 0;
inline constexpr std::int32_t format_unstructured = 1;

// The designed files start with a :940: line and give no entry date in :61: lines. Many readers
// refuse the first or misread the sign without the second; the standard dialect has neither fault.
inline constexpr std::int32_t dialect_designed = 0;
inline constexpr std::int32_t dialect_standard = 1;

// The statement file formats; camt.053 in version 001.02, which most importers accept, or 001.08.
inline constexpr std::int32_t output_mt940 = 0;
inline constexpr std::int32_t output_camt053 = 1;
inline constexpr std::int32_t output_ofx = 2;
inline constexpr std::int32_t camt_version_02 = 2;
inline constexpr std::int32_t camt_version_08 = 8;

// The extension of a statement file of the format.
constexpr std::string_view output_extension(std::int32_t output_format)
{
    return output_format == output_camt053 ? "xml" : output_format == output_ofx ? "ofx" : "txt";
}

inline constexpr std::int32_t statement_period_monthly = 0;
inline constexpr std::int32_t statement_period_daily = 1;
inline constexpr std::int32_t date_order_ascending = 0;
inline constexpr std::int32_t date_order_descending = 1;

// How many languages there are, numbered from 1.
inline constexpr std::int32_t language_count = 7;
inline constexpr Language language_english = Language::english;

// The number Kavrel.cfg stores for a language.
constexpr std::int32_t language_number(Language language)
{
    return static_cast<std::int32_t>(language);
}

// Whether language names one of the languages.
constexpr bool valid_language(Language language)
{
    return language_number(language) >= 1 && language_number(language) <= language_count;
}

// The language a stored number stands for; nullopt for a number of none.
constexpr std::optional<Language> language_numbered(std::int32_t number)
{
    if (number < 1 || number > language_count)
        return std::nullopt;
    return static_cast<Language>(number);
}

// The column boxes offer the numbers 1 to column_list_size.
inline constexpr std::int32_t column_list_size = 50;

// The values of the window's text fields and boxes as designed, which the default settings
// restore.
inline constexpr std::string_view designed_account_number = "0123456789";
inline constexpr std::string_view designed_sepa_code_credit = "NDDT092";
inline constexpr std::string_view designed_sepa_code_debit = "NDDT005";
inline constexpr std::string_view designed_invoice_prefix = "Factuur nr.";
inline constexpr std::int32_t designed_format = format_unstructured;
inline constexpr std::int32_t designed_period = statement_period_monthly;
inline constexpr std::int32_t designed_order = date_order_ascending;

// Column numbers as the window's column boxes hold them when designed (and as the defaults set
// them), in the order col_date, col_name, col_currency, col_gross, col_fee, col_invoice,
// col_balance, col_address, col_reference, col_type.
inline constexpr std::array<std::int32_t, 10> default_columns { 1, 4, 7, 8, 9, 33, 36, 15, 13, 5 };

// The ten column fields in the order above, for code that treats them alike.
std::array<std::int32_t*, 10> column_fields(ConversionSettings& settings);
std::array<std::int32_t, 10> column_values(const ConversionSettings& settings);

// Whole decimal number with optional leading blanks and sign; nullopt for anything else,
// including a trailing blank or a value outside 32 bits.
std::optional<std::int32_t> whole_number(std::string_view text);

// The number a box's stored text stands for: the whole number, else 0. Used for the column
// numbers and for the currency box's position alike.
std::int32_t column_from_text(std::string_view text);

// The account number as the given format keeps it: ten digits (unstructured), at most
// 30 bytes (structured), empty when no format is chosen.
std::string normalize_account_number(std::string_view text, std::int32_t mt940_format);

// Why an account number cannot go into the statements of a format as given.
enum class AccountMisfit {
    no_format, // neither structured nor unstructured is chosen
    empty, // nothing but blanks
    beyond_format, // unstructured: more than 10 digits, or other characters than digits and
                   // separators; structured: more than 30 bytes, or a control character
};

// Why the format cannot hold the account number; nullopt when normalize_account_number changes
// no more than the separators and leading zeros of an unstructured number.
std::optional<AccountMisfit> account_misfit(std::string_view text, std::int32_t mt940_format);

// The account number as the format keeps it where the format can hold it, else the text as
// given: a number is never cut or emptied, the conversion refuses it instead.
std::string account_number_in_format(std::string_view text, std::int32_t mt940_format);

// Sets every field but language_index and last_csv_path to its default-settings value.
void reset_to_defaults(ConversionSettings& settings);

} // namespace kavrel
