#include "mt940/statement_lines.h"

#include "mt940/swift_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace kavrel {

namespace {

    // Characters first..first+count-1 (counted from 1) of text, as far as they exist.
    std::string_view characters(std::string_view text, std::size_t first, std::size_t count)
    {
        if (first > text.size())
            return {};
        return text.substr(first - 1, count);
    }

    std::string balance_line(std::string_view tag, Cents balance, std::string_view date,
        const ConversionSettings& settings)
    {
        std::string line(tag);
        line += dc_mark(balance);
        line += mt940_date(date);
        line += settings.currency_code;
        line += Leadingzeros_real_string(balance);
        return line;
    }

    // Text of the settings or of the language in the X set, at most max_length characters.
    std::string swift_setting(std::string_view text, std::size_t max_length)
    {
        std::string result;
        append_swift_text(result, text);
        if (result.size() > max_length)
            result.resize(max_length);
        return result;
    }

} // namespace

void append_amount(std::string& out, Cents value)
{
    constexpr std::size_t width = 15;
    const Cents magnitude = value < 0 ? -value : value;
    if (magnitude > static_cast<Cents>(UINT64_MAX)) {
        const std::string whole = cents_digits(magnitude / 100);
        const auto hundredths = static_cast<int>(magnitude % 100);
        out += whole;
        out += ',';
        out += static_cast<char>('0' + hundredths / 10);
        out += static_cast<char>('0' + hundredths % 10);
        return;
    }
    // Digits from the right, two at a time, over zeros filling the field's width.
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    char digits[32];
    std::memset(digits + sizeof digits - width, '0', width);
    char* p = digits + sizeof digits;
    auto rest = static_cast<std::uint64_t>(magnitude);
    const auto hundredths = static_cast<std::size_t>(rest % 100);
    rest /= 100;
    p -= 2;
    std::memcpy(p, pairs + 2 * hundredths, 2);
    *--p = ',';
    while (rest >= 100) {
        p -= 2;
        std::memcpy(p, pairs + 2 * static_cast<std::size_t>(rest % 100), 2);
        rest /= 100;
    }
    if (rest >= 10) {
        p -= 2;
        std::memcpy(p, pairs + 2 * rest, 2);
    } else {
        *--p = static_cast<char>('0' + rest);
    }
    const char* const start = std::min(p, digits + sizeof digits - width);
    out.append(start, static_cast<std::size_t>(digits + sizeof digits - start));
}

std::string Leadingzeros_real_string(Cents value)
{
    std::string text;
    append_amount(text, value);
    return text;
}

void append_mt940_date(std::string& out, std::string_view date)
{
    out += characters(date, 9, 2);
    out += characters(date, 4, 2);
    out += characters(date, 1, 2);
}

void append_entry_date(std::string& out, const ConversionSettings& settings)
{
    if (settings.mt940_dialect != dialect_standard || out.size() < 4)
        return;
    const std::array<char, 4> month_day { out[out.size() - 4], out[out.size() - 3],
        out[out.size() - 2], out[out.size() - 1] };
    out.append(month_day.data(), month_day.size());
}

std::string mt940_date(std::string_view date)
{
    std::string result;
    append_mt940_date(result, date);
    return result;
}

char dc_mark(Cents value) { return value < 0 ? 'D' : 'C'; }

std::string period_key(std::string_view date, std::int32_t statement_period)
{
    return std::string(statement_period == 0 ? characters(date, 4, 2) : characters(date, 1, 2));
}

void append_type_code(std::string& out, std::string_view code, const ConversionSettings& settings)
{
    if (settings.mt940_dialect != dialect_standard) {
        out += code;
        return;
    }
    // What the date, mark and amount leave of the line.
    constexpr std::size_t room
        = longest_line - std::string_view(":61:YYMMDDMMDDD000000000000,00").size();
    out += swift_setting(code, room);
}

std::string statement_reference_line(std::string_view date)
{
    return ":20:940A" + mt940_date(date);
}

std::string account_line(const ConversionSettings& settings)
{
    if (settings.mt940_dialect != dialect_standard)
        return ":25:" + settings.account_number;
    return ":25:" + swift_setting(settings.account_number, longest_line - 4);
}

std::string opening_balance_line(
    Cents balance, std::string_view date, const ConversionSettings& settings)
{
    return balance_line(":60F:", balance, date, settings);
}

std::string closing_balance_line(
    Cents balance, std::string_view date, const ConversionSettings& settings)
{
    return balance_line(":62F:", balance, date, settings);
}

namespace {

    bool upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

    // Blanks each "/" of out from start on that would open a key such as "/REMI/" or "/IBAN/"
    // (two to four capitals, then "/" or the end of out, where the next label's "/" follows), so
    // that a value of a structured :86: line cannot add a subfield.
    void blank_subfield_keys(std::string& out, std::size_t start)
    {
        for (std::size_t at = start; at < out.size(); ++at) {
            if (out[at] != '/')
                continue;
            std::size_t letters = 0;
            while (at + 1 + letters < out.size() && letters <= 4
                && upper_letter(out[at + 1 + letters]))
                ++letters;
            const std::size_t after = at + 1 + letters;
            if (letters >= 2 && letters <= 4 && (after == out.size() || out[after] == '/'))
                out[at] = ' ';
        }
    }

    void append_value(std::string& out, std::string_view value, bool standard)
    {
        if (standard)
            append_swift_text(out, value);
        else
            out += value;
    }

    constexpr std::array<std::string_view, 5> subfield_labels
        = { "/EREF/", "/TRTP/", "/NAME/", "/ADDR/", "/REMI/" };

    // The values of a structured :86: field in the standard dialect, one per label.
    void standard_subfield_values(std::array<std::string, 5>& values, const InfoTexts& texts,
        const ConversionSettings& settings)
    {
        const std::string_view texts_in_order[]
            = { texts.reference, texts.type, texts.name, texts.address };
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i].clear();
            if (i < std::size(texts_in_order))
                append_swift_text(values[i], texts_in_order[i]);
        }
        append_swift_text(values[4], settings.invoice_prefix);
        values[4] += ' ';
        append_swift_text(values[4], texts.invoice);
    }

    // The structured text of a :86: line after its tag.
    void append_structured_text(
        std::string& out, const InfoTexts& texts, const ConversionSettings& settings)
    {
        const bool standard = settings.mt940_dialect == dialect_standard;
        const std::string_view values[]
            = { texts.reference, texts.type, texts.name, texts.address };
        for (std::size_t i = 0; i < std::size(values); ++i) {
            out += subfield_labels[i];
            const std::size_t start = out.size();
            append_value(out, values[i], standard);
            blank_subfield_keys(out, start);
        }
        out += subfield_labels[4];
        const std::size_t start = out.size();
        append_value(out, settings.invoice_prefix, standard);
        out += ' ';
        append_value(out, texts.invoice, standard);
        blank_subfield_keys(out, start);
    }

    // Appends the labels and values; subfields receives where each label starts.
    void append_subfields(std::string& out, const std::array<std::string, 5>& values,
        std::vector<std::size_t>& subfields)
    {
        for (std::size_t i = 0; i < values.size(); ++i) {
            subfields.push_back(out.size());
            out += subfield_labels[i];
            const std::size_t start = out.size();
            out += values[i];
            blank_subfield_keys(out, start);
        }
    }

    // Takes at least excess characters off the type, name and address of a structured field,
    // from the longest first, so that all three end up no longer than one length, each cut at a
    // blank near it where there is one. The reference and the invoice matter most in the books
    // and stay whole. False when nothing is left to take.
    bool shorten_free_texts(std::array<std::string, 5>& values, std::size_t excess)
    {
        const auto free_texts = std::span(values).subspan(1, 3);
        const auto taken_above = [&](std::size_t length) {
            std::size_t taken = 0;
            for (const std::string& value : free_texts)
                taken += value.size() > length ? value.size() - length : 0;
            return taken;
        };
        if (taken_above(0) == 0)
            return false;
        // The greatest length above which at least excess characters are.
        std::size_t low = 0;
        std::size_t high = 0;
        for (const std::string& value : free_texts)
            high = std::max(high, value.size());
        while (low < high) {
            const std::size_t middle = (low + high + 1) / 2;
            if (taken_above(middle) >= excess)
                low = middle;
            else
                high = middle - 1;
        }
        constexpr std::size_t word_reach = 12;
        for (std::string& value : free_texts) {
            if (value.size() <= low)
                continue;
            const std::size_t blank = value.rfind(' ', low);
            value.resize(blank != std::string::npos && blank + word_reach >= low ? blank : low);
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
        }
        return true;
    }

    // The unstructured text of a :86: line after its tag.
    void append_unstructured_text(
        std::string& out, const InfoTexts& texts, const ConversionSettings& settings)
    {
        const bool standard = settings.mt940_dialect == dialect_standard;
        append_value(out, settings.invoice_prefix, standard);
        out += ' ';
        append_value(out, texts.invoice, standard);
        out += "    ";
        append_value(out, texts.name, standard);
    }

    // A cut may not leave a line that a reader takes for a tag (":") or the end of the
    // statement ("-"): such a line starts with a blank.
    bool may_start_line(char c) { return c != ':' && c != '-'; }

    // Appends tag and text in lines of at most 65 characters, at most max_lines of them, with
    // CR LF between them (not after the last). A line ends before the last subfield that starts
    // in its second half, else at its last blank, which the cut takes (readers join the lines of
    // a field with a blank or a line break), else where it is full. What does not fit is left
    // out: returns how much of text the lines hold.
    std::size_t append_field_lines(std::string& out, std::string_view tag, std::string_view text,
        const std::vector<std::size_t>& subfields, std::size_t max_lines)
    {
        out += tag;
        std::size_t room = longest_line - tag.size();
        std::size_t at = 0;
        for (std::size_t line = 1;; ++line) {
            const std::string_view rest = text.substr(at);
            if (rest.size() <= room) {
                out += rest;
                return text.size();
            }
            std::size_t length = room;
            std::size_t next = at + room;
            const auto subfield = std::find_if(subfields.rbegin(), subfields.rend(),
                [&](std::size_t start) { return start > at + room / 2 && start <= at + room; });
            if (subfield != subfields.rend()) {
                length = *subfield - at;
                next = *subfield;
            } else if (const std::size_t blank = rest.substr(0, room + 1).rfind(' ');
                       blank != std::string_view::npos && blank > 0) {
                length = blank;
                next = at + blank + 1;
            }
            out.append(rest.substr(0, length));
            at = next;
            if (line == max_lines || at == text.size())
                return at;
            out += "\r\n";
            room = longest_line;
            if (!may_start_line(text[at])) {
                out += ' ';
                --room;
            }
        }
    }

} // namespace

void append_info_line(std::string& out, const InfoTexts& texts, const ConversionSettings& settings)
{
    const bool structured = settings.mt940_format == format_structured;
    const std::size_t line_start = out.size();
    out += ":86:";
    if (structured)
        append_structured_text(out, texts, settings);
    else
        append_unstructured_text(out, texts, settings);
    if (settings.mt940_dialect != dialect_standard || out.size() - line_start <= longest_line)
        return;
    // Too long for one line of the standard dialect: cut into lines. Reused from row to row, so
    // that no row allocates.
    thread_local std::vector<std::size_t> subfields;
    thread_local std::string text;
    thread_local std::array<std::string, 5> values;
    subfields.clear();
    text.assign(out, line_start + 4);
    out.resize(line_start);
    if (!structured) {
        append_field_lines(out, ":86:", text, subfields, info_lines);
        return;
    }
    standard_subfield_values(values, texts, settings);
    for (;;) {
        text.clear();
        subfields.clear();
        append_subfields(text, values, subfields);
        const std::size_t placed = append_field_lines(out, ":86:", text, subfields, info_lines);
        if (placed == text.size() || !shorten_free_texts(values, text.size() - placed))
            return;
        out.resize(line_start);
    }
}

std::string fee_record_line(std::string_view statement_date, Cents fee_total,
    std::string_view type_code, const ConversionSettings& settings)
{
    std::string line = ":61:" + mt940_date(statement_date);
    append_entry_date(line, settings);
    line += dc_mark(fee_total);
    line += Leadingzeros_real_string(fee_total);
    append_type_code(line, type_code, settings);
    return line;
}

std::string fee_info_line(std::string_view statement_key, std::string_view statement_date,
    const ConversionSettings& settings, const MessageTexts& texts)
{
    const bool structured = settings.mt940_format == format_structured;
    std::string line = structured ? ":86:/NAME/Paypal/REMI/" : ":86:";
    if (settings.statement_period == 0) {
        line += texts.msg_fee_month;
        line += statement_key;
    } else {
        line += texts.msg_fee_day;
        line += statement_key;
        line += texts.msg_month;
        line += characters(statement_date, 4, 2);
    }
    if (!structured)
        line += " Paypal";
    if (settings.mt940_dialect != dialect_standard)
        return line;
    std::string standard;
    append_field_lines(standard,
        ":86:", swift_setting(std::string_view(line).substr(4), std::string::npos), {}, 1);
    return standard;
}

std::string mt940_text(std::string_view text)
{
    std::string result(text);
    finish_line(result, 0);
    result.resize(result.size() - 2);
    return result;
}

void finish_line(std::string& out, std::size_t line_start)
{
    mend_mt940_text(out, line_start);
    out += "\r\n";
}

} // namespace kavrel
