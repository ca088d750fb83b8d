/*
 * Converts an export to MT940 in a single pass, treating its records as running from newest to
 * oldest. Conversie starts a new statement whenever the period key changes, and writes the lines
 * known at that point, :20: to the statement number. Entries collect in PendingEntries, because
 * the opening balance follows from the oldest record of the statement. close_statement then writes
 * the opening balance, the entries, the fee entry and the closing balance. Failures of the
 * temporary file are remembered and reported once the input is used up.
 */
#include "mt940/conversion.h"

#include "csv/records.h"
#include "mt940/statement_lines.h"

#include <cerrno>
#include <cstdio>
#include <optional>

namespace kavrel {

namespace {

    // The entries of the open statement. Its :60F: line can only be written once the statement
    // is complete, so the entries wait here; past a few MiB they move to an anonymous temporary
    // file, which keeps memory small however many records a statement has.
    class PendingEntries {
    public:
        PendingEntries() = default;
        ~PendingEntries()
        {
            // Closing a file made by std::tmpfile also deletes it.
            if (spill_)
                std::fclose(spill_);
        }
        PendingEntries(const PendingEntries&) = delete;
        PendingEntries& operator=(const PendingEntries&) = delete;

        bool empty() const { return memory_.empty() && spilled_ == 0; }
        // Adds the record's two lines; type_code receives the code its :61: line chose.
        void add(const CsvRecord& record, const ConversionSettings& settings,
            std::string_view& type_code)
        {
            // Each line is finished from its own start, so entries already in the buffer are not
            // mended again.
            std::size_t start = memory_.size();
            append_record_line(memory_, record, settings, type_code);
            finish_line(memory_, start);
            start = memory_.size();
            append_info_line(memory_, record, settings);
            finish_line(memory_, start);
            if (memory_.size() >= spill_threshold)
                spill();
        }
        // Writes the entries in the order taken and empties the list.
        void write_to(BufferedWriter& out)
        {
            // The spilled entries are older in the list than those in memory, so the file goes
            // first. After an error its content cannot be relied on and is left out;
            // error_number() tells the caller.
            if (spilled_ > 0 && !error_number_) {
                std::rewind(spill_);
                std::string piece(1 << 20, '\0');
                std::size_t left = spilled_;
                while (left > 0) {
                    const std::size_t count
                        = std::fread(piece.data(), 1, std::min(left, piece.size()), spill_);
                    // Bytes are still due, so reading none means a failure or a file that is too
                    // short. Without the break the loop would not end.
                    if (count == 0) {
                        error_number_ = EIO;
                        break;
                    }
                    out.append(std::string_view(piece.data(), count));
                    left -= count;
                }
                // The next statement overwrites the file from its beginning; spilled_ says how
                // much of it counts. C also requires a repositioning between reading and writing
                // the same stream.
                std::rewind(spill_);
            }
            out.append(memory_);
            memory_.clear();
            spilled_ = 0;
        }
        int error_number() const { return error_number_; }

    private:
        static constexpr std::size_t spill_threshold = 8 << 20;
        void spill()
        {
            if (!spill_)
                spill_ = std::tmpfile();
            if (!spill_
                || std::fwrite(memory_.data(), 1, memory_.size(), spill_) != memory_.size()) {
                // Keeps the first error, and falls back to EIO because a failed write need not set
                // errno: 0 would read as no error.
                if (!error_number_)
                    error_number_ = errno ? errno : EIO;
                return; // keep the entries in memory rather than lose them
            }
            spilled_ += memory_.size();
            memory_.clear();
        }

        std::string memory_;
        std::FILE* spill_ = nullptr;
        std::size_t spilled_ = 0;
        int error_number_ = 0;
    };

} // namespace

Expected<ConversionResult> Conversie(ByteSource& input, ByteSink& output,
    const ConversionSettings& settings, const MessageTexts& texts)
{
    ConversionResult result;
    RecordReader reader(input);
    BufferedWriter out(output);
    std::string line_text;
    const auto write = [&](std::string_view line) {
        line_text.assign(line);
        finish_line(line_text, 0);
        out.append(line_text);
    };

    // Taken unparsed, so that the column names do not pass for a record.
    reader.next_raw(); // the header
    write(first_line);

    std::optional<std::string> statement_key;
    Cents closing_balance = 0;
    Cents opening_balance = 0;
    Cents fee_total = 0;
    std::string statement_date;
    std::string_view type_code;
    std::string last_date; // date of the last record read, whatever its currency
    PendingEntries pending_entries;
    CsvRecord record;

    // Needs the values of the statement being closed, so it must run before statement_key,
    // closing_balance and fee_total are set for the next one. Writing the entries also empties the
    // list, which the choice of statement_date relies on.
    const auto close_statement = [&] {
        write(opening_balance_line(opening_balance, last_date, settings));
        pending_entries.write_to(out);
        write(fee_record_line(statement_date, fee_total, type_code));
        write(fee_info_line(*statement_key, statement_date, settings, texts));
        write(closing_balance_line(closing_balance, statement_date, settings));
    };

    for (;;) {
        const LineRead read = Paypal_line(reader, settings, record);
        if (read == LineRead::end)
            break;
        if (read == LineRead::empty)
            continue;
        // Set before the currency is checked, so records that are skipped also move the date used
        // on the :60F: line.
        last_date = record.date;
        if (record.currency != settings.currency_code)
            continue;
        result.records_found = true;
        ++result.records_taken;

        std::string key = period_key(record.date, settings.statement_period);
        if (!statement_key || key != *statement_key) {
            if (statement_key)
                close_statement();
            // The first record of a statement is its newest, so the balance after it is the
            // closing balance.
            closing_balance = amount_value(record.balance).cents;
            statement_key = std::move(key);
            write(statement_reference_line(record.date));
            write(account_line(settings));
            write(statement_number_line);
            fee_total = 0;
            ++result.statements;
        }
        // The list is empty only at the first record of a statement, so this keeps the newest
        // date.
        if (pending_entries.empty())
            statement_date = record.date;
        const Cents gross = amount_value(record.gross).cents;
        const Cents fee = amount_value(record.fee).cents;
        fee_total += fee;
        pending_entries.add(record, settings, type_code);
        // The balance before this record; each older record replaces it, and the last one stands.
        // A balance of 100,00 with gross 10,00 and fee -0,35 gives 10000 - 1000 + 35 = 9035 cents,
        // or 90,35.
        opening_balance = amount_value(record.balance).cents - gross - fee;
    }
    // Without a record in the chosen currency there is no statement to close, and the output holds
    // only its first line.
    if (result.records_found) {
        close_statement();
        write(last_line);
    }
    out.flush();
    // Checked after flushing, so output written before the failure stays in the sink. A read error
    // is reported ahead of one from the temporary file.
    if (reader.failed())
        return IoError { IoError::Kind::read, {}, error_text(EIO) };
    if (pending_entries.error_number() != 0)
        return IoError { IoError::Kind::write, {}, error_text(pending_entries.error_number()) };
    return result;
}

} // namespace kavrel
