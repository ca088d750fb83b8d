#pragma once

#include "convert/booked_rows.h"
#include "formats/statement_sink.h"
#include "io/byte_stream.h"
#include "mt940/pending_entries.h"
#include "paypal/amounts.h"
#include "paypal/value_forms.h"
#include "settings/conversion_settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// The date text in the day-first form the line builders take ("31-03-2023").
void write_day_first(std::string& text, const CalendarDate& date);
std::string day_first_text(const CalendarDate& date);

// Writes the statements of a stream of booked rows, newest or oldest first, in the layout
// that direction gives: newest first as the conversion always wrote it, oldest first as the
// ascending rewrite makes it. With reversed, the statements go there in pieces whose reverse
// order is the file of the other direction: each statement's entries reversed between its
// opening lines and its closing line, its fee entry moved to the other end. The sink words
// what surrounds the entries.
class StatementWriter {
public:
    StatementWriter(BufferedWriter& out, const ConversionSettings& settings, StatementSink& sink,
        bool newest_first, std::string edge_date, ReversedOutput* reversed);

    // Adds a row in stream order; after is the balance after the row.
    void add(const BookedRow& row, std::string_view lines, Cents after);

    // Writes the last statement; the opening date of the oldest statement is the file's edge.
    void finish(const std::string& edge_date);

    std::uint64_t statements() const { return statements_; }
    // The file's dates and last closing balance, once finished.
    const FileFacts& file_facts() const { return file_; }
    int error_number() const;

private:
    void write(void (StatementSink::*part)(std::string&, const StatementFacts&),
        const StatementFacts& facts);

    void close(const std::string& opening_date);

    // The oldest statement's opening date and the newest one's date and closing balance.
    void note_file_facts(const StatementFacts& facts);

    // close() for the reversed pieces. Newest first, the closing line and the entries went
    // there as they came, and the opening lines with the fee entry follow as one piece;
    // oldest first, the fee entry with the closing line, the entries, then the opening lines.
    void close_reversed(const StatementFacts& facts);

    // Moves the waiting entries to the reversed pieces, one piece per entry (its two lines).
    void add_entries();

    BufferedWriter& out_;
    const ConversionSettings& settings_;
    StatementSink& sink_;
    const bool newest_first_;
    bool open_ = false;
    std::int64_t key_ = 0;
    Cents fee_total_ = 0;
    Cents net_total_ = 0;
    Cents closing_ = 0;
    std::string newest_date_;
    CalendarDate newest_; // what newest_date_ says, once it says anything
    CalendarDate oldest_; // of the open statement's rows
    std::string previous_newest_;
    std::string_view type_code_;
    ReversedOutput* reversed_;
    PendingEntries pending_;
    std::vector<std::size_t> entry_sizes_; // of the waiting entries, when reversed
    std::string line_;
    std::uint64_t statements_ = 0;
    FileFacts file_;
    CalendarDate file_oldest_;
    CalendarDate file_newest_;
};

// Output held back until the file's head can be written before it.
class SpooledOutput final : public ByteSink {
public:
    void write(std::string_view bytes) override
    {
        held_.buffer() += bytes;
        held_.settle();
    }
    void write_to(BufferedWriter& out) { held_.write_to(out); }
    int error_number() const { return held_.error_number(); }

private:
    PendingEntries held_;
};

} // namespace kavrel
