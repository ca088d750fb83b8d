#include "convert/export_scan.h"

#include "io/text_encoding.h"
#include "paypal/value_recognition.h"

#include <algorithm>

namespace kavrel {

SourceOpener file_opener(const std::string& path) { return TextFileOpener(path); }

SourceOpener text_opener(std::string text)
{
    return [text = std::move(text)]() -> Expected<std::unique_ptr<ByteSource>> {
        return std::unique_ptr<ByteSource>(std::make_unique<StringSource>(text));
    };
}

std::string title_of(const ExportRowReader& reader, const ExportColumns& columns, ExportValue value)
{
    const std::int32_t column = columns[index_of(value)];
    if (column < 1 || static_cast<std::size_t>(column) > reader.header().size())
        return {};
    return reader.header()[static_cast<std::size_t>(column - 1)];
}

std::optional<InputProblem> refused_record(const ExportRowReader& reader)
{
    switch (reader.stop()) {
    case ReadStop::too_long:
        return InputProblem { InputProblem::Kind::record_too_long, reader.stop_offset(), {}, {} };
    case ReadStop::too_many_fields:
        return InputProblem { InputProblem::Kind::too_many_fields, reader.stop_offset(), {}, {} };
    default:
        return std::nullopt;
    }
}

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

namespace {

    const std::array<ExportValue, 4> amount_values { ExportValue::gross, ExportValue::fee,
        ExportValue::net, ExportValue::balance };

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

    // Recognises the header, from its titles or from the values below it, and decides the
    // columns in use.
    void recognise_columns(const ExportRowReader& reader, const SourceOpener& open,
        const ConversionSettings& settings, const ColumnChoice& choice, ExportReading& reading)
    {
        reading.layout = recognise_export(reader.header());
        // Titles in a language without a table: the values say where things stand.
        if (values_may_recognise(reading.layout))
            recognise_by_values(reading.layout, reader.header(), first_rows(open));
        reading.columns = columns_for(reading.layout, settings, choice, reading.columns_recognised);
    }

    // What the rows of the first pass tell of the file's date form, decimal mark and order.
    class ScanEvidence {
    public:
        ScanEvidence(const ExportReading& reading, const ConversionSettings& settings)
            : columns_(reading.columns)
            , date_evidence_(reading.layout.language == ExportLanguage::english
                  || reading.layout.language == ExportLanguage::unknown)
            , classify_(reading.columns, settings.currency_code)
            , balances_(has_column(columns_, ExportValue::balance))
            , times_(has_column(columns_, ExportValue::time))
            , zones_(has_column(columns_, ExportValue::time_zone))
            , currencies_(has_column(columns_, ExportValue::currency))
        {
        }

        // Notes the row read last; with whole_file, counts its currency too.
        void note(
            const ExportRowReader& reader, const ExportRow& row, ExportScan& scan, bool whole_file)
        {
            ExportReading& reading = scan.reading;
            ++reading.rows;
            const std::string_view date = row[ExportValue::date];
            note_date(date, row, scan);
            note_amounts(reader, row, scan);
            const RowKind kind = classify_(row);
            if (times_ && !any_moments_.decided())
                any_moments_.note(date, moment(row));
            if (whole_file && currencies_)
                count_currency_(row[ExportValue::currency]);
            count_kind(kind, date, row, reading);
            if (dates_.decided()) {
                const DateOrder order = dates_.form(DateOrder::unknown).order;
                any_order_.note(date, order);
                if (kind == RowKind::booked)
                    booked_order_.note(date, order);
            }
            if (kind == RowKind::booked && !balances_) {
                scan.booked_total
                    += parse_amount(row[ExportValue::gross], marks_.mark()).value_or(0);
                scan.booked_total += parse_amount(row[ExportValue::fee], marks_.mark()).value_or(0);
            }
        }

        // Nothing further rows tell would change what the conversion needs.
        bool settled() const
        {
            return dates_.decided() && marks_.decided()
                && booked_order_.order() != RowOrder::unknown && balances_;
        }

        std::vector<CurrencyCount> take_currencies() { return count_currency_.take(); }

        // The date form and decimal mark, and the row order as far as the pass tells it.
        void decide(ExportReading& reading, DateOrder chosen) const
        {
            const DateOrderDecision decision = date_evidence_.decide(
                dates_, separator_, chosen, fallback_order(reading.layout.language, separator_));
            reading.date_form = dates_.form(decision.order);
            reading.date_form.order = decision.order;
            reading.date_evidence = decision.evidence;
            reading.date_evidence_detail = decision.detail;
            reading.decimal_mark = marks_.mark();
            reading.row_order = booked_order_.order();
            if (reading.row_order == RowOrder::unknown)
                reading.row_order = any_order_.order();
        }

        RowOrder booked_moments() const { return booked_moments_.order(); }
        RowOrder any_moments() const { return any_moments_.order(); }

    private:
        void note_date(std::string_view date, const ExportRow& row, ExportScan& scan)
        {
            if (scan.reading.rows == 1)
                scan.first_row_date = date;
            if (!separator_)
                separator_ = date_separator(date);
            if (dates_.note(date) && scan.first_date.empty()) {
                scan.first_date = date;
                scan.first_date_offset = row.offset;
            }
            // Once the dates fix their order, nothing else is needed.
            if (!dates_.decided())
                date_evidence_.note(date, row[ExportValue::time_zone], row[ExportValue::currency]);
        }

        void note_amounts(const ExportRowReader& reader, const ExportRow& row, ExportScan& scan)
        {
            for (const ExportValue value : amount_values)
                if (has_column(columns_, value) && !marks_.note(row[value]) && !scan.problem)
                    scan.problem = InputProblem { InputProblem::Kind::mixed_decimal_marks,
                        row.offset, title_of(reader, columns_, value), std::string(row[value]) };
        }

        void count_kind(
            RowKind kind, std::string_view date, const ExportRow& row, ExportReading& reading)
        {
            switch (kind) {
            case RowKind::booked:
                ++reading.booked;
                if (times_ && !booked_moments_.decided())
                    booked_moments_.note(date, moment(row));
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
        }

        RowMoment moment(const ExportRow& row) const
        {
            const ZoneReading zone
                = zones_ ? read_zone(row[ExportValue::time_zone]) : ZoneReading {};
            return moment_of(row[ExportValue::time], zones_ ? &zone : nullptr);
        }

        const ExportColumns& columns_;
        DateFormGuess dates_;
        DateOrderEvidence date_evidence_;
        DecimalMarkGuess marks_;
        OrderWitness booked_order_;
        OrderWitness any_order_;
        MomentWitness booked_moments_;
        MomentWitness any_moments_;
        RowClassifier classify_;
        CurrencyCounter count_currency_;
        char separator_ = 0;
        const bool balances_;
        const bool times_;
        const bool zones_;
        const bool currencies_;
    };

    // The rows before the date form was decided: the order from the dates read again with it.
    RowOrder order_read_again(
        const SourceOpener& open, const ExportReading& reading, const ConversionSettings& settings)
    {
        auto again = open();
        if (!again)
            return RowOrder::unknown;
        ExportRowReader second(**again, reading.columns);
        OrderWitness witness;
        OrderWitness any_witness;
        RowClassifier classify_again(reading.columns, settings.currency_code);
        ExportRow row;
        while (witness.order() == RowOrder::unknown && second.next(row)) {
            // As in the first pass: a currency booked on one date runs the way the file does.
            any_witness.note(row[ExportValue::date], reading.date_form.order);
            if (classify_again(row) == RowKind::booked)
                witness.note(row[ExportValue::date], reading.date_form.order);
        }
        return witness.order() != RowOrder::unknown ? witness.order() : any_witness.order();
    }

    // The row order where the dates of the first pass did not tell it.
    void decide_row_order(const SourceOpener& open, const ConversionSettings& settings,
        const ScanEvidence& evidence, ExportReading& reading)
    {
        if (reading.row_order == RowOrder::unknown)
            reading.row_order = order_read_again(open, reading, settings);
        // All on one date: the times tell, for every piece of a date too long to hold at once.
        if (reading.row_order == RowOrder::unknown)
            reading.row_order = evidence.booked_moments();
        // The times of the other rows, where no currency's rows start again further down.
        if (reading.row_order == RowOrder::unknown
            && reading.layout.family != ExportFamily::statement)
            reading.row_order = evidence.any_moments();
        if (reading.row_order == RowOrder::unknown && reading.layout.recognised()) {
            // Nor times: the family's usual order. Only the old history download lists the
            // newest activity first.
            reading.row_order = reading.layout.family == ExportFamily::old_history
                ? RowOrder::newest_first
                : RowOrder::oldest_first;
            reading.row_order_assumed = true;
        }
    }
} // namespace

Expected<ExportScan> scan_export(const SourceOpener& open, const ConversionSettings& settings,
    const ColumnChoice& choice, bool whole_file)
{
    auto source = open();
    if (!source)
        return source.error();
    ExportRowReader reader(**source, ExportColumns {});
    ExportScan scan;
    ExportReading& reading = scan.reading;
    recognise_columns(reader, open, settings, choice, reading);
    reader.use_columns(reading.columns);
    ScanEvidence evidence(reading, settings);
    ExportRow row;
    while (reader.next(row)) {
        evidence.note(reader, row, scan, whole_file);
        if (!whole_file && evidence.settled())
            break;
    }
    if (reader.failed())
        return read_error(**source);
    reading.currencies = evidence.take_currencies();
    if (const auto refused = refused_record(reader))
        scan.problem = refused;
    evidence.decide(reading, choice.date_order);
    decide_row_order(open, settings, evidence, reading);
    return scan;
}

Expected<ExportReading> read_export(const SourceOpener& open, const ConversionSettings& settings,
    const ColumnChoice& choice, bool whole_file)
{
    auto scan = scan_export(open, settings, choice, whole_file);
    if (!scan)
        return scan.error();
    return scan->reading;
}
} // namespace kavrel
