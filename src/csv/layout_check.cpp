/*
 * Checks, from the header and the first data record alone, whether a CSV file fits the column
 * settings. layout_rows() returns the two as fields, while pre_test() reads the data record
 * through the settings and collects the values that do not look right, which misfit_message() puts
 * into words. The variants that take a file name return the error of opening it when that fails.
 */
#include "csv/layout_check.h"

#include <algorithm>

namespace kavrel {

// Quotes have no meaning here: "a,b" in quotes becomes two fields. An empty line gives one empty
// field, and a comma at the end gives an empty last one.
std::vector<std::string> split_at_commas(std::string_view line)
{
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t comma = line.find(',');
        fields.emplace_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

LayoutRows layout_rows(ByteSource& input)
{
    LayoutRows rows;
    RecordReader reader(input);
    // An input without records leaves both lists empty.
    if (const auto header = reader.next_raw())
        rows.header = split_at_commas(*header);
    if (const auto data = reader.next_raw())
        rows.data = split_fields(*data);
    return rows;
}

Expected<LayoutRows> layout_check(const std::string& input_file_name)
{
    auto input = FileSource::open(input_file_name);
    if (!input)
        return input.error();
    return layout_rows(**input);
}

PreTestVerdict pre_test(ByteSource& input, const ConversionSettings& settings)
{
    PreTestVerdict verdict;
    CsvRecord& record = verdict.record;
    RecordReader reader(input);
    // Takes the header off first, so that Paypal_line() finds the reader at the first data record.
    if (reader.next_raw())
        Paypal_line(reader, settings, record);

    // The size is tested before the third character is read. "31-03-2023" and "31.03.2023" fit,
    // while "2023-03-31" has a digit there.
    const bool date_fits
        = record.date.size() >= 3 && (record.date[2] == '-' || record.date[2] == '.');
    const bool currency_fits
        = std::find(currency_list.begin(), currency_list.end(), record.currency)
        != currency_list.end();
    if (!date_fits)
        verdict.misfits.push_back(Misfit::date);
    if (!currency_fits)
        verdict.misfits.push_back(Misfit::currency);
    if (!amount_value(record.gross).valid)
        verdict.misfits.push_back(Misfit::gross);
    if (!amount_value(record.fee).valid)
        verdict.misfits.push_back(Misfit::fee);
    if (!amount_value(record.balance).valid)
        verdict.misfits.push_back(Misfit::balance);
    // A fee that is no number only warns.
    verdict.passed = std::all_of(verdict.misfits.begin(), verdict.misfits.end(),
        [](Misfit misfit) { return misfit == Misfit::fee; });
    return verdict;
}

Expected<PreTestVerdict> Paypal_line_pre_test(
    const std::string& input_file_name, const ConversionSettings& settings)
{
    auto input = FileSource::open(input_file_name);
    if (!input)
        return input.error();
    return pre_test(**input, settings);
}

std::string misfit_message(Misfit misfit, const MessageTexts& texts)
{
    std::string_view prefix;
    switch (misfit) {
    case Misfit::date:
        prefix = prefix_date;
        break;
    case Misfit::currency:
        prefix = prefix_currency;
        break;
    case Misfit::gross:
        prefix = prefix_gross;
        break;
    case Misfit::fee:
        prefix = prefix_fee;
        break;
    case Misfit::balance:
        prefix = prefix_balance;
        break;
    }
    // The two parts are joined directly, so any space between them must belong to one of them.
    return std::string(prefix) + texts.msg_column_mismatch;
}

} // namespace kavrel
