#pragma once

#include "paypal/amounts.h"
#include "paypal/value_forms.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrel {

enum class Markup { xml, sgml };

// text as the content of one element: blanks at either end dropped, tabs and line breaks made
// blanks, characters XML 1.0 forbids dropped, bytes that are not UTF-8 made U+FFFD, and at most
// max_characters characters kept (counted before escaping). XML escapes & < > " ', SGML & < >.
// Appends nothing when nothing is left.
void append_markup_text(
    std::string& out, std::string_view text, std::size_t max_characters, Markup markup);

// Puts "-repeat" after the content of every element of text from from on that starts with open
// and ends with close, cutting the content so that it keeps at most max_characters characters.
void mark_repeated_id(std::string& text, std::size_t from, std::string_view open,
    std::string_view close, std::uint32_t repeat, std::size_t max_characters);

// Whether append_markup_text would append anything.
bool has_markup_text(std::string_view text);

// The magnitude with two decimals after a point: "1234.56", "0.05".
void append_decimal(std::string& out, Cents magnitude);

// "2023-03-31" from a day-first date text ("31-03-2023").
void append_iso_date(std::string& out, std::string_view day_first);
void append_iso_date(std::string& out, const CalendarDate& date);

} // namespace kavrel
