#include "mt940/statement_lines.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Digits from the right, then zeros up to the field's width.
    char digits[32];
    char* p = digits + sizeof digits;
    auto rest = static_cast<std::uint64_t>(magnitude);
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
    *--p = ',';
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    while (digits + sizeof digits - p < static_cast<std::ptrdiff_t>(width))
        *--p = '0';
    out.append(p, static_cast<std::size_t>(digits + sizeof digits - p));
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

std::string statement_reference_line(std::string_view date)
{
    return ":20:940A" + mt940_date(date);
}

std::string account_line(const ConversionSettings& settings)
{
    return ":25:" + settings.account_number;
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

void append_record_line(std::string& out, const CsvRecord& record,
    const ConversionSettings& settings, std::string_view& type_code)
{
    const bool debit = !record.gross.empty() && record.gross.front() == '-';
    type_code = debit ? settings.sepa_code_debit : settings.sepa_code_credit;
    out += ":61:";
    append_mt940_date(out, record.date);
    append_entry_date(out, settings);
    out += debit ? 'D' : 'C';
    append_amount(out, amount_value(record.gross).cents);
    out += type_code;
}

std::string record_line(
    const CsvRecord& record, const ConversionSettings& settings, std::string& type_code)
{
    std::string line;
    std::string_view code;
    append_record_line(line, record, settings, code);
    type_code = code;
    return line;
}

void append_info_line(std::string& out, const CsvRecord& record, const ConversionSettings& settings)
{
    append_info_line(out,
        InfoTexts { record.reference, record.type, record.name, record.address, record.invoice },
        settings);
}

namespace {

    bool upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

    // Appends a value of a structured :86: line so that it cannot add a subfield: a "/" that
    // would open a key such as "/REMI/" or "/IBAN/" (two to four capitals, then "/" or the end
    // of the value, where the next label's "/" follows) becomes a blank.
    void append_subfield_value(std::string& out, std::string_view value)
    {
        for (std::size_t at = 0; at < value.size(); ++at) {
            if (value[at] != '/') {
                out += value[at];
                continue;
            }
            std::size_t letters = 0;
            while (at + 1 + letters < value.size() && letters <= 4
                && upper_letter(value[at + 1 + letters]))
                ++letters;
            const std::size_t after = at + 1 + letters;
            const bool opens_key
                = letters >= 2 && letters <= 4 && (after == value.size() || value[after] == '/');
            out += opens_key ? ' ' : '/';
        }
    }

} // namespace

void append_info_line(std::string& out, const InfoTexts& texts, const ConversionSettings& settings)
{
    if (settings.mt940_format == format_structured) {
        const std::pair<std::string_view, std::string_view> subfields[] = {
            { ":86:/EREF/", texts.reference },
            { "/TRTP/", texts.type },
            { "/NAME/", texts.name },
            { "/ADDR/", texts.address },
        };
        for (const auto& [label, value] : subfields) {
            out += label;
            append_subfield_value(out, value);
        }
        out += "/REMI/";
        std::string remittance(settings.invoice_prefix);
        remittance += ' ';
        remittance += texts.invoice;
        append_subfield_value(out, remittance);
        return;
    }
    for (const std::string_view piece :
        { std::string_view(":86:"), std::string_view(settings.invoice_prefix),
            std::string_view(" "), texts.invoice, std::string_view("    "), texts.name })
        out += piece;
}

std::string info_line(const CsvRecord& record, const ConversionSettings& settings)
{
    std::string line;
    append_info_line(line, record, settings);
    return line;
}

std::string fee_record_line(std::string_view statement_date, Cents fee_total,
    std::string_view type_code, const ConversionSettings& settings)
{
    std::string line = ":61:" + mt940_date(statement_date);
    append_entry_date(line, settings);
    line += dc_mark(fee_total);
    line += Leadingzeros_real_string(fee_total);
    line += type_code;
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
    return line;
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
    char* at = out.data() + line_start;
    char* const end = out.data() + out.size();
#if defined(__SSE2__)
    // Line breaks are rare: 16 bytes are looked at together, the last 16 of out too, which may
    // reach back before the line, so that no line ends in a byte-by-byte loop.
    if (out.size() >= 16) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const auto breaks_at = [&](const char* from) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            return static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
        };
        for (; end - at > 16; at += 16)
            for (unsigned breaks = breaks_at(at); breaks; breaks &= breaks - 1)
                at[__builtin_ctz(breaks)] = ' ';
        char* const last = end - 16;
        unsigned breaks = breaks_at(last);
        if (last < at)
            breaks &= ~0U << (at - last); // bytes of earlier lines stay as they are
        for (; breaks; breaks &= breaks - 1)
            last[__builtin_ctz(breaks)] = ' ';
        at = end;
    }
#endif
    for (; at < end; ++at)
        if (*at == '\r' || *at == '\n')
            *at = ' ';
    out += "\r\n";
}

} // namespace kavrel
