#pragma once

#include "paypal/amounts.h"
#include "paypal/value_forms.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrel {

// One booked row as a statement format takes it: values, not lines of any format.
struct EntryFacts {
    CalendarDate date;
    std::string_view time; // as the export writes it ("14:05:09"); empty without a time column
    std::optional<std::int32_t> zone_offset; // seconds east of UTC, when the zone is known
    std::string_view zone; // as the export writes it
    Cents gross = 0;
    bool debit = false; // the gross is written negative
    std::optional<Cents> balance; // after the row, as the export gives it
    std::uint64_t offset = 0; // of the row's record in the export
    std::string_view type_code; // the settings' SEPA code for the row's direction
    std::string_view reference; // PayPal's transaction ID
    std::string_view type;
    std::string_view name;
    std::string_view address;
    std::string_view invoice;
};

// A statement once its entries are known. Dates are day-first texts ("31-03-2023").
struct StatementFacts {
    std::string_view newest_date; // of its newest entry, which its fee entry takes too
    std::string_view opening_date; // the newest date of the statement before, or the file's edge
    std::string_view period_key; // the month ("03") or day ("31") the fee text names
    Cents opening = 0;
    Cents closing = 0;
    Cents fee_total = 0;
    std::string_view fee_type_code; // the code of the statement's oldest entry
};

// The file as a whole, known once every statement is written.
struct FileFacts {
    std::string oldest_opening_date; // day-first, of the oldest statement
    std::string newest_date; // day-first, of the newest statement
    Cents closing = 0; // of the newest statement
    std::uint64_t statements = 0;
};

// Writes one entry in a format. Rows are prepared on several threads at once, so it keeps no
// state of its own.
class EntryWriter {
public:
    virtual ~EntryWriter() = default;
    virtual void append_entry(std::string& out, const EntryFacts& entry) const = 0;
    // PayPal gives a reversal the ID of what it reverses at times, and readers drop an entry
    // whose ID they have seen: the entry at the end of text, the repeat-th of its ID in the file
    // (2 or more), gets the ID with "-repeat" after it.
    virtual void mark_repeat(
        std::string& text, std::size_t entry_start, std::uint32_t repeat) const = 0;
};

// What a statement file of one format is made of around its entries. The statements come in the
// order the file lists them; each statement's head, fee entry and tail are asked for once its
// entries are known, and put around them in the order the file's dates run.
class StatementSink {
public:
    virtual ~StatementSink() = default;
    // The format's entry writer; nullptr for MT940, whose lines the row preparer builds on its
    // own faster path.
    virtual const EntryWriter* entries() const = 0;
    // A head that names the file's dates holds the whole file back until they are known.
    virtual bool head_needs_file_facts() const { return false; }
    // facts are empty unless head_needs_file_facts().
    virtual void file_head(std::string& out, const FileFacts& facts) = 0;
    virtual void statement_head(std::string& out, const StatementFacts& statement) = 0;
    virtual void fee_entry(std::string& out, const StatementFacts& statement) = 0;
    // May use only newest_date and closing: the other date order writes it first.
    virtual void statement_tail(std::string& out, const StatementFacts& statement) = 0;
    virtual void file_tail(std::string& out, const FileFacts& facts) = 0;
};

} // namespace kavrel
