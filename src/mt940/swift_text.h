#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrel {

// Whether c belongs to the SWIFT X character set: a-z A-Z 0-9 / - ? : ( ) . , ' + and the blank.
bool swift_character(char c);

// Appends UTF-8 text in the SWIFT X character set: letters of other scripts and with diacritics
// transliterated to Latin ones, every other character replaced by its nearest X character or a
// blank. Safe to call from several threads at once.
void append_swift_text(std::string& out, std::string_view text);

// Whether letters of every script are transliterated; without ICU only Latin letters with
// diacritics are, and other scripts become blanks.
bool transliterates_every_script();

// Makes out from start on a text that no MT940 reader refuses: control characters become blanks,
// braces parentheses, and a blank goes between two "@", which some readers take for a line end.
void mend_mt940_text(std::string& out, std::size_t start);
// Whether text holds what mend_mt940_text changes. With readable_after, the 15 bytes after text
// are in memory that may be read, and text is looked at 16 bytes at a time.
bool may_need_mending(std::string_view text, bool readable_after);

} // namespace kavrel
