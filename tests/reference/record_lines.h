#pragma once

// The first conversion path's MT940 lines of a CsvRecord, kept as a reference for the tests;
// the program writes its lines from ExportRow values (RowPreparer).

#include "mt940/statement_lines.h"
#include "reference/paypal_line.h"

#include <string>
#include <string_view>

namespace kavrel {

// The :61: line of a record; type_code receives the SEPA code it chose. In the standard dialect,
// the code is written in the SWIFT X character set and cut where the line would pass 65
// characters.
std::string record_line(
    const CsvRecord& record, const ConversionSettings& settings, std::string& type_code);
// The :86: field of a record, structured for format 0 and unstructured for any other format. In
// the standard dialect, its texts are written in the SWIFT X character set, in lines of at most
// 65 characters (CR LF between them), at most six, cut before a subfield or at a blank where
// possible; the transaction reference comes first, so it is never left out.
std::string info_line(const CsvRecord& record, const ConversionSettings& settings);

// type_code receives the SEPA code the line chose (a view of the settings' text).
void append_record_line(std::string& out, const CsvRecord& record,
    const ConversionSettings& settings, std::string_view& type_code);
void append_info_line(
    std::string& out, const CsvRecord& record, const ConversionSettings& settings);
} // namespace kavrel
