/*
 * Checks what a scan of small CSV texts reports: row order, first dates, booked total and mixed
 * decimal marks, and whether a text ends inside its last row. Most tests join the title line with
 * generated rows and pass the text through one helper, which scans it from memory with EUR as the
 * booked currency. Expected offsets are computed from the lengths of the same strings, so they
 * follow changes to the rows.
 */
#include "convert/export_scan.h"
#include "export_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrel;

namespace {

const std::string titles = "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net\r\n";

std::string row(const std::string& date, const std::string& time, const std::string& gross,
    const std::string& currency = "EUR")
{
    // The gross goes in twice, as Gross and as Net, and unquoted, so an amount with a comma must
    // bring its own quotes.
    return date + "," + time + ",CET,Ann,Website Payment,Completed," + currency + "," + gross
        + ",0.00," + gross + "\r\n";
}

ExportScan scanned(const std::string& csv, bool whole_file = false)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.currency_code = "EUR";
    auto scan = scan_export(text_opener(csv), settings, ColumnChoice {}, whole_file);
    EXPECT_TRUE(scan.has_value());
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed scan is recorded
    // above and an empty result keeps the test running.
    return scan ? *scan : ExportScan {};
}

} // namespace

TEST(export_scan, the_row_order_comes_from_dates_then_times_then_the_family)
{
    struct Case {
        const char* what;
        std::string rows;
        RowOrder order;
        bool assumed;
    };
    // In the fourth case the times of all rows go 08, 10, 09; only the EUR rows, 10 then 09, show
    // newest first.
    const std::vector<Case> cases {
        { "dates oldest first",
            row("13/03/2024", "10:00:00", "1.00") + row("14/03/2024", "09:00:00", "2.00"),
            RowOrder::oldest_first, false },
        { "dates newest first",
            row("14/03/2024", "09:00:00", "1.00") + row("13/03/2024", "10:00:00", "2.00"),
            RowOrder::newest_first, false },
        { "one date, times newest first",
            row("13/03/2024", "10:00:00", "1.00") + row("13/03/2024", "09:00:00", "2.00"),
            RowOrder::newest_first, false },
        { "one date, the booked rows' times before another currency's",
            row("13/03/2024", "08:00:00", "1.00", "USD") + row("13/03/2024", "10:00:00", "1.00")
                + row("13/03/2024", "09:00:00", "2.00"),
            RowOrder::newest_first, false },
        { "one date, one time: the family's usual order",
            row("13/03/2024", "10:00:00", "1.00") + row("13/03/2024", "10:00:00", "2.00"),
            RowOrder::oldest_first, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportScan scan = scanned(titles + c.rows);
        EXPECT_TRUE(scan.reading.columns_recognised);
        EXPECT_EQ(scan.reading.row_order, c.order);
        EXPECT_EQ(scan.reading.row_order_assumed, c.assumed);
    }
}

TEST(export_scan, keeps_the_first_dates_and_without_balances_the_booked_total)
{
    // A date that does not read makes first_row_date and first_date differ.
    const std::string first = row("x", "10:00:00", "1.50");
    const std::string csv
        = titles + first + row("13/03/2024", "10:00:00", "2.25") + row("14/03/2024", "", "-0.75");
    const ExportScan scan = scanned(csv, true);
    EXPECT_EQ(scan.first_row_date, "x");
    EXPECT_EQ(scan.first_date, "13/03/2024");
    EXPECT_EQ(scan.first_date_offset, titles.size() + first.size());
    EXPECT_EQ(scan.reading.date_form.order, DateOrder::day_month_year);
    EXPECT_EQ(scan.reading.rows, 3u);
    // In cents: 150 + 225 - 75 = 300, so the rows with the unreadable date and the empty time
    // count too.
    EXPECT_EQ(scan.booked_total, 300);
    ASSERT_EQ(scan.reading.currencies.size(), 1u);
    EXPECT_EQ(scan.reading.currencies.front().rows, 3u);
    EXPECT_FALSE(scan.problem);
}

TEST(export_scan, amounts_of_both_decimal_marks_are_a_problem_named_by_their_title)
{
    const std::string first = row("13/03/2024", "10:00:00", "1.50");
    const ExportScan scan
        = scanned(titles + first + row("14/03/2024", "10:00:00", "\"2,25\""), true);
    ASSERT_TRUE(scan.problem);
    EXPECT_EQ(scan.problem->kind, InputProblem::Kind::mixed_decimal_marks);
    // The expected value is the byte offset where the second row starts, not a line number.
    EXPECT_EQ(scan.problem->line, titles.size() + first.size());
    EXPECT_EQ(scan.problem->title, "Gross");
    EXPECT_EQ(scan.problem->text, "2,25");
}

TEST(export_scan, a_file_that_breaks_off_inside_its_last_row_is_cut_off)
{
    const std::string whole = titles + row("13/03/2024", "10:00:00", "1.50");
    const std::string last = "14/03/2024,10:00:00,CET,\"Ann";
    // The offset passed is where the last row starts: after the whole text here, after the titles
    // below.
    EXPECT_TRUE(ends_cut_off(text_opener(whole + last), whole.size(), 10));
    EXPECT_FALSE(ends_cut_off(text_opener(whole), titles.size(), 10));
}
