#pragma once

#include "convert/booked_rows.h"
#include "convert/conversion.h"
#include "io/byte_stream.h"
#include "io/result.h"
#include "lang/messages.h"
#include "paypal/date_evidence.h"
#include "paypal/export_layout.h"
#include "paypal/export_rows.h"
#include "paypal/layout_check.h"
#include "paypal/value_forms.h"
#include "settings/conversion_settings.h"

#include <array>
#include <atomic>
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

// Booked rows whose Balance does not follow from the row before (same currency).
struct BalanceFindings {
    std::uint64_t count = 0;
    std::vector<std::uint64_t> first_lines; // the first few CSV lines, ascending
};

// What the balance check could not check.
struct UncheckedBalances {
    bool no_balance_column = false; // openings start at 0.00 and nothing is checked
    // Booked rows with an empty Balance: their balance follows from the rows before them.
    std::uint64_t empty = 0;
    std::vector<std::uint64_t> first_empty_lines; // the first few CSV lines, ascending
};

struct ConversionOutcome {
    ExportReading reading;
    std::optional<IoError> error; // a file could not be opened, read or written
    std::vector<Misfit> misfits; // of the first data row, in the order date ... balance
    bool pre_test_passed = false;
    std::optional<InputProblem> problem;
    ConversionResult result;
    BalanceFindings balance;
    UncheckedBalances unchecked;
    bool written = false; // the MT940 file was replaced
    bool cancelled = false; // stopped on request: nothing else of the outcome holds
};

// Lets another thread stop a conversion and follow how far it has read.
struct ConversionControl {
    std::atomic<bool> cancel { false };
    // How far the pass over the input that reads now has come: a conversion reads it more
    // than once.
    std::atomic<std::uint64_t> bytes_read { 0 };
    std::atomic<std::uint64_t> bytes_total { 0 };
};

// Reads the header and decides the columns, the date form, the decimal mark and the row order
// from as much of the file as that takes; with whole_file, reads every row and counts rows per
// currency and the rows that are not booked.
Expected<ExportReading> read_export(const SourceOpener& open, const ConversionSettings& settings,
    const ColumnChoice& choice, bool whole_file);

// Rows of a source that reads at offsets are prepared in parts of this size side by side.
inline constexpr std::size_t default_part_bytes = std::size_t(512) << 10;

// The whole Convert command without its front end: recognition, pre-test of the first data row,
// conversion of settings.currency_code into MT940 lines in the order of settings.date_order,
// and the balance check. The output is written only when the pre-test passed, every value read
// and a record of the currency was found; it is replaced atomically. part_bytes 0 reads every row
// in turn on this thread; the output is the same either way. With control, a cancel stops the
// reading soon after and the outcome is cancelled and not written.
ConversionOutcome convert_export(const SourceOpener& open, ByteSink& output,
    const ConversionSettings& settings, const MessageTexts& texts, const ColumnChoice& choice,
    std::size_t part_bytes = default_part_bytes, ConversionControl* control = nullptr);

// The layout check's refused record (too long, or a header of too many fields) as a problem
// with its line; nullopt when the rows are whole.
std::optional<InputProblem> layout_problem(const LayoutRows& rows, const SourceOpener& open);

// convert_export from one file into another; the output replaced only when all succeeded.
ConversionOutcome convert_export_file(const std::string& input_file_name,
    const std::string& output_file_name, const ConversionSettings& settings,
    const MessageTexts& texts, const ColumnChoice& choice);

} // namespace kavrel
