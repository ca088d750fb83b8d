/*
 * Groups booked rows into statements by month or by day and writes a statement once a row with
 * another period, or the end of the stream, shows that it is complete. add() gathers the sums,
 * dates and entry lines of the open statement, close() turns them into facts for the sink, and
 * finish() closes the last one. The order of the rows decides where the edge dates come from:
 * newest first, a statement opens on the date of the next older row; oldest first, on the newest
 * date of the statement before it. With reversed_ set, the same parts go there as pieces instead
 * of to out_.
 */
#include "convert/statement_writer.h"

namespace kavrel {

void write_day_first(std::string& text, const CalendarDate& date)
{
    // Writes the two lowest decimal digits, so the year 2023 takes two calls: 2023 / 100 gives
    // "20" and 2023 itself gives "23".
    const auto two = [](std::int32_t value, char* at) {
        at[0] = static_cast<char>('0' + value / 10 % 10);
        at[1] = static_cast<char>('0' + value % 10);
    };
    char digits[10] = { 0, 0, '-', 0, 0, '-', 0, 0, 0, 0 };
    two(date.day, digits);
    two(date.month, digits + 3);
    two(date.year / 100, digits + 6);
    two(date.year, digits + 8);
    // The array has no terminating zero, so the length has to be passed along.
    text.assign(digits, sizeof digits);
}

std::string day_first_text(const CalendarDate& date)
{
    std::string text;
    write_day_first(text, date);
    return text;
}

StatementWriter::StatementWriter(BufferedWriter& out, const ConversionSettings& settings,
    StatementSink& sink, bool newest_first, std::string edge_date, ReversedOutput* reversed)
    : out_(out)
    , settings_(settings)
    , sink_(sink)
    , newest_first_(newest_first)
    , previous_newest_(std::move(edge_date))
    , reversed_(reversed)
{
}

void StatementWriter::add(const BookedRow& row, std::string_view lines, Cents after)
{
    // 31 March 2023 gives 202303 by month and 20230331 by day; any period setting other than 0
    // means by day.
    const std::int64_t key = settings_.statement_period == 0
        ? row.date.year * 100LL + row.date.month
        : (row.date.year * 100LL + row.date.month) * 100LL + row.date.day;
    // The key is compared with the open statement's only, so a month that comes back after another
    // one starts a second statement.
    if (!open_ || key != key_) {
        // Closing comes before the resets below, because close() still reads the old sums and
        // dates.
        if (open_)
            close(newest_first_ ? day_first_text(row.date) : previous_newest_);
        open_ = true;
        key_ = key;
        fee_total_ = 0;
        net_total_ = 0;
        // Empty text marks that the statement has no row yet; first_row below relies on it. The
        // null view set next does the same for the type code.
        newest_date_.clear();
        type_code_ = {};
        ++statements_;
        oldest_ = row.date;
    } else if (row.date < oldest_) {
        oldest_ = row.date;
    }
    const std::string_view code = row.debit ? std::string_view(settings_.sepa_code_debit)
                                            : std::string_view(settings_.sepa_code_credit);
    // The fee entry takes the code of the statement's oldest row.
    if (newest_first_ || type_code_.data() == nullptr)
        type_code_ = code;
    // Newest first, only the first row gets in here, as it carries the date and balance the
    // statement closes with. Oldest first, all rows do, and the last one's values stand.
    if (!newest_first_ || newest_date_.empty()) {
        const bool first_row = newest_date_.empty();
        // Oldest first, most rows share the date of the row before.
        if (first_row || row.date != newest_)
            write_day_first(newest_date_, row.date);
        newest_ = row.date;
        closing_ = after;
        // Newest first, the closing line is known from the first row: it leads the
        // reversed statement.
        if (reversed_ && newest_first_ && first_row) {
            // Only the date and the closing balance are known at this point; the sums and the
            // opening need the rows still to come.
            StatementFacts facts;
            facts.newest_date = newest_date_;
            facts.closing = closing_;
            sink_.statement_tail(reversed_->piece_buffer(), facts);
            reversed_->end_piece();
        }
    }
    fee_total_ += row.fee;
    net_total_ += row.net();
    if (reversed_ && newest_first_) {
        reversed_->add(lines);
        return;
    }
    pending_.buffer() += lines;
    pending_.settle();
    // The waiting entries are kept as plain bytes, so add_entries() needs these sizes to cut them
    // apart again.
    if (reversed_)
        entry_sizes_.push_back(lines.size());
}

void StatementWriter::finish(const std::string& edge_date)
{
    // Oldest first, edge_date goes unused here: the edge given to the constructor has already
    // opened the first statement through previous_newest_.
    if (open_)
        close(newest_first_ ? edge_date : previous_newest_);
    open_ = false;
}

int StatementWriter::error_number() const
{
    if (pending_.error_number() != 0)
        return pending_.error_number();
    return reversed_ ? reversed_->error_number() : 0;
}

void StatementWriter::write(
    void (StatementSink::*part)(std::string&, const StatementFacts&), const StatementFacts& facts)
{
    line_.clear();
    (sink_.*part)(line_, facts);
    out_.append(line_);
}

void StatementWriter::close(const std::string& opening_date)
{
    // Taken from the day-first text: "31-03-2023" gives "03" by month and "31" by day.
    const std::string key_text
        = settings_.statement_period == 0 ? newest_date_.substr(3, 2) : newest_date_.substr(0, 2);
    // A file whose first row is not its oldest (a report of one currency's rows after
    // another's) would date the opening after the statement's oldest row. The facts hold
    // views: the text they see lives here until the statement is written.
    std::string earliest_opening;
    // An opening date that does not parse is kept as it is. With 05-04-2023 given and an oldest
    // row of 02-03-2023, the statement opens on 02-03-2023.
    if (const auto date = parse_date(opening_date, DateOrder::day_month_year);
        date && oldest_ < *date)
        earliest_opening = day_first_text(oldest_);
    StatementFacts facts;
    facts.newest_date = newest_date_;
    facts.opening_date = earliest_opening.empty() ? std::string_view(opening_date)
                                                  : std::string_view(earliest_opening);
    facts.period_key = key_text;
    // The opening is worked back from the closing: 15000 cents after rows netting 5000 gives
    // 10000.
    facts.opening = closing_ - net_total_;
    facts.closing = closing_;
    facts.fee_total = fee_total_;
    facts.fee_type_code = type_code_;
    // Noted before the two ways of writing part, so that both count the statement.
    note_file_facts(facts);
    if (reversed_) {
        close_reversed(facts);
        return;
    }
    write(&StatementSink::statement_head, facts);
    if (!newest_first_)
        write(&StatementSink::fee_entry, facts);
    pending_.write_to(out_);
    if (newest_first_)
        write(&StatementSink::fee_entry, facts);
    write(&StatementSink::statement_tail, facts);
    // This has to come last: when finish() calls, opening_date can refer to previous_newest_
    // itself, and the facts hold a view of it.
    previous_newest_ = newest_date_;
}

void StatementWriter::note_file_facts(const StatementFacts& facts)
{
    // Statements are ranked by their newest date, whatever order they come in; on equal dates the
    // one noted first stays, here and below.
    if (file_.statements == 0 || newest_ < file_oldest_) {
        file_oldest_ = newest_;
        file_.oldest_opening_date = facts.opening_date;
    }
    if (file_.statements == 0 || newest_ > file_newest_) {
        file_newest_ = newest_;
        file_.newest_date = facts.newest_date;
        file_.closing = facts.closing;
    }
    // Raised after the comparisons, which take 0 to mean that there is no date to compare with
    // yet.
    ++file_.statements;
}

// Turning the pieces round leaves the inside of a piece as it is, so text within one piece is put
// together in reading order while the pieces themselves go in back to front.
void StatementWriter::close_reversed(const StatementFacts& facts)
{
    std::string& opening = line_;
    opening.clear();
    sink_.statement_head(opening, facts);
    std::string fee;
    sink_.fee_entry(fee, facts);
    if (newest_first_) {
        // The closing line and the entries are there already.
        reversed_->add(opening + fee);
    } else {
        sink_.statement_tail(fee, facts);
        reversed_->add(fee);
        add_entries();
        reversed_->add(opening);
    }
    previous_newest_ = newest_date_;
}

void StatementWriter::add_entries()
{
    std::string& piece = reversed_->piece_buffer();
    std::size_t entry = 0;
    std::size_t left = entry_sizes_.empty() ? 0 : entry_sizes_.front();
    // The chunks need not end where entries do. Sizes 5 and 3 arriving as chunks of 6 and 2 bytes
    // are taken as 5, 1 and 2, with a piece ended after the 5 and after the 2.
    pending_.take_all([&](std::string_view bytes) {
        while (!bytes.empty()) {
            // Past the sizes, which never happens, the rest stays in one piece.
            const std::size_t taken
                = entry < entry_sizes_.size() ? std::min(left, bytes.size()) : bytes.size();
            piece.append(bytes.data(), taken);
            bytes.remove_prefix(taken);
            left -= std::min(left, taken);
            if (left == 0 && entry < entry_sizes_.size()) {
                reversed_->end_piece();
                if (++entry < entry_sizes_.size())
                    left = entry_sizes_[entry];
            }
        }
    });
    // The next statement starts its own list; leftover sizes would cut its entries in the wrong
    // places.
    entry_sizes_.clear();
}

} // namespace kavrel
