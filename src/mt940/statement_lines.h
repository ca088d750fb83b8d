#pragma once

#include "csv/amounts.h"
#include "csv/records.h"
#include "lang/messages.h"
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

inline constexpr std::string_view first_line = ":940:";
inline constexpr std::string_view last_line = "-XXX";

std::string statement_reference_line(std::string_view date);
std::string account_line(const ConversionSettings& settings);
inline constexpr std::string_view statement_number_line = ":28C:00000/00";
std::string opening_balance_line(
    Cents balance, std::string_view date, const ConversionSettings& settings);
std::string closing_balance_line(
    Cents balance, std::string_view date, const ConversionSettings& settings);

// The :61: line of a record; type_code receives the SEPA code it chose.
std::string record_line(
    const CsvRecord& record, const ConversionSettings& settings, std::string& type_code);
// The :86: line of a record, structured for format 0 and unstructured for any other format.
std::string info_line(const CsvRecord& record, const ConversionSettings& settings);

std::string fee_record_line(std::string_view statement_date, Cents fee_total,
    std::string_view type_code, const ConversionSettings& settings);
std::string fee_info_line(std::string_view statement_key, std::string_view statement_date,
    const ConversionSettings& settings, const MessageTexts& texts);

// Text that reaches an MT940 line: a CR or LF becomes one blank, so no input starts a line.
std::string mt940_text(std::string_view text);

// The same pieces appended to a buffer, for the conversion's hot path.
void append_amount(std::string& out, Cents value);
void append_mt940_date(std::string& out, std::string_view date);
// After the YYMMDD value date that ends out: its MMDD again as the entry date, in the standard
// dialect only.
void append_entry_date(std::string& out, const ConversionSettings& settings);
// type_code receives the SEPA code the line chose (a view of the settings' text).
void append_record_line(std::string& out, const CsvRecord& record,
    const ConversionSettings& settings, std::string_view& type_code);
void append_info_line(
    std::string& out, const CsvRecord& record, const ConversionSettings& settings);
// The record's texts that its :86: line holds.
struct InfoTexts {
    std::string_view reference;
    std::string_view type;
    std::string_view name;
    std::string_view address;
    std::string_view invoice;
};
void append_info_line(std::string& out, const InfoTexts& texts, const ConversionSettings& settings);
// Ends the line that starts at line_start in out: line breaks inside it become blanks, CR LF
// follows.
void finish_line(std::string& out, std::size_t line_start);

} // namespace kavrel
