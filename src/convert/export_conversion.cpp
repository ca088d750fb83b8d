#include "convert/export_conversion.h"

#include "convert/file_names.h"
#include "convert/prepared_parts.h"
#include "convert/statement_sinks.h"
#include "io/atomic_file.h"
#include "io/temporary_file.h"
#include "io/text_encoding.h"
#include "mt940/pending_entries.h"
#include "mt940/statement_lines.h"
#include "paypal/value_recognition.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

namespace kavrel {

SourceOpener file_opener(const std::string& path) { return TextFileOpener(path); }

SourceOpener text_opener(std::string text)
{
    return [text = std::move(text)]() -> Expected<std::unique_ptr<ByteSource>> {
        return std::unique_ptr<ByteSource>(std::make_unique<StringSource>(text));
    };
}

namespace {

    constexpr std::size_t reported_lines = 5;
    // A day with more booked rows than this is ordered in pieces, which keeps memory bounded.
    constexpr std::size_t max_group_rows = 1 << 14;

    const std::array<ExportValue, 4> amount_values { ExportValue::gross, ExportValue::fee,
        ExportValue::net, ExportValue::balance };

    std::string title_of(
        const ExportRowReader& reader, const ExportColumns& columns, ExportValue value)
    {
        const std::int32_t column = columns[index_of(value)];
        if (column < 1 || static_cast<std::size_t>(column) > reader.header().size())
            return {};
        return reader.header()[static_cast<std::size_t>(column - 1)];
    }

    // The order a file without a single date is described in: nothing is read with it.
    DateOrder fallback_order(ExportLanguage language, char separator)
    {
        if (language == ExportLanguage::japanese)
            return DateOrder::year_month_day;
        if ((language == ExportLanguage::english || language == ExportLanguage::unknown)
            && separator == '/')
            return DateOrder::month_day_year;
        return DateOrder::day_month_year;
    }

    char date_separator(std::string_view text)
    {
        for (const char c : text)
            if (c == '-' || c == '.' || c == '/')
                return c;
        return 0;
    }

    // Tracks which way the dates of a file run, from the first date that differs from the first.
    class OrderWitness {
    public:
        void note(std::string_view date_text, DateOrder order)
        {
            if (order_ != RowOrder::unknown)
                return;
            const auto date = parse_date(date_text, order);
            if (!date)
                return;
            if (!first_) {
                first_ = date;
                return;
            }
            if (*date != *first_)
                order_ = *date < *first_ ? RowOrder::newest_first : RowOrder::oldest_first;
        }
        RowOrder order() const { return order_; }

    private:
        std::optional<CalendarDate> first_;
        RowOrder order_ = RowOrder::unknown;
    };

    // Tracks which way the rows of one date run, from the first booked row's moment and the
    // first later one of that date that compares with it.
    class MomentWitness {
    public:
        bool decided() const { return order_ != RowOrder::unknown; }
        void note(std::string_view date, const RowMoment& moment)
        {
            if (decided() || moment.seconds == RowMoment::unknown)
                return;
            if (!first_) {
                first_date_ = date;
                first_ = moment;
                return;
            }
            if (date == first_date_ && moment.zone == first_->zone
                && moment.seconds != first_->seconds)
                order_ = moment.seconds < first_->seconds ? RowOrder::newest_first
                                                          : RowOrder::oldest_first;
        }
        RowOrder order() const { return order_; }

    private:
        std::string first_date_;
        std::optional<RowMoment> first_;
        RowOrder order_ = RowOrder::unknown;
    };

    // A record the reader refused (too long, or a header of too many fields), as a problem.
    std::optional<InputProblem> refused_record(const ExportRowReader& reader)
    {
        switch (reader.stop()) {
        case ReadStop::too_long:
            return InputProblem { InputProblem::Kind::record_too_long, reader.stop_offset(), {},
                {} };
        case ReadStop::too_many_fields:
            return InputProblem { InputProblem::Kind::too_many_fields, reader.stop_offset(), {},
                {} };
        default:
            return std::nullopt;
        }
    }

    // Whether the file breaks off inside its last record, which starts at offset.
    bool ends_cut_off(const SourceOpener& open, std::uint64_t offset, std::size_t header_fields)
    {
        auto opened = open();
        if (!opened)
            return false;
        ByteSource& source = **opened;
        std::optional<OffsetSource> from_offset;
        ByteSource* input = &source;
        if (source.reads_at_offsets()) {
            input = &from_offset.emplace(source, offset);
            offset = 0;
        }
        std::string tail;
        std::string chunk(std::size_t(1) << 16, '\0');
        while (const std::size_t count = input->read(chunk.data(), chunk.size())) {
            const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(offset, count));
            offset -= skipped;
            tail.append(chunk, skipped, count - skipped);
            // The reader refuses longer records before this is asked.
            if (tail.size() > max_record_bytes + 2)
                return false;
        }
        return !input->failed() && record_cut_off(tail, header_fields);
    }

    struct Scan {
        ExportReading reading;
        std::optional<InputProblem> problem; // mixed decimal marks
        Cents booked_total = 0; // sum of gross and fee of the booked rows (read as far as decided)
        std::string first_row_date; // date text of the first data row
        std::string first_date; // the first date text that reads, and where its row starts
        std::uint64_t first_date_offset = 0;
    };

    ExportColumns columns_for(const ExportLayout& layout, const ConversionSettings& settings,
        const ColumnChoice& choice, bool& recognised)
    {
        const ExportColumns found = recognised_columns(layout);
        // A header that lacks only the date or the amount is completed by a given column.
        const bool completed = (layout.not_recognised == NotRecognised::no_date && choice.given[0])
            || (layout.not_recognised == NotRecognised::no_amount && choice.given[3]);
        recognised = choice.recognise && (layout.recognised() || completed);
        if (!recognised) {
            // Without a recognised header only the settings say where values stand.
            return configured_columns(settings, layout.recognised() ? found : ExportColumns {});
        }
        ExportColumns columns = found;
        const std::array<std::int32_t, 10> values = column_values(settings);
        // What neither titles nor values placed stands where the settings say, unless the values
        // showed the export has no such column.
        const bool by_values = std::any_of(
            layout.columns.begin(), layout.columns.end(), [](const ExportColumn& column) {
                return column.found_by != ExportColumn::FoundBy::title;
            });
        for (std::size_t i = 0; i < configured_values.size(); ++i) {
            const ExportColumn& found_column = layout.column(configured_values[i]);
            const bool undecided
                = found_column.column == 0 && found_column.found_by == ExportColumn::FoundBy::title;
            if (choice.given[i] || (by_values && undecided))
                columns[index_of(configured_values[i])] = values[i];
        }
        return columns;
    }

    // The fields of the first data records, as many as value recognition looks at; none when
    // the source cannot be opened again.
    std::vector<std::vector<std::string>> first_rows(const SourceOpener& open)
    {
        std::vector<std::vector<std::string>> rows;
        auto source = open();
        if (!source)
            return rows;
        RecordReader reader(**source);
        if (!reader.next_raw())
            return rows;
        while (rows.size() < value_sample_rows) {
            const auto record = reader.next_raw();
            if (!record)
                break;
            if (!record->empty())
                rows.push_back(split_fields(*record));
        }
        return rows;
    }

    Expected<Scan> scan_export(const SourceOpener& open, const ConversionSettings& settings,
        const ColumnChoice& choice, bool whole_file)
    {
        auto source = open();
        if (!source)
            return source.error();
        ExportRowReader reader(**source, ExportColumns {});
        Scan scan;
        ExportReading& reading = scan.reading;
        reading.layout = recognise_export(reader.header());
        // Titles in a language without a table: the values say where things stand.
        if (values_may_recognise(reading.layout))
            recognise_by_values(reading.layout, reader.header(), first_rows(open));
        reading.columns = columns_for(reading.layout, settings, choice, reading.columns_recognised);
        reader.use_columns(reading.columns);
        const ExportColumns& columns = reading.columns;
        const bool balances = has_column(columns, ExportValue::balance);

        DateFormGuess dates;
        DateOrderEvidence date_evidence(reading.layout.language == ExportLanguage::english
            || reading.layout.language == ExportLanguage::unknown);
        DecimalMarkGuess marks;
        OrderWitness booked_order;
        OrderWitness any_order;
        MomentWitness booked_moments;
        MomentWitness any_moments;
        const bool times = has_column(columns, ExportValue::time);
        const bool zones = has_column(columns, ExportValue::time_zone);
        char separator = 0;
        ExportRow row;
        RowClassifier classify(columns, settings.currency_code);
        CurrencyCounter count_currency;
        while (reader.next(row)) {
            ++reading.rows;
            const std::string_view date = row[ExportValue::date];
            if (reading.rows == 1)
                scan.first_row_date = date;
            if (!separator)
                separator = date_separator(date);
            if (dates.note(date) && scan.first_date.empty()) {
                scan.first_date = date;
                scan.first_date_offset = row.offset;
            }
            // Once the dates fix their order, nothing else is needed.
            if (!dates.decided())
                date_evidence.note(date, row[ExportValue::time_zone], row[ExportValue::currency]);
            for (const ExportValue value : amount_values)
                if (has_column(columns, value) && !marks.note(row[value]) && !scan.problem)
                    scan.problem = InputProblem { InputProblem::Kind::mixed_decimal_marks,
                        row.offset, title_of(reader, columns, value), std::string(row[value]) };
            const RowKind kind = classify(row);
            if (times && !any_moments.decided()) {
                const ZoneReading zone
                    = zones ? read_zone(row[ExportValue::time_zone]) : ZoneReading {};
                any_moments.note(date, moment_of(row[ExportValue::time], zones ? &zone : nullptr));
            }
            if (whole_file && has_column(columns, ExportValue::currency))
                count_currency(row[ExportValue::currency]);
            switch (kind) {
            case RowKind::booked:
                ++reading.booked;
                if (times && !booked_moments.decided()) {
                    const ZoneReading zone
                        = zones ? read_zone(row[ExportValue::time_zone]) : ZoneReading {};
                    booked_moments.note(
                        date, moment_of(row[ExportValue::time], zones ? &zone : nullptr));
                }
                break;
            case RowKind::other_currency:
                ++reading.skipped.other_currency;
                break;
            case RowKind::memo:
                ++reading.skipped.memo;
                break;
            case RowKind::cart_item:
                ++reading.skipped.cart_item;
                break;
            }
            if (dates.decided()) {
                const DateOrder order = dates.form(DateOrder::unknown).order;
                any_order.note(date, order);
                if (kind == RowKind::booked)
                    booked_order.note(date, order);
            }
            if (kind == RowKind::booked && !balances) {
                scan.booked_total
                    += parse_amount(row[ExportValue::gross], marks.mark()).value_or(0);
                scan.booked_total += parse_amount(row[ExportValue::fee], marks.mark()).value_or(0);
            }
            const bool settled = dates.decided() && marks.decided()
                && booked_order.order() != RowOrder::unknown && balances;
            if (!whole_file && settled)
                break;
        }
        if (reader.failed())
            return read_error(**source);
        reading.currencies = count_currency.take();
        if (const auto refused = refused_record(reader))
            scan.problem = refused;
        const DateOrderDecision decision = date_evidence.decide(dates, separator, choice.date_order,
            fallback_order(reading.layout.language, separator));
        reading.date_form = dates.form(decision.order);
        reading.date_form.order = decision.order;
        reading.date_evidence = decision.evidence;
        reading.date_evidence_detail = decision.detail;
        reading.decimal_mark = marks.mark();
        reading.row_order = booked_order.order();
        if (reading.row_order == RowOrder::unknown)
            reading.row_order = any_order.order();
        if (reading.row_order == RowOrder::unknown) {
            // The rows before the date form was decided: look at the dates again with it.
            auto again = open();
            if (again) {
                ExportRowReader second(**again, columns);
                OrderWitness witness;
                OrderWitness any_witness;
                RowClassifier classify_again(columns, settings.currency_code);
                while (witness.order() == RowOrder::unknown && second.next(row)) {
                    // As in the first pass: a currency booked on one date runs the way the
                    // file does.
                    any_witness.note(row[ExportValue::date], reading.date_form.order);
                    if (classify_again(row) == RowKind::booked)
                        witness.note(row[ExportValue::date], reading.date_form.order);
                }
                reading.row_order
                    = witness.order() != RowOrder::unknown ? witness.order() : any_witness.order();
            }
        }
        // All on one date: the times tell, for every piece of a date too long to hold at once.
        if (reading.row_order == RowOrder::unknown)
            reading.row_order = booked_moments.order();
        // The times of the other rows, where no currency's rows start again further down.
        if (reading.row_order == RowOrder::unknown
            && reading.layout.family != ExportFamily::statement)
            reading.row_order = any_moments.order();
        if (reading.row_order == RowOrder::unknown && reading.layout.recognised()) {
            // Nor times: the family's usual order. Only the old history download lists the
            // newest activity first.
            reading.row_order = reading.layout.family == ExportFamily::old_history
                ? RowOrder::newest_first
                : RowOrder::oldest_first;
            reading.row_order_assumed = true;
        }
        return scan;
    }

    // The date text in the day-first form the line builders take.
    void write_day_first(std::string& text, const CalendarDate& date)
    {
        const auto two = [](std::int32_t value, char* at) {
            at[0] = static_cast<char>('0' + value / 10 % 10);
            at[1] = static_cast<char>('0' + value % 10);
        };
        char digits[10] = { 0, 0, '-', 0, 0, '-', 0, 0, 0, 0 };
        two(date.day, digits);
        two(date.month, digits + 3);
        two(date.year / 100, digits + 6);
        two(date.year, digits + 8);
        text.assign(digits, sizeof digits);
    }

    std::string day_first_text(const CalendarDate& date)
    {
        std::string text;
        write_day_first(text, date);
        return text;
    }

    // Writes the statements of a stream of booked rows, newest or oldest first, in the layout
    // that direction gives: newest first as the conversion always wrote it, oldest first as the
    // ascending rewrite makes it. With reversed, the statements go there in pieces whose reverse
    // order is the file of the other direction: each statement's entries reversed between its
    // opening lines and its closing line, its fee entry moved to the other end. The sink words
    // what surrounds the entries.
    class StatementWriter {
    public:
        StatementWriter(BufferedWriter& out, const ConversionSettings& settings,
            StatementSink& sink, bool newest_first, std::string edge_date, ReversedOutput* reversed)
            : out_(out)
            , settings_(settings)
            , sink_(sink)
            , newest_first_(newest_first)
            , previous_newest_(std::move(edge_date))
            , reversed_(reversed)
        {
        }

        // Adds a row in stream order; after is the balance after the row.
        void add(const BookedRow& row, std::string_view lines, Cents after)
        {
            const std::int64_t key = settings_.statement_period == 0
                ? row.date.year * 100LL + row.date.month
                : (row.date.year * 100LL + row.date.month) * 100LL + row.date.day;
            if (!open_ || key != key_) {
                if (open_)
                    close(newest_first_ ? day_first_text(row.date) : previous_newest_);
                open_ = true;
                key_ = key;
                fee_total_ = 0;
                net_total_ = 0;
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
            if (reversed_)
                entry_sizes_.push_back(lines.size());
        }

        // Writes the last statement; the opening date of the oldest statement is the file's edge.
        void finish(const std::string& edge_date)
        {
            if (open_)
                close(newest_first_ ? edge_date : previous_newest_);
            open_ = false;
        }

        std::uint64_t statements() const { return statements_; }
        // The file's dates and last closing balance, once finished.
        const FileFacts& file_facts() const { return file_; }
        int error_number() const
        {
            if (pending_.error_number() != 0)
                return pending_.error_number();
            return reversed_ ? reversed_->error_number() : 0;
        }

    private:
        void write(void (StatementSink::*part)(std::string&, const StatementFacts&),
            const StatementFacts& facts)
        {
            line_.clear();
            (sink_.*part)(line_, facts);
            out_.append(line_);
        }

        void close(const std::string& opening_date)
        {
            const std::string key_text = settings_.statement_period == 0
                ? newest_date_.substr(3, 2)
                : newest_date_.substr(0, 2);
            // A file whose first row is not its oldest (a report of one currency's rows after
            // another's) would date the opening after the statement's oldest row. The facts hold
            // views: the text they see lives here until the statement is written.
            std::string earliest_opening;
            if (const auto date = parse_date(opening_date, DateOrder::day_month_year);
                date && oldest_ < *date)
                earliest_opening = day_first_text(oldest_);
            StatementFacts facts;
            facts.newest_date = newest_date_;
            facts.opening_date = earliest_opening.empty() ? std::string_view(opening_date)
                                                          : std::string_view(earliest_opening);
            facts.period_key = key_text;
            facts.opening = closing_ - net_total_;
            facts.closing = closing_;
            facts.fee_total = fee_total_;
            facts.fee_type_code = type_code_;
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
            previous_newest_ = newest_date_;
        }

        // The oldest statement's opening date and the newest one's date and closing balance.
        void note_file_facts(const StatementFacts& facts)
        {
            if (file_.statements == 0 || newest_ < file_oldest_) {
                file_oldest_ = newest_;
                file_.oldest_opening_date = facts.opening_date;
            }
            if (file_.statements == 0 || newest_ > file_newest_) {
                file_newest_ = newest_;
                file_.newest_date = facts.newest_date;
                file_.closing = facts.closing;
            }
            ++file_.statements;
        }

        // close() for the reversed pieces. Newest first, the closing line and the entries went
        // there as they came, and the opening lines with the fee entry follow as one piece;
        // oldest first, the fee entry with the closing line, the entries, then the opening lines.
        void close_reversed(const StatementFacts& facts)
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

        // Moves the waiting entries to the reversed pieces, one piece per entry (its two lines).
        void add_entries()
        {
            std::string& piece = reversed_->piece_buffer();
            std::size_t entry = 0;
            std::size_t left = entry_sizes_.empty() ? 0 : entry_sizes_.front();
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
            entry_sizes_.clear();
        }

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

    // Counts how often each key came, for well-spread hash keys other than 0. Open addressing
    // in one array: a map of nodes costs an allocation for each key, and most keys come once.
    class RepeatCounter {
    public:
        // How often key came, this time included.
        std::uint32_t count(std::uint64_t key)
        {
            if ((used_ + 1) * 2 > slots_.size())
                grow();
            std::size_t at = slot_of(key);
            while (slots_[at] != 0 && slots_[at] != key)
                at = (at + 1) & (slots_.size() - 1);
            if (slots_[at] == key) {
                std::uint32_t& repeats = repeats_[key];
                repeats = std::max<std::uint32_t>(repeats, 1) + 1;
                return repeats;
            }
            slots_[at] = key;
            ++used_;
            return 1;
        }

    private:
        std::size_t slot_of(std::uint64_t key) const
        {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
        }

        void grow()
        {
            std::vector<std::uint64_t> old(std::max<std::size_t>(slots_.size() * 2, 1024), 0);
            old.swap(slots_);
            shift_ = 64;
            for (std::size_t size = slots_.size(); size > 1; size >>= 1)
                --shift_;
            for (const std::uint64_t key : old) {
                if (key == 0)
                    continue;
                std::size_t at = slot_of(key);
                while (slots_[at] != 0)
                    at = (at + 1) & (slots_.size() - 1);
                slots_[at] = key;
            }
        }

        std::vector<std::uint64_t> slots_;
        unsigned shift_ = 64;
        std::size_t used_ = 0;
        std::unordered_map<std::uint64_t, std::uint32_t> repeats_; // of the keys that came again
    };

    void keep_first_lines(std::vector<std::uint64_t>& lines, std::uint64_t line)
    {
        lines.insert(std::lower_bound(lines.begin(), lines.end(), line), line);
        if (lines.size() > reported_lines)
            lines.pop_back();
    }

    void note_finding(BalanceFindings& findings, std::uint64_t line)
    {
        ++findings.count;
        keep_first_lines(findings.first_lines, line);
    }

    // Rows that happened in one moment, as far as their times tell.
    bool in_one_moment(const BookedRow& a, const BookedRow& b)
    {
        return a.moment != RowMoment::unknown && a.moment == b.moment && a.zone == b.zone;
    }

    // An order of rows[first, last), all with a balance, in which each row's balance follows
    // from the one before, from start on when there is one; nullopt when there is none. The rows
    // are the edges of a graph of balances and the order a trail through all of them
    // (Hierholzer's), which at each balance takes the row listed first.
    std::optional<std::vector<std::size_t>> chained_order(
        const std::vector<BookedRow>& rows, std::size_t first, std::size_t last, const Cents* start)
    {
        const auto before_of = [&](std::size_t i) { return *rows[i].balance - rows[i].net(); };
        struct Leaving {
            std::vector<std::size_t> rows; // in listed order
            std::size_t taken = 0;
            std::int64_t surplus = 0; // rows that leave the balance less rows that arrive there
        };
        std::unordered_map<Cents, Leaving, CentsHash> from;
        for (std::size_t i = first; i < last; ++i) {
            from[before_of(i)].rows.push_back(i);
            ++from[before_of(i)].surplus;
            --from[*rows[i].balance].surplus;
        }
        Cents head = start ? *start : before_of(first);
        if (!start) {
            // A trail starts where more rows leave than arrive. A circle could start anywhere:
            // it starts with a credit that a debit among the rows spends, as a card charge or a
            // bank transfer is booked before the payment it funds.
            std::size_t found = last;
            for (std::size_t i = first; i < last && found == last; ++i)
                if (from[before_of(i)].surplus > 0)
                    found = i;
            for (std::size_t i = first; i < last && found == last; ++i) {
                if (rows[i].net() <= 0)
                    continue;
                const Leaving& spent = from[*rows[i].balance];
                if (std::any_of(spent.rows.begin(), spent.rows.end(),
                        [&](std::size_t k) { return rows[k].net() < 0; }))
                    found = i;
            }
            if (found != last)
                head = before_of(found);
        }
        constexpr std::size_t none = ~std::size_t(0);
        std::vector<std::size_t> trail;
        trail.reserve(last - first);
        std::vector<std::pair<Cents, std::size_t>> path { { head, none } };
        while (!path.empty()) {
            const auto leaving = from.find(path.back().first);
            if (leaving != from.end() && leaving->second.taken < leaving->second.rows.size()) {
                const std::size_t row = leaving->second.rows[leaving->second.taken++];
                path.emplace_back(*rows[row].balance, row);
                continue;
            }
            if (path.back().second != none)
                trail.push_back(path.back().second);
            path.pop_back();
        }
        std::reverse(trail.begin(), trail.end());
        if (trail.size() != last - first || before_of(trail.front()) != head)
            return std::nullopt;
        for (std::size_t i = 1; i < trail.size(); ++i)
            if (before_of(trail[i]) != *rows[trail[i - 1]].balance)
                return std::nullopt;
        return trail;
    }

    // For rows[first, last), all with a balance, that no order chains whole: from before (or
    // the first row that no other row leads into and that leads on), the row listed first that
    // continues the chain, else the next row listed.
    std::vector<std::size_t> linked_order(const std::vector<BookedRow>& rows, std::size_t first,
        std::size_t last, const Cents* before)
    {
        const auto before_of = [&](std::size_t i) { return *rows[i].balance - rows[i].net(); };
        std::unordered_map<Cents, std::vector<std::size_t>, CentsHash> starting_at;
        std::unordered_map<Cents, std::size_t, CentsHash> ending_at;
        for (std::size_t i = last; i-- > first;) {
            starting_at[before_of(i)].push_back(i); // back() is the earliest
            ++ending_at[*rows[i].balance];
        }
        std::vector<bool> used(last - first, false);
        std::vector<std::size_t> order;
        order.reserve(last - first);
        std::size_t scan = first;
        const auto next_unused = [&]() {
            while (used[scan - first])
                ++scan;
            return scan;
        };
        const auto unused_from = [&](Cents value) -> std::optional<std::size_t> {
            const auto found = starting_at.find(value);
            if (found == starting_at.end())
                return std::nullopt;
            auto& candidates = found->second;
            while (!candidates.empty() && used[candidates.back() - first])
                candidates.pop_back();
            if (candidates.empty())
                return std::nullopt;
            return candidates.back();
        };
        std::optional<Cents> current;
        if (before)
            current = *before;
        for (std::size_t i = first; i < last && !current; ++i)
            if (!ending_at.count(before_of(i)) && starting_at.count(*rows[i].balance))
                current = before_of(i);
        while (order.size() < last - first) {
            const std::optional<std::size_t> linked
                = current ? unused_from(*current) : std::optional<std::size_t> {};
            const std::size_t taken = linked ? *linked : next_unused();
            used[taken - first] = true;
            order.push_back(taken);
            current = *rows[taken].balance;
        }
        return order;
    }

    // Puts rows of one moment (oldest first) into an order their balances chain in: PayPal
    // lists rows of one second in no reliable order. Of the orders that chain, the listed one
    // stands (a row of amount 0.00 goes where it is listed), but a circle whose start nothing
    // tells starts with a funding credit. Where no order chains them all, the chain is followed
    // as far as it goes.
    void chain_rows(
        std::vector<BookedRow>& rows, std::size_t first, std::size_t last, const Cents* before)
    {
        if (last - first < 2)
            return;
        for (std::size_t i = first; i < last; ++i)
            if (!rows[i].balance)
                return;
        const auto before_of = [&](std::size_t i) { return *rows[i].balance - rows[i].net(); };
        bool chained = true;
        for (std::size_t i = first + 1; i < last && chained; ++i)
            chained = before_of(i) == *rows[i - 1].balance;
        const bool circle = before_of(first) == *rows[last - 1].balance;
        if (chained && (before ? before_of(first) == *before : !circle))
            return;
        auto order = chained_order(rows, first, last, before);
        // A break before the moment leaves the order among its rows to tell.
        if (!order && before)
            order = chained_order(rows, first, last, nullptr);
        if (!order)
            order = linked_order(rows, first, last, before);
        std::vector<BookedRow> ordered;
        ordered.reserve(last - first);
        for (const std::size_t i : *order)
            ordered.push_back(std::move(rows[i]));
        std::move(
            ordered.begin(), ordered.end(), rows.begin() + static_cast<std::ptrdiff_t>(first));
    }

    // Orders and books the rows of one date as they arrive, newest or oldest date first.
    // Inside a date the listing is the evidence of the order, reversed when the file lists the
    // newest first; times move rows only when every time of the date reads, as moments of known
    // zones or all of one zone, and the balances do not already follow in the listed order.
    class Booker {
    public:
        Booker(StatementWriter& writer, bool newest_first, bool balances, bool times, Cents start)
            : writer_(writer)
            , newest_first_(newest_first)
            , balances_(balances)
            , times_(times)
        {
            // Without balances the oldest opening is taken as zero.
            if (!balances_)
                running_ = newest_first_ ? start : Cents(0);
        }

        // Where the next row's lines are to be appended before add().
        std::string& text() { return group_text_; }

        void add(BookedRow&& row)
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

        // Books the rows of the group read last.
        // The date just ordered waits as the held one.
        void hold_group(bool listed)
        {
            held_ = std::move(group_);
            held_listed_ = listed;
            group_.clear();
            held_text_.swap(group_text_);
            group_text_.clear();
        }

        void flush()
        {
            if (group_.empty())
                return;
            // Both listings of a long date see it as long, wherever their pieces end.
            const bool listed = long_date_ || group_.size() >= max_group_rows;
            order_date(group_, listed);
            // The first date has no neighbour on the side the balances come from: it waits for
            // the second, so that either row order finds the same balance before it.
            if (!started_) {
                started_ = true;
                hold_group(listed);
                return;
            }
            // Dates without a balance wait with the first until one comes: the balance between
            // them is known only from it, in either row order.
            if (balances_ && !running_ && !held_.empty() && !any_balance(held_)
                && !any_balance(group_) && waiting_rows_ + held_.size() < max_group_rows) {
                waiting_rows_ += held_.size();
                earlier_.push_back({ std::move(held_), std::move(held_text_), held_listed_ });
                hold_group(listed);
                return;
            }
            if (!held_.empty()) {
                std::vector<BookedRow>& older = newest_first_ ? group_ : held_;
                std::vector<BookedRow>& newer = newest_first_ ? held_ : group_;
                std::optional<Cents> between = meeting_balance(older, newer);
                if (!between && balances_)
                    between = newest_first_ ? tail_balance(group_) : head_before(group_);
                std::optional<Cents> before;
                if (between && balances_)
                    before = newest_first_ ? *between : *between - net_of(held_);
                book_held(before);
            }
            book_group(group_, group_text_, before_from_running(group_), listed);
        }

        // Books what is still waiting; call once after the last row.
        void finish()
        {
            flush();
            if (held_.empty())
                return;
            // Rows of a currency without a single balance start at 0.00, in either row order.
            std::optional<Cents> before;
            if (balances_ && !running_ && !any_balance(held_)) {
                before = 0;
                if (!newest_first_)
                    for (const WaitingDate& date : earlier_)
                        *before += net_of(date.rows);
            }
            book_held(before);
        }

        const BalanceFindings& findings() const { return findings_; }

    private:
        struct WaitingDate {
            std::vector<BookedRow> rows;
            std::string text;
            bool listed = false;
        };

        static bool any_balance(const std::vector<BookedRow>& rows)
        {
            return std::any_of(
                rows.begin(), rows.end(), [](const BookedRow& row) { return row.balance; });
        }

        // Books the waiting dates in stream order; before is the balance before the held one,
        // the one read last.
        void book_held(std::optional<Cents> before)
        {
            if (before && !earlier_.empty()) {
                // Back to the balance before the first waiting date, over those after it.
                if (newest_first_) {
                    *before += net_of(held_);
                    for (std::size_t i = 1; i < earlier_.size(); ++i)
                        *before += net_of(earlier_[i].rows);
                } else {
                    for (const WaitingDate& date : earlier_)
                        *before -= net_of(date.rows);
                }
            }
            for (std::size_t i = 0; i < earlier_.size(); ++i) {
                WaitingDate& date = earlier_[i];
                book_group(date.rows, date.text, i == 0 ? before : before_from_running(date.rows),
                    date.listed);
            }
            if (!earlier_.empty())
                before = before_from_running(held_);
            earlier_.clear();
            waiting_rows_ = 0;
            book_group(held_, held_text_, before, held_listed_);
        }

        static Cents net_of(const std::vector<BookedRow>& rows)
        {
            Cents net = 0;
            for (const BookedRow& row : rows)
                net += row.net();
            return net;
        }

        static bool all_balanced(
            const std::vector<BookedRow>& rows, std::size_t first, std::size_t last)
        {
            for (std::size_t i = first; i < last; ++i)
                if (!rows[i].balance)
                    return false;
            return true;
        }

        static bool chains_as_listed(const std::vector<BookedRow>& rows)
        {
            if (!all_balanced(rows, 0, rows.size()))
                return false;
            for (std::size_t i = 1; i < rows.size(); ++i)
                if (*rows[i].balance - rows[i].net() != *rows[i - 1].balance)
                    return false;
            return true;
        }

        // Every time reads, and all were turned into moments or are of one zone.
        static bool times_compare(const std::vector<BookedRow>& rows)
        {
            return std::all_of(rows.begin(), rows.end(), [&](const BookedRow& row) {
                return row.moment != RowMoment::unknown && row.zone == rows.front().zone;
            });
        }

        // Puts a date's rows oldest first: as listed, unless their times prove another order.
        void order_date(std::vector<BookedRow>& rows, bool listed) const
        {
            if (newest_first_)
                std::reverse(rows.begin(), rows.end());
            const auto earlier
                = [](const BookedRow& a, const BookedRow& b) { return a.moment < b.moment; };
            if (listed || !times_ || std::is_sorted(rows.begin(), rows.end(), earlier)
                || !times_compare(rows) || chains_as_listed(rows))
                return;
            std::stable_sort(rows.begin(), rows.end(), earlier);
        }

        // Rows whose order only their balances can tell; without times, all of a date's rows.
        bool same_run(const BookedRow& a, const BookedRow& b) const
        {
            return !times_ || in_one_moment(a, b);
        }

        // The balance after a date's rows (oldest first): the row of its last moment that no
        // other row of that moment continues from; the last row when that is not one row;
        // nullopt when none of its rows has a balance.
        std::optional<Cents> tail_balance(const std::vector<BookedRow>& rows) const
        {
            std::size_t first = rows.size() - 1;
            while (first > 0 && same_run(rows[first - 1], rows.back()))
                --first;
            if (!all_balanced(rows, first, rows.size())) {
                // As head_before: the nearest row that has a balance tells.
                Cents net = 0;
                for (std::size_t i = rows.size(); i-- > 0;) {
                    if (rows[i].balance)
                        return *rows[i].balance + net;
                    net += rows[i].net();
                }
                return std::nullopt;
            }
            std::unordered_map<Cents, std::size_t, CentsHash> befores;
            for (std::size_t i = first; i < rows.size(); ++i)
                ++befores[*rows[i].balance - rows[i].net()];
            std::optional<Cents> tail;
            for (std::size_t i = first; i < rows.size(); ++i) {
                const Cents after = *rows[i].balance;
                const auto found = befores.find(after);
                const std::size_t others
                    = (found == befores.end() ? 0 : found->second) - (rows[i].net() == 0 ? 1 : 0);
                if (others == 0) {
                    if (tail)
                        return rows.back().balance;
                    tail = after;
                }
            }
            return tail ? tail : rows.back().balance;
        }

        // The balance before a date's rows (oldest first), found the same way from its first
        // moment; nullopt when none of its rows has a balance.
        std::optional<Cents> head_before(const std::vector<BookedRow>& rows) const
        {
            std::size_t last = 1;
            while (last < rows.size() && same_run(rows[last], rows.front()))
                ++last;
            const auto before
                = [&](std::size_t i) { return rows[i].balance.value_or(0) - rows[i].net(); };
            if (!all_balanced(rows, 0, last)) {
                // An empty Balance is no balance of 0.00: the nearest row that has one tells.
                Cents net = 0;
                for (const BookedRow& row : rows) {
                    net += row.net();
                    if (row.balance)
                        return *row.balance - net;
                }
                return std::nullopt;
            }
            std::unordered_map<Cents, std::size_t, CentsHash> afters;
            for (std::size_t i = 0; i < last; ++i)
                ++afters[*rows[i].balance];
            std::optional<Cents> head;
            for (std::size_t i = 0; i < last; ++i) {
                const auto found = afters.find(before(i));
                const std::size_t others
                    = (found == afters.end() ? 0 : found->second) - (rows[i].net() == 0 ? 1 : 0);
                if (others == 0) {
                    if (head)
                        return before(0);
                    head = before(i);
                }
            }
            return head ? *head : before(0);
        }

        // The balance rows[first, last) (all with a balance) start from (end 1) or end with
        // (end -1) in whatever order they chain: the one that more rows leave than reach, or
        // the other way round; nullopt when there is none, as for a circle.
        static std::optional<Cents> chain_end(
            const std::vector<BookedRow>& rows, std::size_t first, std::size_t last, int end)
        {
            std::unordered_map<Cents, std::int64_t, CentsHash> surplus;
            for (std::size_t i = first; i < last; ++i) {
                ++surplus[*rows[i].balance - rows[i].net()];
                --surplus[*rows[i].balance];
            }
            for (std::size_t i = first; i < last; ++i) {
                const Cents value = end > 0 ? *rows[i].balance - rows[i].net() : *rows[i].balance;
                if (surplus[value] == end)
                    return value;
            }
            return std::nullopt;
        }

        // The balance between two neighbouring dates (each oldest first) that a row of the
        // older one's last moment ends with and a row of the newer one's first moment starts
        // from, where their chains must end and start when that is known; nullopt when there is
        // none.
        std::optional<Cents> meeting_balance(
            const std::vector<BookedRow>& older, const std::vector<BookedRow>& newer) const
        {
            std::size_t first = older.size() - 1;
            while (first > 0 && same_run(older[first - 1], older.back()))
                --first;
            std::size_t last = 1;
            while (last < newer.size() && same_run(newer[last], newer.front()))
                ++last;
            if (!all_balanced(older, first, older.size()) || !all_balanced(newer, 0, last))
                return std::nullopt;
            const auto start = chain_end(newer, 0, last, 1);
            const auto end = chain_end(older, first, older.size(), -1);
            const auto ends_in = [&](Cents value, const std::vector<BookedRow>& rows,
                                     std::size_t from, std::size_t to, bool after) {
                for (std::size_t i = from; i < to; ++i)
                    if ((after ? *rows[i].balance : *rows[i].balance - rows[i].net()) == value)
                        return true;
                return false;
            };
            if (start && end)
                return *start == *end ? start : std::nullopt;
            if (start)
                return ends_in(*start, older, first, older.size(), true) ? start : std::nullopt;
            if (end)
                return ends_in(*end, newer, 0, last, false) ? end : std::nullopt;
            for (std::size_t i = first; i < older.size(); ++i)
                for (std::size_t k = 0; k < last; ++k)
                    if (*newer[k].balance - newer[k].net() == *older[i].balance)
                        return older[i].balance;
            return std::nullopt;
        }

        std::optional<Cents> before_from_running(const std::vector<BookedRow>& rows) const
        {
            if (!balances_ || !running_)
                return std::nullopt;
            return newest_first_ ? *running_ - net_of(rows) : *running_;
        }

        // Where the first row booked has an empty Balance, the balance the stream starts from
        // comes from the nearest row that has one, as the other listing finds it.
        void start_running(const std::vector<BookedRow>& rows, std::optional<Cents> start)
        {
            if (!balances_ || running_ || rows.empty()
                || (newest_first_ ? rows.back() : rows.front()).balance)
                return;
            Cents net = 0;
            if (newest_first_) {
                for (std::size_t i = rows.size(); i-- > 0;) {
                    if (rows[i].balance) {
                        running_ = *rows[i].balance + net;
                        return;
                    }
                    net += rows[i].net();
                }
                if (start)
                    running_ = *start + net;
                return;
            }
            for (const BookedRow& row : rows) {
                net += row.net();
                if (row.balance) {
                    running_ = *row.balance - net;
                    return;
                }
            }
            running_ = start;
        }

        // Puts each moment's rows into their balance chain from before on, then books them in
        // the stream's direction.
        void book_group(std::vector<BookedRow>& rows, std::string& text, std::optional<Cents> start,
            bool listed)
        {
            // A plain value: GCC takes an optional __int128 for uninitialised here.
            bool known = balances_ && start.has_value();
            Cents before = known ? *start : 0;
            for (std::size_t first = 0; first < rows.size();) {
                std::size_t last = first + 1;
                if (!times_ && !listed)
                    last = rows.size();
                while (last < rows.size() && in_one_moment(rows[last], rows[first]))
                    ++last;
                chain_rows(rows, first, last, known ? &before : nullptr);
                // The next moment starts where this one ends, also when nothing told where this
                // one started.
                known = balances_ && rows[last - 1].balance.has_value();
                if (known)
                    before = *rows[last - 1].balance;
                first = last;
            }
            start_running(rows, start);
            if (newest_first_)
                std::reverse(rows.begin(), rows.end());
            for (BookedRow& row : rows)
                book(row, std::string_view(text).substr(row.text_start, row.text_length));
            rows.clear();
            text.clear();
        }

        void book(BookedRow& row, std::string_view lines)
        {
            if (!newest_first_) {
                const Cents after = row.balance.value_or(running_.value_or(0) + row.net());
                if (row.balance && running_ && *running_ + row.net() != *row.balance)
                    note_finding(findings_, row.offset);
                running_ = after;
                writer_.add(row, lines, after);
                return;
            }
            // running_ is the balance before the newer row booked last.
            const Cents after = row.balance.value_or(running_.value_or(0));
            if (row.balance && running_ && *row.balance != *running_)
                note_finding(findings_, newer_line_);
            running_ = after - row.net();
            newer_line_ = row.offset;
            writer_.add(row, lines, after);
        }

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
} // namespace

Expected<ExportReading> read_export(const SourceOpener& open, const ConversionSettings& settings,
    const ColumnChoice& choice, bool whole_file)
{
    auto scan = scan_export(open, settings, choice, whole_file);
    if (!scan)
        return scan.error();
    return scan->reading;
}

namespace {

    // convert_export with the input offsets of rows where it gives lines.
    ConversionOutcome convert_at_offsets(const SourceOpener& open, ByteSink& output,
        const ConversionSettings& settings, const MessageTexts& texts, const ColumnChoice& choice,
        std::size_t part_bytes)
    {
        ConversionOutcome outcome;
        auto scan = scan_export(open, settings, choice, false);
        if (!scan) {
            outcome.error = scan.error();
            return outcome;
        }
        outcome.reading = scan->reading;
        ExportReading& reading = outcome.reading;
        const ExportColumns& columns = reading.columns;
        const DateOrder date_order = reading.date_form.order;
        const DecimalMark mark = reading.decimal_mark;
        const bool balances = has_column(columns, ExportValue::balance);

        auto source = open();
        if (!source) {
            outcome.error = source.error();
            return outcome;
        }
        ExportRowReader reader(**source, columns);
        // A file whose records the reader refuses is no export: its first row is not tested.
        if (scan->problem
            && (scan->problem->kind == InputProblem::Kind::record_too_long
                || scan->problem->kind == InputProblem::Kind::too_many_fields)) {
            outcome.problem = scan->problem;
            return outcome;
        }
        // A guessed order would book every date of the wrong month without a word.
        if (reading.date_evidence == DateEvidence::undecided) {
            outcome.problem
                = InputProblem { InputProblem::Kind::date_order, scan->first_date_offset,
                      title_of(reader, columns, ExportValue::date), scan->first_date };
            return outcome;
        }

        // The pre-test: the first data row must read with these columns.
        ExportRow row;
        const bool any_row = reader.next(row);
        {
            const auto date
                = any_row ? parse_date(row[ExportValue::date], date_order) : std::nullopt;
            if (!date)
                outcome.misfits.push_back(Misfit::date);
            // The chosen code reaches the MT940 balance lines: three capitals and nothing else.
            // The first row may hold any code of that form: PayPal keeps balances in more
            // currencies than the window lists, and the row need not be in the chosen one.
            if ((has_column(columns, ExportValue::currency)
                    && !currency_code_valid(row[ExportValue::currency]))
                || !currency_code_valid(settings.currency_code))
                outcome.misfits.push_back(Misfit::currency);
            if (!any_row || !parse_amount(row[ExportValue::gross], mark))
                outcome.misfits.push_back(Misfit::gross);
            // An empty fee is no fee; a fee column beyond the row is a misfit.
            const std::int32_t fee_column = columns[index_of(ExportValue::fee)];
            if (fee_column > 0
                && (!any_row || !row.reaches(fee_column)
                    || (!row[ExportValue::fee].empty()
                        && !parse_amount(row[ExportValue::fee], mark))))
                outcome.misfits.push_back(Misfit::fee);
            if (balances && (!any_row || !parse_amount(row[ExportValue::balance], mark)))
                outcome.misfits.push_back(Misfit::balance);
            if (!any_row && outcome.misfits.empty())
                outcome.misfits.push_back(Misfit::date);
            outcome.pre_test_passed = std::all_of(outcome.misfits.begin(), outcome.misfits.end(),
                [](Misfit misfit) { return misfit == Misfit::fee; });
        }
        if (!outcome.pre_test_passed)
            return outcome;
        if (scan->problem) {
            outcome.problem = scan->problem;
            return outcome;
        }

        const bool newest_first = reading.row_order != RowOrder::oldest_first;
        const bool wanted_newest_first = settings.date_order != 0;
        // The file's own order is written straight to the output; the other one goes there in
        // pieces that are written last first.
        std::optional<ReversedOutput> reversed;
        if (newest_first != wanted_newest_first)
            reversed.emplace();
        const std::unique_ptr<StatementSink> sink = make_statement_sink(settings, texts);
        // A head that names the file's dates waits for them: the rest goes to a spool first.
        std::optional<SpooledOutput> spool;
        if (sink->head_needs_file_facts())
            spool.emplace();
        ByteSink& body = spool ? static_cast<ByteSink&>(*spool) : output;

        const auto edge_text = newest_first ? std::string() : scan->first_row_date;
        std::string last_row_date(row[ExportValue::date]);
        std::uint64_t last_row_offset = row.offset;
        const auto edge_of = [&](const std::string& text) {
            const auto date = parse_date(text, date_order);
            return date ? day_first_text(*date) : std::string();
        };
        {
            BufferedWriter out(body);
            std::string edge_lines;
            if (!spool)
                sink->file_head(edge_lines, FileFacts {});
            out.append(edge_lines);
            StatementWriter writer(out, settings, *sink, newest_first, edge_of(edge_text),
                reversed ? &*reversed : nullptr);
            Booker booker(writer, newest_first, balances, has_column(columns, ExportValue::time),
                scan->booked_total);
            UncheckedBalances& unchecked = outcome.unchecked;
            unchecked.no_balance_column = !balances;
            // How often each transaction ID came so far, where the format needs to know.
            RepeatCounter references;
            const EntryWriter* const entries = sink->entries();
            const auto add_booked = [&](BookedRow&& booked_row) {
                if (entries && booked_row.reference_key != 0) {
                    // The row's entry ends the text here.
                    const std::uint32_t repeat = references.count(booked_row.reference_key);
                    if (repeat > 1) {
                        entries->mark_repeat(booker.text(), booked_row.text_start, repeat);
                        booked_row.text_length = booker.text().size() - booked_row.text_start;
                    }
                }
                if (balances && !booked_row.balance) {
                    ++unchecked.empty;
                    keep_first_lines(unchecked.first_empty_lines, booked_row.offset);
                }
                booker.add(std::move(booked_row));
            };
            RowTally tally;
            RowPreparer preparer(columns, date_order, mark, settings, sink->entries());
            BookedRow booked;
            RowProblem failed;
            const auto problem
                = [&](const RowProblem& found, std::uint64_t offset, std::string text) {
                      outcome.problem = InputProblem { found.kind == RowProblem::Kind::date
                              ? InputProblem::Kind::date
                              : InputProblem::Kind::amount,
                          offset, title_of(reader, columns, found.value), std::move(text) };
                  };
            // Books the row read last; false when one of its values does not read.
            const auto book_row = [&](ExportRowReader& rows_reader) {
                last_row_date = row[ExportValue::date];
                last_row_offset = row.offset;
                switch (preparer.prepare(rows_reader, row, tally, booker.text(), booked, failed)) {
                case RowPreparer::Outcome::booked:
                    add_booked(std::move(booked));
                    return true;
                case RowPreparer::Outcome::skipped:
                    return true;
                case RowPreparer::Outcome::problem:
                    break;
                }
                problem(failed, row.offset, std::string(row[failed.value]));
                return false;
            };
            // Where prepared parts leave rows to a reader, this one goes on.
            ExportRowReader* rows_reader = &reader;
            const ByteSource* rows_source = source->get();
            std::optional<OffsetSource> resumed_source;
            std::optional<ExportRowReader> resumed;
            bool more = any_row && book_row(reader);
            if (more && part_bytes > 0 && (**source).reads_at_offsets()) {
                more = false;
                PreparedParts parts(**source, reader.stop_offset(), part_bytes,
                    PreparedParts::Plan { columns, date_order, mark, &settings, sink->entries() });
                while (const PreparedPart* part = parts.next()) {
                    tally.add(part->tally);
                    for (BookedRow prepared : part->rows) {
                        std::string& text = booker.text();
                        const std::size_t start = text.size();
                        text.append(part->text, prepared.text_start, prepared.text_length);
                        prepared.text_start = start;
                        add_booked(std::move(prepared));
                    }
                    if (part->tally.rows > 0) {
                        last_row_date = part->last_date;
                        last_row_offset = part->last_offset;
                    }
                    if (part->problem) {
                        problem(*part->problem, part->problem_offset, part->problem_text);
                        break;
                    }
                    if (part->resume_at) {
                        rows_source = &resumed_source.emplace(**source, *part->resume_at);
                        rows_reader = &resumed.emplace(*resumed_source, columns, *part->resume_at);
                        more = true;
                        break;
                    }
                    if (part->last)
                        break;
                }
            }
            while (more && (more = rows_reader->next(row, false)))
                more = book_row(*rows_reader);
            reading.rows = tally.rows;
            reading.booked = tally.booked;
            reading.skipped = tally.skipped;
            reading.currencies = tally.currencies.take();
            outcome.result.records_taken = tally.taken;
            if (outcome.problem)
                return outcome;
            if (rows_reader->failed()) {
                outcome.error = read_error(*rows_source);
                return outcome;
            }
            if ((outcome.problem = refused_record(*rows_reader)))
                return outcome;
            // A row cut short would be booked without what it lost, or skipped as a detail row.
            if (any_row && ends_cut_off(open, last_row_offset, reader.header().size())) {
                outcome.problem
                    = InputProblem { InputProblem::Kind::cut_off, last_row_offset, {}, {} };
                return outcome;
            }
            // Newest first, the oldest opening is dated by the last row, booked or not.
            const std::string edge = newest_first ? edge_of(last_row_date) : edge_of(edge_text);
            if (edge.empty() && outcome.result.records_taken > 0) {
                outcome.problem = InputProblem { InputProblem::Kind::date, last_row_offset,
                    title_of(reader, columns, ExportValue::date), last_row_date };
                return outcome;
            }
            booker.finish();
            writer.finish(edge);
            outcome.result.records_found = outcome.result.records_taken > 0;
            outcome.result.statements = writer.statements();
            outcome.balance = booker.findings();
            // A file without a record would replace an earlier result with nothing of use: only
            // the file's head waits in the buffer, and it is dropped.
            if (!outcome.result.records_found) {
                out.discard();
                return outcome;
            }
            if (reversed) {
                out.flush();
                reversed->write_to(body);
            }
            edge_lines.clear();
            sink->file_tail(edge_lines, writer.file_facts());
            out.append(edge_lines);
            out.flush();
            if (spool) {
                BufferedWriter whole(output);
                edge_lines.clear();
                sink->file_head(edge_lines, writer.file_facts());
                whole.append(edge_lines);
                spool->write_to(whole);
                whole.flush();
                if (spool->error_number() != 0) {
                    outcome.error = io_error(
                        IoError::Kind::temporary, temporary_folder(), spool->error_number());
                    return outcome;
                }
            }
            // Only the temporary files of the other order and of long statements fail here: a
            // full disk there is another folder's than the output's.
            if (writer.error_number() != 0) {
                outcome.error
                    = io_error(IoError::Kind::temporary, temporary_folder(), writer.error_number());
                return outcome;
            }
        }
        outcome.written = true;
        return outcome;
    }

} // namespace

namespace {

    // A source that counts what is read from it and fails every read once cancelled, so that a
    // cancel stops each pass the way a read error does.
    class ControlledSource final : public ByteSource {
    public:
        ControlledSource(std::unique_ptr<ByteSource> source, ConversionControl& control)
            : source_(std::move(source))
            , control_(control)
        {
            control_.bytes_read = 0;
            control_.bytes_total = source_->size();
        }
        std::size_t read(char* destination, std::size_t size) override
        {
            if (control_.cancel) {
                cancelled_ = true;
                return 0;
            }
            const std::size_t count = source_->read(destination, size);
            position_ += count;
            reached(position_);
            return count;
        }
        int error_number() const override
        {
            return cancelled_ ? ECANCELED : source_->error_number();
        }
        bool reads_at_offsets() const override { return source_->reads_at_offsets(); }
        std::size_t read_at(char* destination, std::size_t size, std::uint64_t offset,
            int& error_number) const override
        {
            if (control_.cancel) {
                error_number = ECANCELED;
                return 0;
            }
            const std::size_t count = source_->read_at(destination, size, offset, error_number);
            reached(offset + count);
            return count;
        }
        std::uint64_t size() const override { return source_->size(); }

    private:
        // Parts are read side by side and some bytes twice: how far the reading has come is
        // the furthest byte read.
        void reached(std::uint64_t position) const
        {
            std::uint64_t furthest = control_.bytes_read;
            while (furthest < position
                && !control_.bytes_read.compare_exchange_weak(furthest, position)) { }
        }

        std::unique_ptr<ByteSource> source_;
        ConversionControl& control_;
        std::uint64_t position_ = 0; // of read()
        bool cancelled_ = false;
    };

    SourceOpener controlled(const SourceOpener& open, ConversionControl& control)
    {
        return [open, &control]() -> Expected<std::unique_ptr<ByteSource>> {
            auto source = open();
            if (!source)
                return source.error();
            return std::unique_ptr<ByteSource>(
                std::make_unique<ControlledSource>(std::move(source.value()), control));
        };
    }

} // namespace

ConversionOutcome convert_export(const SourceOpener& open, ByteSink& output,
    const ConversionSettings& settings, const MessageTexts& texts, const ColumnChoice& choice,
    std::size_t part_bytes, ConversionControl* control)
{
    if (control) {
        ConversionOutcome outcome = convert_export(
            controlled(open, *control), output, settings, texts, choice, part_bytes, nullptr);
        if (control->cancel) {
            outcome = ConversionOutcome {};
            outcome.cancelled = true;
        }
        return outcome;
    }
    ConversionOutcome outcome
        = convert_at_offsets(open, output, settings, texts, choice, part_bytes);
    // Line numbers cost a count of line ends, spent only when something is reported.
    std::vector<std::uint64_t> offsets = outcome.balance.first_lines;
    offsets.insert(offsets.end(), outcome.unchecked.first_empty_lines.begin(),
        outcome.unchecked.first_empty_lines.end());
    if (outcome.problem)
        offsets.push_back(outcome.problem->line);
    if (offsets.empty())
        return outcome;
    std::vector<std::uint64_t> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    auto source = open();
    if (!source)
        return outcome;
    const std::vector<std::uint64_t> lines = line_numbers(**source, sorted);
    const auto line_of = [&](std::uint64_t offset) {
        return lines[static_cast<std::size_t>(
            std::lower_bound(sorted.begin(), sorted.end(), offset) - sorted.begin())];
    };
    for (std::uint64_t& line : outcome.balance.first_lines)
        line = line_of(line);
    for (std::uint64_t& line : outcome.unchecked.first_empty_lines)
        line = line_of(line);
    if (outcome.problem)
        outcome.problem->line = line_of(outcome.problem->line);
    return outcome;
}

std::optional<InputProblem> layout_problem(const LayoutRows& rows, const SourceOpener& open)
{
    if (rows.stop != ReadStop::too_long && rows.stop != ReadStop::too_many_fields)
        return std::nullopt;
    std::uint64_t line = 0;
    if (auto source = open())
        line = line_numbers(**source, { rows.stop_offset }).front();
    return InputProblem { rows.stop == ReadStop::too_long ? InputProblem::Kind::record_too_long
                                                          : InputProblem::Kind::too_many_fields,
        line, {}, {} };
}

ConversionOutcome convert_export_file(const std::string& input_file_name,
    const std::string& output_file_name, const ConversionSettings& settings,
    const MessageTexts& texts, const ColumnChoice& choice)
{
    ConversionOutcome outcome;
    const auto named = [](IoError error, const std::string& path) {
        if (error.path.empty())
            error.path = path;
        return error;
    };
    if (auto probe = FileSource::open(input_file_name); !probe) {
        outcome.error = probe.error();
        return outcome;
    }
    // Creating the output must never destroy the input.
    if (same_file(input_file_name, output_file_name)) {
        outcome.error = IoError { IoError::Kind::same_file, output_file_name, {} };
        return outcome;
    }
    auto target = AtomicFile::create(output_file_name, AtomicFile::Durability::rebuildable);
    if (!target) {
        outcome.error = target.error();
        return outcome;
    }
    outcome = convert_export(file_opener(input_file_name), *target, settings, texts, choice);
    if (outcome.error) {
        outcome.error = named(*outcome.error,
            outcome.error->kind == IoError::Kind::read
                    || outcome.error->kind == IoError::Kind::open_input
                ? input_file_name
                : output_file_name);
        outcome.written = false;
        return outcome;
    }
    if (!outcome.written)
        return outcome;
    // A failed write is reported by commit with the system's own reason.
    if (auto committed = target->commit(); !committed) {
        outcome.error = committed.error();
        outcome.written = false;
    }
    return outcome;
}

} // namespace kavrel
