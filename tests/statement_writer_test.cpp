#include "convert/statement_writer.h"
#include "export_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrel;

namespace {

std::string text_of(Cents cents) { return std::to_string(static_cast<long long>(cents)); }

// Words each part of a statement with the facts it is given, so that a test sees what reached
// the sink and where.
class FactSink final : public StatementSink {
public:
    const EntryWriter* entries() const override { return nullptr; }
    void file_head(std::string& out, const FileFacts&) override { out += "file\n"; }
    void statement_head(std::string& out, const StatementFacts& s) override
    {
        out += "head " + std::string(s.opening_date) + ".." + std::string(s.newest_date) + " key "
            + std::string(s.period_key) + " " + text_of(s.opening) + "->" + text_of(s.closing)
            + "\n";
    }
    void fee_entry(std::string& out, const StatementFacts& s) override
    {
        out += "fee " + text_of(s.fee_total) + " " + std::string(s.fee_type_code) + "\n";
    }
    void statement_tail(std::string& out, const StatementFacts& s) override
    {
        out += "tail " + std::string(s.newest_date) + " " + text_of(s.closing) + "\n";
    }
    void file_tail(std::string& out, const FileFacts& f) override
    {
        out += "end " + f.oldest_opening_date + ".." + f.newest_date + " " + text_of(f.closing)
            + " in " + std::to_string(f.statements) + "\n";
    }
};

struct Entry {
    CalendarDate date;
    Cents net = 0;
    Cents after = 0;
    std::string lines;
};

// Oldest first: a debit (whose code the first statement's fee takes), a credit with a fee, and a
// statement of its own in April.
const std::vector<Entry> oldest_first {
    { { 2024, 3, 1 }, -3000, 7000, "e1\n" },
    { { 2024, 3, 20 }, 10000, 17000, "e2\n" },
    { { 2024, 4, 2 }, 500, 17500, "e3\n" },
};

// What a writer makes of entries in the order given, with the file's edge as its first or last
// opening; with reversed, what the pieces give written last first.
std::string written(const std::vector<Entry>& entries, bool newest_first, bool reversed,
    std::int32_t period, const std::string& edge = "29-02-2024")
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.statement_period = period;
    settings.sepa_code_debit = "DEB";
    settings.sepa_code_credit = "CRE";
    FactSink sink;
    StringSink output;
    ReversedOutput pieces;
    {
        BufferedWriter out(output);
        StatementWriter writer(out, settings, sink, newest_first, newest_first ? "" : edge,
            reversed ? &pieces : nullptr);
        for (const Entry& entry : entries) {
            BookedRow row;
            row.date = entry.date;
            row.gross = entry.net;
            row.fee = entry.net > 0 ? -100 : 0;
            row.gross -= row.fee;
            row.debit = entry.net < 0;
            writer.add(row, entry.lines, entry.after);
        }
        writer.finish(edge);
        std::string tail;
        sink.file_tail(tail, writer.file_facts());
        if (!reversed)
            out.append(tail);
        out.flush();
        EXPECT_EQ(writer.error_number(), 0);
    }
    if (reversed)
        pieces.write_to(output);
    return output.text;
}

} // namespace

TEST(statement_writer, each_direction_puts_the_fee_entry_at_its_own_end)
{
    EXPECT_EQ(written(oldest_first, false, false, statement_period_monthly),
        "head 29-02-2024..20-03-2024 key 03 10000->17000\nfee -100 DEB\ne1\ne2\ntail 20-03-2024 "
        "17000\n"
        "head 20-03-2024..02-04-2024 key 04 17000->17500\nfee -100 CRE\ne3\ntail 02-04-2024 17500\n"
        "end 29-02-2024..02-04-2024 17500 in 2\n");
    const std::vector<Entry> newest_first(oldest_first.rbegin(), oldest_first.rend());
    EXPECT_EQ(written(newest_first, true, false, statement_period_monthly),
        "head 20-03-2024..02-04-2024 key 04 17000->17500\ne3\nfee -100 CRE\ntail 02-04-2024 17500\n"
        "head 29-02-2024..20-03-2024 key 03 10000->17000\ne2\ne1\nfee -100 DEB\ntail 20-03-2024 "
        "17000\n"
        "end 29-02-2024..02-04-2024 17500 in 2\n");
    // Daily, each date is a statement keyed by its day.
    const std::string daily = written(oldest_first, false, false, statement_period_daily);
    EXPECT_EQ(daily.substr(0, daily.find("tail")),
        "head 29-02-2024..01-03-2024 key 01 10000->7000\nfee 0 DEB\ne1\n");
}

// The reversed pieces, written last first, are the file the other direction writes.
TEST(statement_writer, reversed_pieces_give_the_other_direction)
{
    const std::vector<Entry> newest_first(oldest_first.rbegin(), oldest_first.rend());
    for (const std::int32_t period : { statement_period_monthly, statement_period_daily }) {
        SCOPED_TRACE(period);
        const std::string ascending = written(oldest_first, false, false, period);
        const std::string descending = written(newest_first, true, false, period);
        const auto without_end
            = [](const std::string& text) { return text.substr(0, text.rfind("end ")); };
        EXPECT_EQ(written(newest_first, true, true, period), without_end(ascending));
        EXPECT_EQ(written(oldest_first, false, true, period), without_end(descending));
    }
}

TEST(statement_writer, an_opening_is_never_dated_after_the_oldest_row_it_opens)
{
    // The first row listed is not the statement's oldest, and the edge lies after it.
    const std::vector<Entry> entries {
        { { 2024, 3, 9 }, 100, 100, "e1\n" },
        { { 2024, 3, 4 }, 100, 200, "e2\n" },
    };
    const std::string text = written(entries, false, false, statement_period_monthly, "06-03-2024");
    EXPECT_EQ(text.substr(0, text.find('\n')), "head 04-03-2024..04-03-2024 key 03 0->200");
}
