#pragma once

#include "convert/booked_rows.h"
#include "convert/booker.h"
#include "convert/conversion.h"
#include "convert/export_scan.h"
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
