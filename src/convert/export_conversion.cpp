#include "convert/export_conversion.h"

#include "convert/file_names.h"
#include "convert/prepared_parts.h"
#include "convert/statement_sinks.h"
#include "io/atomic_file.h"
#include "io/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

namespace kavrel {

namespace {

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

    // A scan that stops the conversion before its rows are read: a file whose records the
    // reader refuses, or dates whose order nothing tells.
    bool stopped_before_rows(
        const ExportScan& scan, const ExportRowReader& reader, ConversionOutcome& outcome)
    {
        // A file whose records the reader refuses is no export: its first row is not tested.
        if (scan.problem
            && (scan.problem->kind == InputProblem::Kind::record_too_long
                || scan.problem->kind == InputProblem::Kind::too_many_fields)) {
            outcome.problem = scan.problem;
            return true;
        }
        // A guessed order would book every date of the wrong month without a word.
        if (outcome.reading.date_evidence == DateEvidence::undecided) {
            outcome.problem = InputProblem { InputProblem::Kind::date_order, scan.first_date_offset,
                title_of(reader, outcome.reading.columns, ExportValue::date), scan.first_date };
            return true;
        }
        return false;
    }

    // The pre-test: the first data row must read with these columns.
    void pre_test(const ExportRow& row, bool any_row, const ConversionSettings& settings,
        ConversionOutcome& outcome)
    {
        const ExportColumns& columns = outcome.reading.columns;
        const DecimalMark mark = outcome.reading.decimal_mark;
        const auto date = any_row
            ? parse_date(row[ExportValue::date], outcome.reading.date_form.order)
            : std::nullopt;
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
                || (!row[ExportValue::fee].empty() && !parse_amount(row[ExportValue::fee], mark))))
            outcome.misfits.push_back(Misfit::fee);
        if (has_column(columns, ExportValue::balance)
            && (!any_row || !parse_amount(row[ExportValue::balance], mark)))
            outcome.misfits.push_back(Misfit::balance);
        if (!any_row && outcome.misfits.empty())
            outcome.misfits.push_back(Misfit::date);
        outcome.pre_test_passed = std::all_of(outcome.misfits.begin(), outcome.misfits.end(),
            [](Misfit misfit) { return misfit == Misfit::fee; });
    }

    // Where the statements go. The file's own order is written straight to the output; the
    // other one goes there in pieces that are written last first. A head that names the file's
    // dates waits for them: the rest goes to a spool first.
    struct StatementOutput {
        StatementOutput(ByteSink& destination, const ConversionSettings& settings,
            const MessageTexts& texts, bool other_order)
            : output(destination)
            , sink(make_statement_sink(settings, texts))
        {
            if (other_order)
                reversed.emplace();
            if (sink->head_needs_file_facts())
                spool.emplace();
            body = spool ? static_cast<ByteSink*>(&*spool) : &destination;
        }

        ByteSink& output;
        std::optional<ReversedOutput> reversed;
        std::unique_ptr<StatementSink> sink;
        std::optional<SpooledOutput> spool;
        ByteSink* body = nullptr;
    };

    // Books the rows after the first and writes their statements, with the first row read by
    // reader already.
    class StatementPass {
    public:
        StatementPass(const SourceOpener& open, const ExportScan& scan, ExportRowReader& reader,
            ExportRow& row, const ConversionSettings& settings, StatementOutput& target,
            ConversionOutcome& outcome)
            : open_(open)
            , settings_(settings)
            , outcome_(outcome)
            , columns_(outcome.reading.columns)
            , date_order_(outcome.reading.date_form.order)
            , balances_(has_column(columns_, ExportValue::balance))
            , newest_first_(outcome.reading.row_order != RowOrder::oldest_first)
            , reader_(reader)
            , row_(row)
            , target_(target)
            , out_(*target.body)
            , edge_text_(newest_first_ ? std::string() : scan.first_row_date)
            , writer_(out_, settings, *target.sink, newest_first_, edge_of(edge_text_),
                  target.reversed ? &*target.reversed : nullptr)
            , booker_(writer_, newest_first_, balances_, has_column(columns_, ExportValue::time),
                  scan.booked_total)
            , entries_(target.sink->entries())
            , preparer_(columns_, date_order_, outcome.reading.decimal_mark, settings, entries_)
            , last_row_date_(row[ExportValue::date])
            , last_row_offset_(row.offset)
            , rows_reader_(&reader)
        {
        }

        void run(const ByteSource& source, bool any_row, std::size_t part_bytes)
        {
            write_file_head();
            outcome_.unchecked.no_balance_column = !balances_;
            rows_source_ = &source;
            bool more = any_row && book_row(reader_);
            if (more && part_bytes > 0 && source.reads_at_offsets())
                more = book_parts(source, part_bytes);
            while (more && (more = rows_reader_->next(row_, false)))
                more = book_row(*rows_reader_);
            take_tally();
            if (!rows_whole(any_row))
                return;
            // Newest first, the oldest opening is dated by the last row, booked or not.
            const std::string edge = edge_of(newest_first_ ? last_row_date_ : edge_text_);
            if (edge.empty() && outcome_.result.records_taken > 0) {
                outcome_.problem = InputProblem { InputProblem::Kind::date, last_row_offset_,
                    title_of(reader_, columns_, ExportValue::date), last_row_date_ };
                return;
            }
            booker_.finish();
            writer_.finish(edge);
            outcome_.result.records_found = outcome_.result.records_taken > 0;
            outcome_.result.statements = writer_.statements();
            outcome_.balance = booker_.findings();
            // A file without a record would replace an earlier result with nothing of use: only
            // the file's head waits in the buffer, and it is dropped.
            if (!outcome_.result.records_found) {
                out_.discard();
                return;
            }
            outcome_.written = write_file_rest();
        }

    private:
        // The date of text as the statements write it; empty when it does not read.
        std::string edge_of(const std::string& text) const
        {
            const auto date = parse_date(text, date_order_);
            return date ? day_first_text(*date) : std::string();
        }

        void write_file_head()
        {
            edge_lines_.clear();
            if (!target_.spool)
                target_.sink->file_head(edge_lines_, FileFacts {});
            out_.append(edge_lines_);
        }

        void add_booked(BookedRow&& booked_row)
        {
            if (entries_ && booked_row.reference_key != 0) {
                // The row's entry ends the text here.
                const std::uint32_t repeat = references_.count(booked_row.reference_key);
                if (repeat > 1) {
                    entries_->mark_repeat(booker_.text(), booked_row.text_start, repeat);
                    booked_row.text_length = booker_.text().size() - booked_row.text_start;
                }
            }
            if (balances_ && !booked_row.balance) {
                ++outcome_.unchecked.empty;
                keep_first_lines(outcome_.unchecked.first_empty_lines, booked_row.offset);
            }
            booker_.add(std::move(booked_row));
        }

        void note_problem(const RowProblem& found, std::uint64_t offset, std::string text)
        {
            outcome_.problem
                = InputProblem { found.kind == RowProblem::Kind::date ? InputProblem::Kind::date
                                                                      : InputProblem::Kind::amount,
                      offset, title_of(reader_, columns_, found.value), std::move(text) };
        }

        // Books the row read last; false when one of its values does not read.
        bool book_row(ExportRowReader& rows_reader)
        {
            last_row_date_ = row_[ExportValue::date];
            last_row_offset_ = row_.offset;
            switch (
                preparer_.prepare(rows_reader, row_, tally_, booker_.text(), booked_, failed_)) {
            case RowPreparer::Outcome::booked:
                add_booked(std::move(booked_));
                return true;
            case RowPreparer::Outcome::skipped:
                return true;
            case RowPreparer::Outcome::problem:
                break;
            }
            note_problem(failed_, row_.offset, std::string(row_[failed_.value]));
            return false;
        }

        // Books the rows prepared in parts side by side; true when a reader is to go on where
        // the parts leave rows to it.
        bool book_parts(const ByteSource& source, std::size_t part_bytes)
        {
            PreparedParts parts(source, reader_.stop_offset(), part_bytes,
                PreparedParts::Plan {
                    columns_, date_order_, outcome_.reading.decimal_mark, &settings_, entries_ });
            while (const PreparedPart* part = parts.next()) {
                tally_.add(part->tally);
                for (BookedRow prepared : part->rows) {
                    std::string& text = booker_.text();
                    const std::size_t start = text.size();
                    text.append(part->text, prepared.text_start, prepared.text_length);
                    prepared.text_start = start;
                    add_booked(std::move(prepared));
                }
                if (part->tally.rows > 0) {
                    last_row_date_ = part->last_date;
                    last_row_offset_ = part->last_offset;
                }
                if (part->problem) {
                    note_problem(*part->problem, part->problem_offset, part->problem_text);
                    return false;
                }
                if (part->resume_at) {
                    rows_source_ = &resumed_source_.emplace(source, *part->resume_at);
                    rows_reader_ = &resumed_.emplace(*resumed_source_, columns_, *part->resume_at);
                    return true;
                }
                if (part->last)
                    return false;
            }
            return false;
        }

        void take_tally()
        {
            ExportReading& reading = outcome_.reading;
            reading.rows = tally_.rows;
            reading.booked = tally_.booked;
            reading.skipped = tally_.skipped;
            reading.currencies = tally_.currencies.take();
            outcome_.result.records_taken = tally_.taken;
        }

        // Whether every row was read whole: no value failed, no read, no refused or cut record.
        bool rows_whole(bool any_row)
        {
            if (outcome_.problem)
                return false;
            if (rows_reader_->failed()) {
                outcome_.error = read_error(*rows_source_);
                return false;
            }
            if ((outcome_.problem = refused_record(*rows_reader_)))
                return false;
            // A row cut short would be booked without what it lost, or skipped as a detail row.
            if (any_row && ends_cut_off(open_, last_row_offset_, reader_.header().size())) {
                outcome_.problem
                    = InputProblem { InputProblem::Kind::cut_off, last_row_offset_, {}, {} };
                return false;
            }
            return true;
        }

        // Writes what follows the statements, and the spool after the file's head; false when a
        // temporary file failed.
        bool write_file_rest()
        {
            if (target_.reversed) {
                out_.flush();
                target_.reversed->write_to(*target_.body);
            }
            edge_lines_.clear();
            target_.sink->file_tail(edge_lines_, writer_.file_facts());
            out_.append(edge_lines_);
            out_.flush();
            if (target_.spool && !write_spooled())
                return false;
            // Only the temporary files of the other order and of long statements fail here: a
            // full disk there is another folder's than the output's.
            if (writer_.error_number() != 0) {
                outcome_.error = io_error(
                    IoError::Kind::temporary, temporary_folder(), writer_.error_number());
                return false;
            }
            return true;
        }

        // The file's head, now that its dates are known, and the spool after it.
        bool write_spooled()
        {
            BufferedWriter whole(target_.output);
            edge_lines_.clear();
            target_.sink->file_head(edge_lines_, writer_.file_facts());
            whole.append(edge_lines_);
            target_.spool->write_to(whole);
            whole.flush();
            if (target_.spool->error_number() != 0) {
                outcome_.error = io_error(
                    IoError::Kind::temporary, temporary_folder(), target_.spool->error_number());
                return false;
            }
            return true;
        }

        const SourceOpener& open_;
        const ConversionSettings& settings_;
        ConversionOutcome& outcome_;
        const ExportColumns& columns_;
        const DateOrder date_order_;
        const bool balances_;
        const bool newest_first_;
        ExportRowReader& reader_;
        ExportRow& row_;
        StatementOutput& target_;
        BufferedWriter out_;
        std::string edge_lines_;
        const std::string edge_text_; // oldest first, the first row's date
        StatementWriter writer_;
        Booker booker_;
        // How often each transaction ID came so far, where the format needs to know.
        RepeatCounter references_;
        const EntryWriter* const entries_;
        RowTally tally_;
        RowPreparer preparer_;
        BookedRow booked_;
        RowProblem failed_;
        std::string last_row_date_;
        std::uint64_t last_row_offset_;
        // Where prepared parts leave rows to a reader, this one goes on.
        ExportRowReader* rows_reader_;
        const ByteSource* rows_source_ = nullptr;
        std::optional<OffsetSource> resumed_source_;
        std::optional<ExportRowReader> resumed_;
    };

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
        auto source = open();
        if (!source) {
            outcome.error = source.error();
            return outcome;
        }
        ExportRowReader reader(**source, outcome.reading.columns);
        if (stopped_before_rows(*scan, reader, outcome))
            return outcome;
        ExportRow row;
        const bool any_row = reader.next(row);
        pre_test(row, any_row, settings, outcome);
        if (!outcome.pre_test_passed)
            return outcome;
        if (scan->problem) {
            outcome.problem = scan->problem;
            return outcome;
        }
        const bool newest_first = outcome.reading.row_order != RowOrder::oldest_first;
        StatementOutput target(output, settings, texts, newest_first != (settings.date_order != 0));
        StatementPass(open, *scan, reader, row, settings, target, outcome)
            .run(**source, any_row, part_bytes);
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
