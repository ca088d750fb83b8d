#pragma once

#include "convert/export_conversion.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// What the front ends tell the user about a conversion, in the interface language
// (language_index 1 English ... 7 Español, as message_texts takes it; outside 1-7: English).

// One line on what the export was recognised as, e.g. "PayPal activity export, 41 columns,
// Dutch, dates D-M-YYYY, oldest first"; for a header that was not recognised, the reason
// (e.g. "Not recognised as a PayPal activity or statement export: no column holds the date").
std::string recognition_line(const ExportReading& reading, Language language_index);

// The date form as the recognition line names it: "D/M/YYYY", "D/M/YYYY (chosen)", or for dates
// that read both ways "D/M/YYYY or M/D/YYYY".
std::string recognition_date_form(const ExportReading& reading, Language language_index);

// The balance check's finding, e.g. "3 booked rows do not follow from the balance before them
// (CSV lines 5, 9, 12). The MT940 file was written; compare these rows with PayPal."
std::string balance_message(const BalanceFindings& findings, Language language_index);

// What the balance check could not check, e.g. "No Balance column: opening balances start at
// 0.00 and are not checked." or the booked rows with an empty Balance and their first CSV lines;
// empty when everything was checked.
std::string unchecked_balances_message(const UncheckedBalances& unchecked, Language language_index);

// How to choose the date order on the command line, for a file whose dates do not tell it.
std::string date_order_option_line(Language language_index);

// msg_no_records, followed by the currencies the file holds with their row counts
// (e.g. " The file holds: USD 12, EUR 3."); just msg_no_records when it holds none.
std::string no_records_message(const MessageTexts& texts,
    const std::vector<CurrencyCount>& currencies, Language language_index);

// A value that does not read, with its line, column title and text, e.g.
// "Line 7: the date \"31-02-2020\" in column \"Datum\" does not read as D-M-YYYY".
std::string problem_message(
    const InputProblem& problem, const ExportReading& reading, Language language_index);

// A Kavrel.cfg that exists but cannot be read, with the system's reason; the defaults are used.
std::string config_error_message(const IoError& error, Language language_index);

// Kavrel.cfg could not be written at close, with the system's reason: the session's settings are
// lost.
std::string config_save_error_message(const IoError& error, Language language_index);

// The result line of a conversion that wrote its file: records taken, statements written, the
// output path and the balance check's verdict, e.g. "Converted: 7 records taken, 3 statements
// written to /data/export.txt. The balances follow from row to row."; what could not be checked
// follows (unchecked_balances_message).
std::string conversion_summary(const ConversionResult& result, const BalanceFindings& balance,
    std::string_view output_path, Language language_index, const UncheckedBalances& unchecked = {});

// The result line of a conversion that stopped, with the reason its message box gave, e.g.
// "Not converted: Line 7: the value \"x\" in column \"Fee\" is not an amount".
std::string not_converted_line(std::string_view reason, Language language_index);

// The message shown for a misfit: its English field prefix and msg_column_mismatch.
std::string misfit_message(Misfit misfit, const MessageTexts& texts);

// The first data row's misfits in one line: their field names, then msg_column_mismatch, e.g.
// "Date, Gross: This column number might not match with the ones in the CSV file"; empty for none.
std::string misfits_line(const std::vector<Misfit>& misfits, const MessageTexts& texts);

} // namespace kavrel
