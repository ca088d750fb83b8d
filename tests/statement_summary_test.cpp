/*
 * Tests that the statement summaries of a preview agree with the MT940 text the conversion writes
 * for the same export and settings. An export goes through convert_export and preview_currency,
 * and expect_summary_of then walks the written lines and compares them with the summaries. The
 * other tests check figures worked out by hand, a broken balance chain, the summary sink fed byte
 * by byte, and progress and cancelling through ConversionControl. Sources are passed as openers,
 * not as open streams, because convert_export opens its source twice. Summaries stand in the order
 * of the written statements, so date_order decides at which index a month is found.
 */
#include "convert/statement_summary.h"
#include "export_rows.h"
#include "mt940/statement_lines.h"
#include "test_files.h"

#include <gtest/gtest.h>

using namespace kavrel;
using kavrel::testing::example_settings;

namespace {

// The worked example with an April row in front whose name is long enough for several :86: lines
// in the standard dialect and starts as an entry line would.
std::string example_with_long_name()
{
    std::string csv = kavrel::testing::data_file("worked_example.csv");
    const std::size_t header_end = csv.find('\n') + 1;
    // The first data row with its line end, so that the changed copy goes back in as a complete
    // row.
    std::string row = csv.substr(header_end, csv.find('\n', header_end) + 1 - header_end);
    row.replace(row.find("31-03-2023"), 10, "02-04-2023");
    row.replace(row.find("\"Alice\""), 7,
        "\":61:230401C000000000001,00 " + std::string(150, 'x') + " Alice\"");
    row.replace(row.find("\"90,00\""), 7, "\"80,00\"");
    return csv.insert(header_end, row);
}

// Cuts the text at \r\n and leaves the line ends out: "ab\r\ncd\r\n" gives "ab" and "cd". The last
// line must be closed by \r\n too, since the next start is counted from the end found.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Rebuilds a balance line in the field order of MT940: tag, debit or credit mark, date, currency,
// amount. The date comes in as YYMMDD, such as 230228.
std::string balance_text(
    std::string_view tag, std::string_view date, Cents amount, const std::string& currency)
{
    return std::string(tag) + dc_mark(amount) + std::string(date) + currency
        + Leadingzeros_real_string(amount);
}

// Checks the summaries against the file line by line: the balance lines rebuilt from them, the
// entries counted, and the fee entry found by its own text rather than by its place.
void expect_summary_of(const std::string& mt940, const std::vector<StatementSummary>& statements,
    const ConversionSettings& settings, const MessageTexts& texts)
{
    const std::string fee_text
        = settings.statement_period == 0 ? texts.msg_fee_month : texts.msg_fee_day;
    std::size_t statement = 0;
    std::uint64_t entries = 0;
    std::string previous;
    for (const std::string& line : lines_of(mt940)) {
        // A closing line needs a summary of its own, so its index must be below the size. Other
        // lines may also come after the last closing, where statement equals the size; the index
        // below is then held at the last summary. A failed ASSERT leaves this helper but not the
        // calling test.
        ASSERT_LT(statement, statements.size() + (line.starts_with(":62F:") ? 0 : 1)) << line;
        const StatementSummary& summary = statements[std::min(statement, statements.size() - 1)];
        if (line.starts_with(":60F:")) {
            EXPECT_EQ(line,
                balance_text(
                    ":60F:", summary.opening_date, summary.opening, settings.currency_code));
        }
        if (line.starts_with(":61:"))
            ++entries;
        // An entry line does not show yet whether it is the fee. The fee text stands in the :86:
        // line after it, so the entry is counted first and taken back here, because
        // summary.entries leaves the fee out.
        if (line.starts_with(":86:") && line.find(fee_text) != std::string::npos) {
            --entries;
            // The line before the fee text is the fee's own :61: line, which must carry the mark
            // and amount of summary.fees.
            EXPECT_NE(previous.find(std::string(1, dc_mark(summary.fees))
                          + Leadingzeros_real_string(summary.fees)),
                std::string::npos)
                << previous;
        }
        if (line.starts_with(":62F:")) {
            EXPECT_EQ(line,
                balance_text(
                    ":62F:", summary.closing_date, summary.closing, settings.currency_code));
            // The closing line ends a statement: its count is compared, then starts again from 0
            // for the next summary.
            EXPECT_EQ(entries, summary.entries) << line;
            entries = 0;
            ++statement;
        }
        previous = line;
    }
    // Catches summaries left over when the file has fewer closing lines.
    EXPECT_EQ(statement, statements.size());
}

} // namespace

// Two exports in two dialects, two formats, two periods and two orders make 32 variants, and the
// trace names the settings of the one that fails.
TEST(statement_summary, shows_what_convert_writes_in_every_variant)
{
    const MessageTexts texts = kavrel::testing::english();
    for (const std::string& csv :
        { kavrel::testing::data_file("worked_example.csv"), example_with_long_name() })
        for (const std::int32_t dialect : { dialect_designed, dialect_standard })
            for (const std::int32_t format : { format_structured, format_unstructured })
                for (const std::int32_t period : { 0, 1 })
                    for (const std::int32_t order : { 0, 1 }) {
                        SCOPED_TRACE(::testing::Message()
                            << "dialect " << dialect << " format " << format << " period " << period
                            << " order " << order);
                        ConversionSettings settings = example_settings();
                        settings.mt940_dialect = dialect;
                        settings.mt940_format = format;
                        settings.statement_period = period;
                        settings.date_order = order;
                        StringSink written;
                        const ConversionOutcome converted
                            = convert_export(text_opener(csv), written, settings, texts, {});
                        ASSERT_TRUE(converted.written);
                        // A new opener over the same text, so the preview reads the export from
                        // its start, independently of the conversion above.
                        const CurrencyPreview preview
                            = preview_currency(text_opener(csv), settings, texts, {});
                        ASSERT_TRUE(preview.outcome.written);
                        EXPECT_EQ(preview.statements.size(), converted.result.statements);
                        expect_summary_of(written.text, preview.statements, settings, texts);
                    }
}

TEST(statement_summary, worked_example_by_hand)
{
    ConversionSettings settings = example_settings();
    // With 1 the newest statement comes first, so March is at index 0 and February at 1.
    settings.date_order = 1;
    const CurrencyPreview preview
        = preview_currency(text_opener(kavrel::testing::data_file("worked_example.csv")), settings,
            kavrel::testing::english(), {});
    ASSERT_EQ(preview.statements.size(), 2u);
    ASSERT_TRUE(preview.newest_first);
    const StatementSummary& march = preview.statements[0];
    EXPECT_EQ(march.opening_date, "230228");
    EXPECT_EQ(march.closing_date, "230331");
    EXPECT_EQ(march.entries, 2u);
    EXPECT_TRUE(march.fees == -250);
    // From 2,50 to 90,00 is a rise of 87,50. With fees of -2,50, the two entries must add up to
    // 90,00.
    EXPECT_TRUE(march.opening == 250 && march.closing == 9000);
    EXPECT_TRUE(march.follows);
    // The totals run in time, not in list order: the first opening is February's 0, though
    // February is last in the list. March has 2 of the 3 entries and all of the fees.
    const SummaryTotals totals = summary_totals(preview.statements, preview.newest_first);
    EXPECT_EQ(totals.statements, 2u);
    EXPECT_EQ(totals.entries, 3u);
    EXPECT_TRUE(totals.fees == -250);
    EXPECT_TRUE(totals.first_opening == 0);
    EXPECT_TRUE(totals.last_closing == 9000);
}

TEST(statement_summary, a_broken_balance_chain_marks_the_statement_it_breaks)
{
    // Alice's balance 95,00 where 90,00 follows: March opens at 7,50, not at February's 2,50.
    std::string csv = kavrel::testing::data_file("worked_example.csv");
    csv.replace(csv.find("\"90,00\""), 7, "\"95,00\"");
    for (const std::int32_t order : { 0, 1 }) {
        ConversionSettings settings = example_settings();
        settings.date_order = order;
        const CurrencyPreview preview
            = preview_currency(text_opener(csv), settings, kavrel::testing::english(), {});
        ASSERT_EQ(preview.statements.size(), 2u);
        // Order 0 lists the oldest first, which swaps the two indexes.
        const StatementSummary& march = preview.statements[order == 0 ? 1 : 0];
        const StatementSummary& february = preview.statements[order == 0 ? 0 : 1];
        EXPECT_EQ(march.closing_date, "230331");
        // March's movements still add up to 87,50, so a closing of 95,00 gives an opening of 95,00
        // - 87,50 = 7,50. February has no earlier statement to disagree with and keeps its mark.
        EXPECT_FALSE(march.follows);
        EXPECT_TRUE(february.follows);
        EXPECT_EQ(preview.outcome.balance.count, 1u);
    }
}

TEST(statement_summary, lines_split_across_writes_read_the_same)
{
    StringSink written;
    const ConversionSettings settings = example_settings();
    ASSERT_TRUE(convert_export(
        text_opener(example_with_long_name()), written, settings, kavrel::testing::english(), {})
                    .written);
    StatementSummarySink whole(true);
    whole.write(written.text);
    StatementSummarySink bytewise(true);
    // Single bytes split the tags and the \r\n pairs between writes, so the sink has to carry an
    // unfinished line over. The view points at the loop variable and ends with the iteration, so
    // the sink may not hold on to it.
    for (const char c : written.text)
        bytewise.write(std::string_view(&c, 1));
    const std::vector<StatementSummary> expected = whole.take();
    const std::vector<StatementSummary> found = bytewise.take();
    // April, March and February. The fixed number keeps two empty results from passing as equal,
    // and the ASSERTs guard the indexing below.
    ASSERT_EQ(found.size(), 3u);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].closing_date, expected[i].closing_date);
        EXPECT_EQ(found[i].entries, expected[i].entries);
        EXPECT_TRUE(found[i].opening == expected[i].opening && found[i].fees == expected[i].fees);
    }
    EXPECT_FALSE(bytewise.unreadable());
}

TEST(statement_summary, control_counts_the_bytes_and_a_cancel_writes_nothing)
{
    const kavrel::testing::TempDir folder;
    const std::string csv = kavrel::testing::data_file("worked_example.csv");
    const std::string path = folder.write("history.csv", csv);
    const ConversionSettings settings = example_settings();
    {
        ConversionControl control;
        const CurrencyPreview preview = preview_currency(
            file_opener(path), settings, kavrel::testing::english(), {}, &control);
        EXPECT_TRUE(preview.outcome.written);
        EXPECT_FALSE(preview.outcome.cancelled);
        // The file is written in binary, so its size on disk is csv.size() on each platform.
        EXPECT_EQ(control.bytes_total.load(), csv.size());
        EXPECT_EQ(control.bytes_read.load(), csv.size());
    }
    {
        ConversionControl control;
        // Set before the call, so the conversion stops without output. A cancel is reported by its
        // own flag and not as an error.
        control.cancel = true;
        StringSink written;
        const ConversionOutcome outcome = convert_export(file_opener(path), written, settings,
            kavrel::testing::english(), {}, default_part_bytes, &control);
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_FALSE(outcome.written);
        EXPECT_FALSE(outcome.error.has_value());
        EXPECT_EQ(written.text, "");
    }
    {
        // Cancelled once the rows are being booked, in parts of a few bytes.
        ConversionControl control;
        int opened = 0;
        const SourceOpener open = file_opener(path);
        // Sets the cancel at the second opening, after the first has gone through. The lambda
        // refers to opened, control and open, which all outlive the call.
        const SourceOpener cancelling = [&]() {
            if (++opened == 2)
                control.cancel = true;
            return open();
        };
        StringSink written;
        const ConversionOutcome outcome = convert_export(
            cancelling, written, settings, kavrel::testing::english(), {}, 64, &control);
        EXPECT_EQ(opened, 2);
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_FALSE(outcome.written);
        // Parts of 64 bytes let the cancel take effect before the whole file has been read.
        EXPECT_LT(control.bytes_read.load(), csv.size());
    }
}
