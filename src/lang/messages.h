#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavrel {

inline constexpr std::int32_t language_count = 7;

// The message texts of one language (UTF-8): what message boxes say, what the fee entries'
// :86: lines say, and the help page's address. All empty until a language is applied.
struct MessageTexts {
    std::string msg_no_input_file;
    std::string msg_column_mismatch;
    std::string msg_no_records;
    std::string msg_fee_month;
    std::string msg_fee_day;
    std::string msg_month;
    std::string help_url;
};

// The texts of language_index (1 English, 2 Nederlands, 3 Deutsch, 4 Français, 5 Polski,
// 6 Italiano, 7 Español), help_url being site_url followed by the language's help path.
// Outside 1 to 7: all texts empty.
MessageTexts message_texts(std::int32_t language_index, std::string_view site_url);

// The help path of a language, "/help/uk/" for English; empty outside 1 to 7.
std::string_view help_path(std::int32_t language_index);

// The fixed English prefixes the pre-test puts before msg_column_mismatch.
inline constexpr std::string_view prefix_date = "Date: ";
inline constexpr std::string_view prefix_currency = "Currency: ";
inline constexpr std::string_view prefix_gross = "Gross: ";
inline constexpr std::string_view prefix_fee = "Paypal fee: ";
inline constexpr std::string_view prefix_balance = "Balance: ";

} // namespace kavrel
