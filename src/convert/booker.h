#pragma once

#include "convert/booked_rows.h"
#include "convert/statement_writer.h"
#include "paypal/amounts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavrel {

// Booked rows whose Balance does not follow from the row before (same currency).
struct BalanceFindings {
    std::uint64_t count = 0;
    std::vector<std::uint64_t> first_lines; // the first few CSV lines, ascending
};

// How many lines a finding keeps.
inline constexpr std::size_t reported_lines = 5;
// A day with more booked rows than this is ordered in pieces, which keeps memory bounded.
inline constexpr std::size_t max_group_rows = 1 << 14;

// Rows that happened in one moment, as far as their times tell.
inline bool in_one_moment(const BookedRow& a, const BookedRow& b)
{
    return a.moment != RowMoment::unknown && a.moment == b.moment && a.zone == b.zone;
}

// Adds line to the first few lines kept, ascending.
void keep_first_lines(std::vector<std::uint64_t>& lines, std::uint64_t line);

// Orders and books the rows of one date as they arrive, newest or oldest date first.
// Inside a date the listing is the evidence of the order, reversed when the file lists the
// newest first; times move rows only when every time of the date reads, as moments of known
// zones or all of one zone, and the balances do not already follow in the listed order.
class Booker {
public:
    Booker(StatementWriter& writer, bool newest_first, bool balances, bool times, Cents start);

    // Where the next row's lines are to be appended before add().
    std::string& text() { return group_text_; }

    void add(BookedRow&& row);

    // Books the rows of the group read last.
    void flush();

    // Books what is still waiting; call once after the last row.
    void finish();

    const BalanceFindings& findings() const { return findings_; }

private:
    struct WaitingDate {
        std::vector<BookedRow> rows;
        std::string text;
        bool listed = false;
    };

    // The date just ordered waits as the held one.
    void hold_group(bool listed);

    static bool any_balance(const std::vector<BookedRow>& rows);

    // Books the waiting dates in stream order; before is the balance before the held one,
    // the one read last.
    void book_held(std::optional<Cents> before);

    static Cents net_of(const std::vector<BookedRow>& rows);

    static bool all_balanced(
        const std::vector<BookedRow>& rows, std::size_t first, std::size_t last);

    static bool chains_as_listed(const std::vector<BookedRow>& rows);

    // Every time reads, and all were turned into moments or are of one zone.
    static bool times_compare(const std::vector<BookedRow>& rows);

    // Puts a date's rows oldest first: as listed, unless their times prove another order.
    void order_date(std::vector<BookedRow>& rows, bool listed) const;

    // Rows whose order only their balances can tell; without times, all of a date's rows.
    bool same_run(const BookedRow& a, const BookedRow& b) const;

    // The balance after a date's rows (oldest first): the row of its last moment that no
    // other row of that moment continues from; the last row when that is not one row;
    // nullopt when none of its rows has a balance.
    std::optional<Cents> tail_balance(const std::vector<BookedRow>& rows) const;

    // The balance before a date's rows (oldest first), found the same way from its first
    // moment; nullopt when none of its rows has a balance.
    std::optional<Cents> head_before(const std::vector<BookedRow>& rows) const;

    // The balance rows[first, last) (all with a balance) start from (end 1) or end with
    // (end -1) in whatever order they chain: the one that more rows leave than reach, or
    // the other way round; nullopt when there is none, as for a circle.
    static std::optional<Cents> chain_end(
        const std::vector<BookedRow>& rows, std::size_t first, std::size_t last, int end);

    // The balance between two neighbouring dates (each oldest first) that a row of the
    // older one's last moment ends with and a row of the newer one's first moment starts
    // from, where their chains must end and start when that is known; nullopt when there is
    // none.
    std::optional<Cents> meeting_balance(
        const std::vector<BookedRow>& older, const std::vector<BookedRow>& newer) const;

    std::optional<Cents> before_from_running(const std::vector<BookedRow>& rows) const;

    // Where the first row booked has an empty Balance, the balance the stream starts from
    // comes from the nearest row that has one, as the other listing finds it.
    void start_running(const std::vector<BookedRow>& rows, std::optional<Cents> start);

    // Puts each moment's rows into their balance chain from before on, then books them in
    // the stream's direction.
    void book_group(
        std::vector<BookedRow>& rows, std::string& text, std::optional<Cents> start, bool listed);

    void book(BookedRow& row, std::string_view lines);

    StatementWriter& writer_;
    const bool newest_first_;
    const bool balances_;
    const bool times_;
    std::vector<BookedRow> group_;
    std::vector<BookedRow> held_;
    std::string group_text_;
    std::string held_text_;
    std::string carried_;
    bool started_ = false;
    bool long_date_ = false; // a piece of the date read last was booked before it
    bool held_listed_ = false;
    std::vector<WaitingDate> earlier_; // dates without a balance before held_, in stream order
    std::size_t waiting_rows_ = 0; // their rows
    std::optional<Cents> running_;
    std::uint64_t newer_line_ = 0;
    BalanceFindings findings_;
};

// In the header: it takes every row.
inline void Booker::add(BookedRow&& row)
{
    if (!group_.empty()) {
        const bool next_date = row.date != group_.front().date;
        // A date too long to hold goes in pieces in its listed order. A piece ends
        // between moments, so where it ends changes nothing.
        const bool piece_full = !next_date && group_.size() >= max_group_rows
            && (!in_one_moment(row, group_.back()) || group_.size() >= 2 * max_group_rows);
        if (next_date || piece_full) {
            // The new row's lines belong to the next group.
            carried_.assign(group_text_, row.text_start, row.text_length);
            group_text_.resize(row.text_start);
            if (piece_full)
                long_date_ = true;
            flush();
            if (next_date)
                long_date_ = false;
            group_text_ = carried_;
            row.text_start = 0;
        }
    }
    group_.push_back(std::move(row));
}

} // namespace kavrel
