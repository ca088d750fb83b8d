#include "convert/booker.h"
#include "export_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrel;

namespace {

std::string text_of(Cents cents) { return std::to_string(static_cast<long long>(cents)); }

// Writes only the entries and each statement's balances, so that the order the booker chose
// shows.
class EntrySink final : public StatementSink {
public:
    const EntryWriter* entries() const override { return nullptr; }
    void file_head(std::string&, const FileFacts&) override { }
    void statement_head(std::string& out, const StatementFacts& s) override
    {
        out += text_of(s.opening) + "->" + text_of(s.closing) + ":";
    }
    void fee_entry(std::string&, const StatementFacts&) override { }
    void statement_tail(std::string&, const StatementFacts&) override { }
    void file_tail(std::string&, const FileFacts&) override { }
};

struct Listed {
    std::int32_t day = 0;
    std::int32_t moment = RowMoment::unknown;
    Cents net = 0;
    std::optional<Cents> balance;
    std::string name;
};

struct Booked {
    std::string text; // the statement's balances, then its entries in the order written
    BalanceFindings findings;
};

// Books rows listed oldest first, or their reverse when newest_first, into one monthly
// statement; offsets count the rows as listed oldest first from 1.
Booked book(const std::vector<Listed>& listed, bool newest_first, bool times = true)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    StringSink output;
    EntrySink sink;
    Booked booked;
    {
        BufferedWriter out(output);
        StatementWriter writer(out, settings, sink, newest_first, "", nullptr);
        Booker booker(writer, newest_first, true, times, 0);
        for (std::size_t k = 0; k < listed.size(); ++k) {
            const std::size_t i = newest_first ? listed.size() - 1 - k : k;
            BookedRow row;
            row.offset = i + 1;
            row.date = { 2024, 3, listed[i].day };
            row.moment = listed[i].moment;
            row.gross = listed[i].net;
            row.balance = listed[i].balance;
            row.text_start = booker.text().size();
            booker.text() += listed[i].name + " ";
            row.text_length = booker.text().size() - row.text_start;
            booker.add(std::move(row));
        }
        booker.finish();
        writer.finish("01-03-2024");
        booked.findings = booker.findings();
    }
    booked.text = output.text;
    return booked;
}

// A card deposit and the payment it funds, both in one second and listed the wrong way round,
// between rows whose balances are known.
const std::vector<Listed> one_second_against_its_chain {
    { 3, 3600, 3710, 3710, "refund" },
    { 13, 55800, 2500, 3710, "deposit" },
    { 13, 55800, -2500, 1210, "payment" },
    { 14, 3600, 100, 3810, "sale" },
};

} // namespace

TEST(booker, rows_of_one_moment_are_booked_in_the_order_their_balances_chain)
{
    EXPECT_EQ(
        book(one_second_against_its_chain, false).text, "0->3810:refund payment deposit sale ");
    // Newest first the same chain, written newest first.
    EXPECT_EQ(
        book(one_second_against_its_chain, true).text, "0->3810:sale deposit payment refund ");
    EXPECT_EQ(book(one_second_against_its_chain, false).findings.count, 0u);
}

TEST(booker, times_order_a_date_whose_listing_breaks_its_chain)
{
    const std::vector<Listed> listed {
        { 5, 36000, 100, 200, "ten" },
        { 5, 32400, 100, 100, "nine" },
    };
    EXPECT_EQ(book(listed, false).text, "0->200:nine ten ");
    EXPECT_EQ(book(listed, true).text, "0->200:ten nine ");
}

TEST(booker, a_balance_that_does_not_follow_is_found_at_its_line)
{
    const std::vector<Listed> listed {
        { 1, RowMoment::unknown, 100, 100, "a" },
        { 2, RowMoment::unknown, 100, 250, "b" }, // 50 out of nowhere
        { 3, RowMoment::unknown, 100, 350, "c" },
    };
    for (const bool newest_first : { false, true }) {
        SCOPED_TRACE(newest_first);
        const Booked booked = book(listed, newest_first, false);
        EXPECT_EQ(booked.findings.count, 1u);
        // The newer row of the two that do not follow, in either direction.
        EXPECT_EQ(booked.findings.first_lines, std::vector<std::uint64_t> { 2 });
        EXPECT_EQ(booked.text.substr(0, booked.text.find(':')), "50->350");
    }
}

TEST(booker, rows_without_a_balance_take_it_from_the_nearest_row_that_has_one)
{
    const std::vector<Listed> listed {
        { 1, RowMoment::unknown, 100, std::nullopt, "a" },
        { 2, RowMoment::unknown, 100, std::nullopt, "b" },
        { 3, RowMoment::unknown, 100, 1300, "c" },
    };
    for (const bool newest_first : { false, true }) {
        SCOPED_TRACE(newest_first);
        const Booked booked = book(listed, newest_first, false);
        EXPECT_EQ(booked.text.substr(0, booked.text.find(':')), "1000->1300");
        EXPECT_EQ(booked.findings.count, 0u);
    }
}
