#pragma once

#include "lang/messages.h"
#include "paypal/amounts.h"
#include "settings/conversion_settings.h"

#include <string>
#include <string_view>

namespace kavrel {

// The amount field: the magnitude with two decimals after a comma, zero-padded to fifteen
// characters; a larger magnitude keeps all its digits.
std::string Leadingzeros_real_string(Cents value);

// YYMMDD from a day-first date text (characters 9-10, 4-5, 1-2); missing characters are left out.
std::string mt940_date(std::string_view date);

// "D" below zero, else "C".
char dc_mark(Cents value);

// Characters 4-5 (monthly) or 1-2 (any other period) of a date text, as far as they exist.
std::string period_key(std::string_view date, std::int32_t statement_period);

// In the standard dialect, no line is longer, and a :86: field has at most info_lines lines.
inline constexpr std::size_t longest_line = 65;
inline constexpr std::size_t info_lines = 6;

inline constexpr std::string_view first_line = ":940:";
inline constexpr std::string_view last_line = "-XXX";

std::string statement_reference_line(std::string_view date);
// In the standard dialect, the account number is written in the SWIFT X character set.
std::string account_line(const ConversionSettings& settings);
inline constexpr std::string_view statement_number_line = ":28C:00000/00";
std::string opening_balance_line(
    Cents balance, std::string_view date, const ConversionSettings& settings);
std::string closing_balance_line(
    Cents balance, std::string_view date, const ConversionSettings& settings);

std::string fee_record_line(std::string_view statement_date, Cents fee_total,
    std::string_view type_code, const ConversionSettings& settings);
// In the standard dialect, the fee text is written in the SWIFT X character set, in one line.
std::string fee_info_line(std::string_view statement_key, std::string_view statement_date,
    const ConversionSettings& settings, const MessageTexts& texts);

// Text that reaches an MT940 line: a control character (a CR or LF too, so no input starts a line)
// becomes one blank, a brace a parenthesis, and "@@" "@ @", as readers refuse or split lines there.
std::string mt940_text(std::string_view text);

// The same pieces appended to a buffer, for the conversion's hot path.
void append_amount(std::string& out, Cents value);
void append_mt940_date(std::string& out, std::string_view date);
// After the YYMMDD value date that ends out: its MMDD again as the entry date, in the standard
// dialect only.
void append_entry_date(std::string& out, const ConversionSettings& settings);
// The SEPA code of a :61: line as record_line writes it.
void append_type_code(std::string& out, std::string_view code, const ConversionSettings& settings);
// The record's texts that its :86: line holds.
struct InfoTexts {
    std::string_view reference;
    std::string_view type;
    std::string_view name;
    std::string_view address;
    std::string_view invoice;
};
void append_info_line(std::string& out, const InfoTexts& texts, const ConversionSettings& settings);
// Ends the line that starts at line_start in out, mended as mt940_text does; CR LF follows.
void finish_line(std::string& out, std::size_t line_start);

} // namespace kavrel
