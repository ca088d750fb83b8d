#pragma once

#include "convert/booked_rows.h"
#include "io/byte_stream.h"
#include "io/result.h"
#include "paypal/date_evidence.h"
#include "paypal/export_layout.h"
#include "paypal/export_rows.h"
#include "paypal/value_forms.h"
#include "settings/conversion_settings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kavrel {

enum class RowOrder { unknown, newest_first, oldest_first };

// Opens the export anew for each pass over it.
using SourceOpener = std::function<Expected<std::unique_ptr<ByteSource>>()>;
// A file in UTF-16 or Windows-1252, or separated by tabs, is read as the UTF-8 CSV it stands for;
// one in an encoding that is not read gives an IoError of kind read that names it.
SourceOpener file_opener(const std::string& path);
SourceOpener text_opener(std::string text);

// Where the columns come from.
struct ColumnChoice {
    // Recognise the columns from the header; when false (or the header is not recognised) the
    // settings' ten columns are used.
    bool recognise = true;
    // With recognition: these of the ten settings' columns (in the settings' order) override
    // what was recognised.
    std::array<bool, 10> given {};
    // The order of a date's parts as the user chose it; unknown: decided from the file.
    DateOrder date_order = DateOrder::unknown;
};

// What was found out about an export before converting it.
struct ExportReading {
    ExportLayout layout; // what the header was recognised as
    bool columns_recognised = false; // columns come from the header, not from the settings
    ExportColumns columns {}; // the columns in use
    DateForm date_form; // its order is unknown when the dates read both ways and nothing tells
    DateEvidence date_evidence = DateEvidence::none;
    std::string date_evidence_detail; // the time zone, currency or separator that decided
    DecimalMark decimal_mark = DecimalMark::unknown;
    RowOrder row_order = RowOrder::unknown;
    bool row_order_assumed = false; // every row has one date: the family's usual order is taken
    // Filled by a whole pass (describe_export and the conversion), in order of first appearance.
    std::vector<CurrencyCount> currencies;
    SkippedRows skipped;
    std::uint64_t rows = 0;
    std::uint64_t booked = 0;
};

// A value of the file that does not read: the conversion stops and nothing is replaced.
struct InputProblem {
    // date_order: the dates read day first and month first, and nothing in the file tells which
    // (text is the first date). record_too_long and too_many_fields stop the file before its
    // values are read: not a PayPal export. cut_off: the file ends inside its last row.
    enum class Kind {
        date,
        amount,
        mixed_decimal_marks,
        date_order,
        record_too_long,
        too_many_fields,
        cut_off
    };
    Kind kind = Kind::date;
    std::uint64_t line = 0; // CSV line
    std::string title; // the column's title in the header (empty when the header has none)
    std::string text; // the field as written
};

// Reads the header and decides the columns, the date form, the decimal mark and the row order
// from as much of the file as that takes; with whole_file, reads every row and counts rows per
// currency and the rows that are not booked.
Expected<ExportReading> read_export(const SourceOpener& open, const ConversionSettings& settings,
    const ColumnChoice& choice, bool whole_file);

// What a first pass over an export found, with what the conversion needs of it beyond the
// reading.
struct ExportScan {
    ExportReading reading;
    std::optional<InputProblem> problem; // mixed decimal marks, or a record the reader refused
    Cents booked_total = 0; // sum of gross and fee of the booked rows (read as far as decided)
    std::string first_row_date; // date text of the first data row
    std::string first_date; // the first date text that reads, and where its row starts
    std::uint64_t first_date_offset = 0;
};

// read_export with what the conversion needs besides.
Expected<ExportScan> scan_export(const SourceOpener& open, const ConversionSettings& settings,
    const ColumnChoice& choice, bool whole_file);

// The header's title of the column value is read from; empty when the header has none.
std::string title_of(
    const ExportRowReader& reader, const ExportColumns& columns, ExportValue value);

// A record the reader refused (too long, or a header of too many fields), as a problem.
std::optional<InputProblem> refused_record(const ExportRowReader& reader);

// Whether the file breaks off inside its last record, which starts at offset.
bool ends_cut_off(const SourceOpener& open, std::uint64_t offset, std::size_t header_fields);

} // namespace kavrel
