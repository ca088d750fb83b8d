#pragma once

#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <map>
#include <string>
#include <vector>

namespace kavrel::testing {

// One export record of 40 quoted fields; values maps column numbers (from 1) to field texts.
inline std::string export_row(const std::map<int, std::string>& values)
{
    std::string row;
    for (int column = 1; column <= 40; ++column) {
        if (column > 1)
            row += ',';
        row += '"';
        if (const auto value = values.find(column); value != values.end())
            for (const char c : value->second)
                row += c == '"' ? std::string("\"\"") : std::string(1, c);
        row += '"';
    }
    return row;
}

// A record at the default column positions.
inline std::string payment(const std::string& date, const std::string& name,
    const std::string& currency, const std::string& gross, const std::string& fee,
    const std::string& invoice, const std::string& balance)
{
    return export_row({ { 1, date }, { 4, name }, { 7, currency }, { 8, gross }, { 9, fee },
        { 33, invoice }, { 36, balance } });
}

inline const std::string export_header = export_row({ { 1, "Date" }, { 4, "Name" },
    { 7, "Currency" }, { 8, "Gross" }, { 9, "Fee" }, { 33, "Invoice Number" }, { 36, "Balance" } });

// Header and records joined with CR LF, the last line ended too.
inline std::string export_file(std::initializer_list<std::string> records)
{
    std::string text = export_header + "\r\n";
    for (const auto& record : records)
        text += record + "\r\n";
    return text;
}

// The settings of the worked example: defaults, unstructured, monthly, prefix INVOICE.
inline ConversionSettings example_settings()
{
    ConversionSettings settings;
    reset_to_defaults(settings);
    settings.invoice_prefix = "INVOICE";
    return settings;
}

inline MessageTexts english() { return message_texts(Language::english, "https://example.org"); }

// The titles of PayPal's English activity download with its default fields, joined by commas.
inline const std::string english_activity_titles
    = "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net,From Email Address,"
      "To Email Address,Transaction ID,Shipping Address,Address Status,Item Title,Item ID,"
      "Shipping and Handling Amount,Insurance Amount,Sales Tax,Option 1 Name,Option 1 Value,"
      "Option 2 Name,Option 2 Value,Reference Txn ID,Invoice Number,Custom Number,Quantity,"
      "Receipt ID,Balance,Address Line 1,Address Line 2/District/Neighborhood,Town/City,"
      "State/Province/Region/County/Territory/Prefecture/Republic,Zip/Postal Code,Country,"
      "Contact Phone Number,Subject,Note,Country Code,Balance Impact";

// Titles joined by commas, split again.
inline std::vector<std::string> split_titles(const std::string& joined)
{
    std::vector<std::string> titles(1);
    for (const char c : joined) {
        if (c == ',')
            titles.emplace_back();
        else
            titles.back() += c;
    }
    return titles;
}

} // namespace kavrel::testing
