#include "mt940/statement_lines.h"

namespace kavrel {

namespace {

    // Characters first..first+count-1 (counted from 1) of text, as far as they exist.
    std::string_view characters(std::string_view text, std::size_t first, std::size_t count)
    {
        if (first > text.size())
            return {};
        return text.substr(first - 1, count);
    }

    std::string balance_line(std::string_view tag, Cents balance, std::string_view date, const ConversionSettings& settings)
    {
        std::string line(tag);
        line += dc_mark(balance);
        line += mt940_date(date);
        line += settings.currency_code;
        line += Leadingzeros_real_string(balance);
        return line;
    }

} // namespace

std::string Leadingzeros_real_string(Cents value)
{
    const Cents magnitude = value < 0 ? -value : value;
    std::string hundredths = cents_digits(magnitude % 100);
    if (hundredths.size() < 2)
        hundredths.insert(0, 1, '0');
    const std::string text = cents_digits(magnitude / 100) + "," + hundredths;
    constexpr std::size_t width = 15;
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

std::string mt940_date(std::string_view date)
{
    std::string result(characters(date, 9, 2));
    result += characters(date, 4, 2);
    result += characters(date, 1, 2);
    return result;
}

char dc_mark(Cents value) { return value < 0 ? 'D' : 'C'; }

std::string period_key(std::string_view date, std::int32_t statement_period)
{
    return std::string(statement_period == 0 ? characters(date, 4, 2) : characters(date, 1, 2));
}

std::string statement_reference_line(std::string_view date) { return ":20:940A" + mt940_date(date); }

std::string account_line(const ConversionSettings& settings) { return ":25:" + settings.account_number; }

std::string opening_balance_line(Cents balance, std::string_view date, const ConversionSettings& settings)
{
    return balance_line(":60F:", balance, date, settings);
}

std::string closing_balance_line(Cents balance, std::string_view date, const ConversionSettings& settings)
{
    return balance_line(":62F:", balance, date, settings);
}

std::string record_line(const CsvRecord& record, const ConversionSettings& settings, std::string& type_code)
{
    const bool debit = !record.gross.empty() && record.gross.front() == '-';
    type_code = debit ? settings.sepa_code_debit : settings.sepa_code_credit;
    std::string line = ":61:" + mt940_date(record.date);
    line += debit ? 'D' : 'C';
    line += Leadingzeros_real_string(amount_value(record.gross).cents);
    line += type_code;
    return line;
}

std::string info_line(const CsvRecord& record, const ConversionSettings& settings)
{
    if (settings.mt940_format == format_structured) {
        return ":86:/EREF/" + record.reference + "/TRTP/" + record.type + "/NAME/" + record.name + "/ADDR/"
            + record.address + "/REMI/" + settings.invoice_prefix + " " + record.invoice;
    }
    return ":86:" + settings.invoice_prefix + " " + record.invoice + "    " + record.name;
}

std::string fee_record_line(std::string_view statement_date, Cents fee_total, std::string_view type_code)
{
    std::string line = ":61:" + mt940_date(statement_date);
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
    for (char& c : result)
        if (c == '\r' || c == '\n')
            c = ' ';
    return result;
}

} // namespace kavrel
