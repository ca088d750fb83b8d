/*
 * Turns export values into element content for the statement writers. append_markup_text trims,
 * decodes, escapes and shortens in one pass, and has_markup_text uses the same trimming and
 * decoder to tell beforehand whether a field is worth an element. mark_repeated_id runs later over
 * text that is already escaped, so it has to count an escape as one character to keep to the same
 * limits. The remaining functions format amounts and dates.
 */
#include "formats/markup_text.h"

#include <algorithm>

namespace kavrel {

namespace {

    // The length of the UTF-8 sequence that starts text[at] and its code point; 0 when the
    // bytes there are not one.
    std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t& code)
    {
        // char may be signed; without the cast, bytes from 0x80 up would compare as negative
        // numbers.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        std::size_t length = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            code = lead;
            return 1;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1Fu;
            // least is the smallest code point that needs this many bytes. The bytes C0 AF decode
            // to 0x2F, which is below 0x80, and so are refused as overlong.
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0Fu;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07u;
            least = 0x10000;
        } else {
            return 0;
        }
        // Checked before the loop reads further bytes, so a sequence cut off at the end of text is
        // refused and not read past.
        if (at + length > text.size())
            return 0;
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80)
                return 0;
            // Each following byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
            code = (code << 6) | (byte(at + i) & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past Unicode are no UTF-8.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        return length;
    }

    // Tab, CR and LF fail this test too, though XML permits them; append_markup_text turns them
    // into blanks before it asks.
    bool allowed_in_xml(char32_t code) { return code >= 0x20 && code != 0xFFFE && code != 0xFFFF; }

    // An ASCII character that needs neither escaping nor dropping.
    bool plain_byte(char c)
    {
        return c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    }

    bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && is_blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && is_blank(text.back()))
            text.remove_suffix(1);
        return text;
    }

} // namespace

void append_markup_text(
    std::string& out, std::string_view text, std::size_t max_characters, Markup markup)
{
    text = trimmed(text);
    // Counts characters kept, not bytes written: '&' counts once although its escape takes five
    // bytes.
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size() && written < max_characters;) {
        // Most text is letters, digits and blanks of ASCII: those go out as they are, at once.
        std::size_t plain = at;
        // The run ends at the text's end or when the room is used up, whichever is nearer. In it
        // one byte is one character, so its length can be added to written.
        const std::size_t plain_end = at + std::min(text.size() - at, max_characters - written);
        while (plain < plain_end && plain_byte(text[plain]))
            ++plain;
        if (plain > at) {
            out.append(text.data() + at, plain - at);
            written += plain - at;
            at = plain;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = utf8_sequence(text, at, code);
        if (length == 0) {
            // Skips a single byte, so decoding can pick up again at the very next one. Two stray
            // bytes give two replacement characters, and both count towards the limit.
            out += "\xEF\xBF\xBD";
            ++written;
            ++at;
            continue;
        }
        const char c = text[at];
        // Moved on before the branches, so that a dropped character cannot hold the loop in place.
        // c keeps the first byte, which for a longer sequence matches none of the ASCII cases.
        at += length;
        if (c == '\t' || c == '\r' || c == '\n') {
            out += ' ';
        } else if (!allowed_in_xml(code)) {
            // Leaves written alone: a dropped character uses up no room.
            continue;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"' && markup == Markup::xml) {
            out += "&quot;";
        } else if (c == '\'' && markup == Markup::xml) {
            out += "&apos;";
        } else {
            out.append(text.data() + at - length, length);
        }
        ++written;
    }
}

void mark_repeated_id(std::string& text, std::size_t from, std::string_view open,
    std::string_view close, std::uint32_t repeat, std::size_t max_characters)
{
    const std::string suffix = "-" + std::to_string(repeat);
    for (std::size_t at = text.find(open, from); at != std::string::npos;
         at = text.find(open, at)) {
        const std::size_t start = at + open.size();
        std::size_t end = text.find(close, start);
        if (end == std::string::npos)
            return;
        // Keep whole characters (an escape is one) up to the room the suffix leaves.
        std::size_t kept = start;
        std::size_t characters = 0;
        // With a limit of 35 and the suffix "-2", up to 33 characters stay and the result has at
        // most 35.
        while (kept < end && characters + suffix.size() < max_characters) {
            std::size_t next = kept + 1;
            // Relies on content from append_markup_text, where '&' begins an escape that ends in
            // ';'.
            if (text[kept] == '&')
                next = text.find(';', kept) + 1;
            else
                while (next < end && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                    ++next;
            kept = next;
            ++characters;
        }
        text.replace(kept, end - kept, suffix);
        // Continues behind the closing text, so the element just changed is not found again.
        at = kept + suffix.size() + close.size();
    }
}

bool has_markup_text(std::string_view text)
{
    text = trimmed(text);
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(text, at, code);
        // An invalid byte counts as content because it would be written as U+FFFD.
        if (length == 0 || allowed_in_xml(code))
            return true;
        at += length;
    }
    return false;
}

void append_decimal(std::string& out, Cents magnitude)
{
    // The sign is lost here; callers write it themselves or state the direction separately.
    const std::string digits = cents_digits(magnitude < 0 ? -magnitude : magnitude);
    // One digit needs a zero in front: "7" becomes "0.07".
    if (digits.size() < 3) {
        out += "0.";
        out.append(2 - digits.size(), '0');
        out += digits;
        return;
    }
    out.append(digits, 0, digits.size() - 2);
    out += '.';
    out.append(digits, digits.size() - 2, 2);
}

void append_iso_date(std::string& out, std::string_view day_first)
{
    // Also keeps substr from throwing on a text that ends before the year.
    if (day_first.size() < 10)
        return;
    out += day_first.substr(6, 4);
    out += '-';
    out += day_first.substr(3, 2);
    out += '-';
    out += day_first.substr(0, 2);
}

void append_iso_date(std::string& out, const CalendarDate& date)
{
    const auto two = [&](std::int32_t value) {
        out += static_cast<char>('0' + value / 10 % 10);
        out += static_cast<char>('0' + value % 10);
    };
    // two writes the last two digits of its value, so 2023 goes out as 20 and then 23.
    two(date.year / 100);
    two(date.year);
    out += '-';
    two(date.month);
    out += '-';
    two(date.day);
}

} // namespace kavrel
