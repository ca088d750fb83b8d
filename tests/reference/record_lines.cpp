/*
 * Builds the :61: and :86: texts of a CsvRecord by passing its fields to the shared statement line
 * appenders. The functions that return a string wrap those that append to a caller's buffer.
 */
#include "reference/record_lines.h"

#include "paypal/amounts.h"

namespace kavrel {

void append_record_line(std::string& out, const CsvRecord& record,
    const ConversionSettings& settings, std::string_view& type_code)
{
    // The mark comes from the text's first character, not from the cents, so "-0.00" is a debit
    // although its amount is zero.
    const bool debit = !record.gross.empty() && record.gross.front() == '-';
    type_code = debit ? settings.sepa_code_debit : settings.sepa_code_credit;
    out += ":61:";
    append_mt940_date(out, record.date);
    append_entry_date(out, settings);
    out += debit ? 'D' : 'C';
    append_amount(out, amount_value(record.gross).cents);
    append_type_code(out, type_code, settings);
}

std::string record_line(
    const CsvRecord& record, const ConversionSettings& settings, std::string& type_code)
{
    std::string line;
    std::string_view code;
    append_record_line(line, record, settings, code);
    // code views text held by settings; the copy lets the caller keep it longer.
    type_code = code;
    return line;
}

void append_info_line(std::string& out, const CsvRecord& record, const ConversionSettings& settings)
{
    append_info_line(out,
        InfoTexts { record.reference, record.type, record.name, record.address, record.invoice },
        settings);
}

std::string info_line(const CsvRecord& record, const ConversionSettings& settings)
{
    std::string line;
    append_info_line(line, record, settings);
    return line;
}

} // namespace kavrel
