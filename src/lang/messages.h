#pragma once

#include "settings/conversion_settings.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kavrel {

// The entry of a table in language order that belongs to language_index; English's outside 1 to 7.
template <class Table>
constexpr const auto& in_language(const Table& table, Language language_index)
{
    return table[valid_language(language_index)
            ? static_cast<std::size_t>(language_number(language_index) - 1)
            : 0];
}

// text with each {name} of values replaced, in one pass from left to right so that a value that
// holds a placeholder's name stays as it is.
std::string fill_placeholders(std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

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

    friend bool operator==(const MessageTexts&, const MessageTexts&) = default;
};

// The texts of language_index (1 English, 2 Nederlands, 3 Deutsch, 4 Français, 5 Polski,
// 6 Italiano, 7 Español), help_url being site_url followed by the language's help path.
// Outside 1 to 7: all texts empty.
MessageTexts message_texts(Language language_index, std::string_view site_url);

// The help path of a language, "/help/uk/" for English; empty outside 1 to 7.
std::string_view help_path(Language language_index);

// A language's ISO 639 code ("en" for English); empty outside 1 to 7.
std::string_view language_code(Language language_index);

// The language of an ISO 639 code among the seven, nullopt for any other text.
std::optional<Language> language_of_code(std::string_view code);

// The folder of a language's page among the help pages shipped with the program: the language's
// ISO 639 code ("en" for English, where the web site's path says "uk"); empty outside 1 to 7.
std::string_view help_folder(Language language_index);

// The help page of a language under base: on a web site base followed by help_path; under a
// file: base, the folder of the shipped pages, the page file itself (base + "/en/index.html"),
// since a browser lists a local folder instead of showing its page. Empty outside 1 to 7.
std::string help_address(Language language_index, std::string_view base);

// The start page under base: a web site's home page is base itself; among the shipped pages it
// is the language chooser, base + "/index.html".
std::string home_address(std::string_view base);

// A system's reason for a failed file operation (std::strerror's text, or the io layer's own
// for a file that is no regular file) in language_index; the reason unchanged when it is not
// known or the language is outside 1 to 7.
std::string system_reason(std::string_view reason, Language language_index);
// The same, found by error_number (errno) when it is not 0: the reason's own text then only
// stands for itself where the number has no translation.
std::string system_reason(std::string_view reason, int error_number, Language language_index);

// "The text editor could not be started for <path>" in language_index (English outside 1 to 7).
std::string editor_not_started_message(std::string_view path, Language language_index);

// The question "Default settings" asks before it resets the settings, in language_index (English
// outside 1 to 7).
std::string default_settings_question(Language language_index);

// Help could not hand its page to a web browser: where the page is, so that it can be opened by
// hand, in language_index (English outside 1 to 7).
std::string help_not_opened_message(std::string_view location, Language language_index);

// The fixed English prefixes the pre-test puts before msg_column_mismatch.
inline constexpr std::string_view prefix_date = "Date: ";
inline constexpr std::string_view prefix_currency = "Currency: ";
inline constexpr std::string_view prefix_gross = "Gross: ";
inline constexpr std::string_view prefix_fee = "Paypal fee: ";
inline constexpr std::string_view prefix_balance = "Balance: ";

} // namespace kavrel
