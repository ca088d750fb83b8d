/*
 * Checks how the first two lines of a CSV file are split, and how the first data row is tested
 * against the chosen columns before a conversion. The splitting is tried on text in memory, then
 * on files in a temporary folder, where opening can fail too. The test of the first row is reached
 * through a whole conversion: a generated export goes in, and the outcome tells the misfits and
 * whether the row passed.
 */
#include "convert/export_conversion.h"
#include "export_rows.h"
#include "paypal/layout_check.h"
#include "test_files.h"

#include <gtest/gtest.h>

using namespace kavrel;
using kavrel::testing::example_settings;
using kavrel::testing::export_file;
using kavrel::testing::export_row;
using kavrel::testing::payment;

TEST(layout_check, header_is_split_at_every_comma_and_data_into_fields)
{
    // The blanks after the commas stay in the titles, while the data fields lose their quotes. The
    // third line must not show up in either row.
    StringSource source("Date, Time, Name\r\n\"31-01-2015\",\"Jan\",\"EUR\"\r\nignored\r\n");
    const LayoutRows rows = layout_rows(source);
    EXPECT_EQ(rows.header, (std::vector<std::string> { "Date", " Time", " Name" }));
    EXPECT_EQ(rows.data, (std::vector<std::string> { "31-01-2015", "Jan", "EUR" }));

    // A quoted title gets no special treatment: the comma inside "Name, full" splits it and the
    // quotes stay, so two titles become three header entries against two data fields.
    StringSource quoted("\"Date\",\"Name, full\"\n\"1\",\"2\"");
    const LayoutRows quoted_rows = layout_rows(quoted);
    EXPECT_EQ(quoted_rows.header, (std::vector<std::string> { "\"Date\"", "\"Name", " full\"" }));
    EXPECT_EQ(quoted_rows.data, (std::vector<std::string> { "1", "2" }));
}

TEST(layout_check, short_files_and_missing_files)
{
    // A single line leaves the data row empty; an empty source leaves the header empty as well.
    StringSource one_line("Date,Name");
    EXPECT_TRUE(layout_rows(one_line).data.empty());
    StringSource empty("");
    EXPECT_TRUE(layout_rows(empty).header.empty());

    const kavrel::testing::TempDir folder;
    const auto missing = layout_check(folder.file("missing.csv"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, IoError::Kind::open_input);
    EXPECT_FALSE(layout_check(folder.path().string())); // a folder is no CSV file
    EXPECT_FALSE(layout_check(""));

    std::string wide;
    // Builds 1,2,…,60. The comma goes before each number but the first, so no empty 61st field
    // arises; the same line serves as header and data.
    for (int k = 1; k <= 60; ++k)
        wide += (k > 1 ? "," : "") + std::to_string(k);
    const auto rows = layout_check(folder.write("wide.csv", wide + "\r\n" + wide));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->header.size(), 60u);
    EXPECT_EQ(rows->data.back(), "60");
}

TEST(pre_test, reports_misfits_in_order_and_only_the_fee_warns)
{
    const ConversionSettings defaults = example_settings();
    const std::string good
        = payment("31-01-2015", "Alice", "EUR", "1.234,56", "-0,35", "1", "10,00");
    struct Case {
        const char* what;
        std::string record;
        std::vector<Misfit> misfits;
        bool passed;
    };
    // The misfits are compared as a vector, so their order counts: date, currency, gross, fee,
    // balance. A fee of "n/a" is reported and the row still passes, while a misfit in one of the
    // other columns fails it.
    const Case cases[] = {
        { "fits", good, {}, true },
        { "USD passes while EUR is chosen",
            payment("31-01-2015", "A", "USD", "1,00", "0,00", "1", "1,00"), {}, true },
        { "time of day as date", payment("12:00:00", "A", "EUR", "1,00", "0,00", "1", "1,00"),
            { Misfit::date }, false },
        { "one-digit day", payment("1-02-2015", "A", "EUR", "1,00", "0,00", "1", "1,00"), {},
            true },
        { "impossible date", payment("31-02-2015", "A", "EUR", "1,00", "0,00", "1", "1,00"),
            { Misfit::date }, false },
        { "date 31.01.2015", payment("31.01.2015", "A", "EUR", "1,00", "0,00", "1", "1,00"), {},
            true },
        { "lower-case currency", payment("31-01-2015", "A", "eur", "1,00", "0,00", "1", "1,00"),
            { Misfit::currency }, false },
        { "currency and blank", payment("31-01-2015", "A", "EUR ", "1,00", "0,00", "1", "1,00"),
            { Misfit::currency }, false },
        { "names as gross", payment("31-01-2015", "A", "EUR", "Alice", "0,00", "1", "1,00"),
            { Misfit::gross }, false },
        { "fee not a number", payment("31-01-2015", "A", "EUR", "1,00", "n/a", "1", "1,00"),
            { Misfit::fee }, true },
        { "trailing minus balance",
            payment("31-01-2015", "A", "EUR", "1,00", "0,00", "1", "12,50-"), { Misfit::balance },
            false },
        { "columns beyond the record", "\"31-01-2015\",\"x\"",
            { Misfit::currency, Misfit::gross, Misfit::fee, Misfit::balance }, false },
        { "empty first data line", "",
            { Misfit::date, Misfit::currency, Misfit::gross, Misfit::fee, Misfit::balance },
            false },
    };
    // The first data row is tested with the settings' columns, before anything is converted.
    const auto first_row_test = [&](const std::string& csv) {
        StringSink output;
        return convert_export(text_opener(csv), output, defaults, kavrel::testing::english(),
            ColumnChoice { .recognise = false, .given = {} });
    };
    for (const auto& c : cases) {
        const ConversionOutcome outcome = first_row_test(export_file({ c.record }));
        EXPECT_EQ(outcome.misfits, c.misfits) << c.what;
        EXPECT_EQ(outcome.pre_test_passed, c.passed) << c.what;
    }
    // A header without a record has no first row that could pass.
    EXPECT_FALSE(first_row_test(kavrel::testing::export_header).pre_test_passed);

    // The chosen code reaches the balance lines: only three capitals pass.
    for (const char* code : { "EU:R", "eur", "EURO", "" }) {
        // The record itself fits, so the misfit can only stem from the code in the settings. A
        // malformed code also keeps the output from being written.
        ConversionSettings settings = defaults;
        settings.currency_code = code;
        StringSink output;
        const ConversionOutcome outcome = convert_export(text_opener(export_file({ good })), output,
            settings, kavrel::testing::english(), ColumnChoice {});
        EXPECT_EQ(outcome.misfits, std::vector<Misfit> { Misfit::currency }) << code;
        EXPECT_FALSE(outcome.written) << code;
    }
}

TEST(pre_test, missing_input_is_an_open_error)
{
    const kavrel::testing::TempDir folder;
    // An input that cannot be opened is told through the outcome's error while the pre-test flag
    // stays false, so a caller must look at the error before reading the flag as a misfit.
    const ConversionOutcome outcome
        = convert_export_file(folder.file("nothing.csv"), folder.file("nothing.txt"),
            example_settings(), kavrel::testing::english(), ColumnChoice {});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, IoError::Kind::open_input);
    EXPECT_FALSE(outcome.pre_test_passed);
}
