#pragma once

// The first conversion path's record reading, kept as a reference the tests and the fuzz
// targets compare the engine with; the program reads exports through ExportRowReader.

#include "csv/records.h"
#include "paypal/amounts.h"
#include "settings/conversion_settings.h"

#include <string>

namespace kavrel {

// The ten fields of one PayPal CSV record that the conversion needs; gross, fee and balance
// hold normalised amount texts once Paypal_line has read them.
struct CsvRecord {
    std::string date;
    std::string name;
    std::string currency;
    std::string gross;
    std::string fee;
    std::string invoice;
    std::string balance;
    std::string address;
    std::string reference;
    std::string type;

    void clear();
    friend bool operator==(const CsvRecord&, const CsvRecord&) = default;
};

enum class LineRead { record, empty, end };

// Reads the next record into record (amounts normalised). An empty record (no characters at
// all) clears record and gives LineRead::empty; LineRead::end once the reader stops (the end
// of the input, or a refused record: see RecordReader::stop()).
LineRead Paypal_line(RecordReader& reader, const ConversionSettings& settings, CsvRecord& record);

} // namespace kavrel
