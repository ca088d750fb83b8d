/*
 * Each test feeds CSV text from memory to convert_export and checks the MT940 text collected in a
 * StringSink. Most go through the helper convert, which sets the newest-first order and expects a
 * written result, then pick lines out by their tag with tagged, which relies on lines_of to split
 * the text. Cases where nothing may be written call convert_export directly, because the helper
 * would fail them.
 */
#include "convert/export_conversion.h"
#include "export_rows.h"
#include "language_numbers.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kavrel;
using kavrel::testing::example_settings;
using kavrel::testing::export_file;
using kavrel::testing::payment;

namespace {

// The MT940 text in the conversion's own order, newest statement first.
std::string convert(const std::string& csv, const ConversionSettings& settings,
    ConversionResult* result = nullptr, const MessageTexts& texts = kavrel::testing::english())
{
    // Works on a copy, so the caller's settings stay as they were. Whatever date_order the caller
    // chose is replaced, so the order itself can't be tested through this helper.
    ConversionSettings newest_first = settings;
    newest_first.date_order = 1;
    StringSink output;
    const ConversionOutcome outcome
        = convert_export(text_opener(csv), output, newest_first, texts, ColumnChoice {});
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and so don't compile in
    // a function that returns a string.
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.written);
    if (result)
        *result = outcome.result;
    return output.text;
}

// Counts on CR LF after every line and returns the lines without it. "ab\r\nc\r\n" is cut at 2,
// the next line starts at 4, and the result is "ab" and "c". An empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The lines that start with prefix.
std::vector<std::string> tagged(const std::string& text, std::string_view prefix)
{
    std::vector<std::string> found;
    // Searching backwards from position 0 can match at the very start alone, so a tag that turns
    // up inside a line's text isn't counted.
    for (auto& line : lines_of(text))
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

} // namespace

TEST(conversion, worked_example_byte_for_byte)
{
    ConversionResult result;
    const std::string output
        = convert(kavrel::testing::data_file("worked_example.csv"), example_settings(), &result);
    EXPECT_EQ(output, kavrel::testing::data_file("worked_example_descending.txt"));
    EXPECT_TRUE(result.records_found);
    EXPECT_EQ(result.records_taken, 3u);
    EXPECT_EQ(result.statements, 2u);
}

TEST(conversion, lf_line_ends_convert_like_cr_lf)
{
    std::string csv = kavrel::testing::data_file("worked_example.csv");
    std::string lf;
    // Drops a CR only when an LF follows. The expected text is the same as for the CR LF input, so
    // the line ends of the output don't depend on those of the input.
    for (std::size_t i = 0; i < csv.size(); ++i)
        if (!(csv[i] == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n'))
            lf += csv[i];
    EXPECT_EQ(convert(lf, example_settings()),
        kavrel::testing::data_file("worked_example_descending.txt"));
}

TEST(conversion, no_record_of_the_currency_writes_nothing)
{
    // The one row is in USD while the settings ask for another currency. The row is enough for the
    // pre-test to pass, so the empty output here comes from records_found being false, unlike in
    // the second loop below.
    const std::string csv
        = export_file({ payment("31-03-2023", "A", "USD", "1,00", "0,00", "1", "1,00") });
    for (const std::int32_t dialect : { dialect_designed, dialect_standard }) {
        ConversionSettings settings = example_settings();
        settings.mt940_dialect = dialect;
        StringSink output;
        const ConversionOutcome outcome = convert_export(
            text_opener(csv), output, settings, kavrel::testing::english(), ColumnChoice {});
        EXPECT_TRUE(outcome.pre_test_passed) << dialect;
        EXPECT_FALSE(outcome.result.records_found) << dialect;
        EXPECT_FALSE(outcome.written) << dialect;
        EXPECT_EQ(output.text, "") << dialect;
    }
    // Without a data row the first-row test fails and nothing is written.
    for (const std::string& no_rows : { kavrel::testing::export_header, std::string() }) {
        StringSink output;
        const ConversionOutcome outcome = convert_export(text_opener(no_rows), output,
            example_settings(), kavrel::testing::english(), ColumnChoice {});
        EXPECT_FALSE(outcome.pre_test_passed);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(output.text, "");
    }
}

TEST(conversion, single_record_gives_one_complete_statement)
{
    // The record becomes two entries, a credit of 20,00 and a debit of 0,90 for the fee. The
    // opening balance is worked back from the 19,10 in the row: 19,10 - 20,00 + 0,90 = 0,00.
    const std::string csv
        = export_file({ payment("05-01-2024", "Zoe", "EUR", "20,00", "-0,90", "77", "19,10") });
    EXPECT_EQ(convert(csv, example_settings()),
        ":940:\r\n:20:940A240105\r\n:25:0123456789\r\n:28C:00000/00\r\n"
        ":60F:C240105EUR000000000000,00\r\n"
        ":61:240105C000000000020,00NDDT092\r\n:86:INVOICE 77    Zoe\r\n"
        ":61:240105D000000000000,90NDDT092\r\n:86:Paypal fee month 01 Paypal\r\n"
        ":62F:C240105EUR000000000019,10\r\n-XXX\r\n");
}

TEST(conversion, statements_change_with_the_month_or_the_day_of_the_calendar)
{
    ConversionSettings monthly = example_settings();
    ConversionSettings daily = monthly;
    daily.statement_period = 1;
    const std::string usd = payment("20-03-2023", "U", "USD", "5,00", "0,00", "9", "5,00");
    struct Case {
        const char* what;
        std::string csv;
        // A reference, so monthly and daily must outlive the array of cases.
        const ConversionSettings& settings;
        std::size_t statements;
    };
    // Two EUR rows, the newer first as the export lists them.
    const auto two_rows = [](const char* newer, const char* older) {
        return export_file({ payment(newer, "A", "EUR", "1,00", "0,00", "1", "3,00"),
            payment(older, "B", "EUR", "2,00", "0,00", "2", "2,00") });
    };
    // Several pairs agree in one part of the date and differ in another. Comparing the month
    // number alone would join March 2023 to March 2022, and comparing the day number alone would
    // join 15-03 to 15-02. The USD row between two March records must not split their statement.
    const Case cases[] = {
        { "another currency between March records",
            export_file({ payment("31-03-2023", "A", "EUR", "1,00", "0,00", "1", "3,00"), usd,
                payment("01-03-2023", "B", "EUR", "2,00", "0,00", "2", "2,00") }),
            monthly, 1 },
        { "March 2023 then March 2022", two_rows("31-03-2023", "01-03-2022"), monthly, 2 },
        { "daily 15-03 then 15-02", two_rows("15-03-2023", "15-02-2023"), daily, 2 },
        { "daily 5 April then 5 March", two_rows("05-04-2023", "05-03-2023"), daily, 2 },
        { "daily, two records of 5 April", two_rows("05-04-2023", "05-04-2023"), daily, 1 },
        { "daily 15-03 then 14-03", two_rows("15-03-2023", "14-03-2023"), daily, 2 },
    };
    for (const auto& c : cases) {
        ConversionResult result;
        const std::string output = convert(c.csv, c.settings, &result);
        EXPECT_EQ(result.statements, c.statements) << c.what;
        EXPECT_EQ(tagged(output, ":20:").size(), c.statements) << c.what;
        // Each record gives one :61: line and each statement adds one for its fees, even when
        // these are 0,00 as here. Two records in one statement make 3 lines, in two statements 4.
        EXPECT_EQ(tagged(output, ":61:").size(), result.records_taken + c.statements) << c.what;
    }
}

TEST(conversion, opening_date_comes_from_the_last_line_read_whatever_its_currency)
{
    // The only EUR record is of 31 March, yet the opening balance carries 230102, the date of the
    // USD row below it. The amount still comes from the EUR record alone: 10,00 - 10,00 = 0,00.
    const std::string csv
        = export_file({ payment("31-03-2023", "A", "EUR", "10,00", "0,00", "1", "10,00"),
            payment("02-01-2023", "U", "USD", "5,00", "0,00", "9", "5,00"), "" });
    EXPECT_EQ(tagged(convert(csv, example_settings()), ":60F:"),
        std::vector<std::string> { ":60F:C230102EUR000000000000,00" });
}

TEST(conversion, balances_are_exact_to_the_cent)
{
    // In binary floating point 0.30 - 0.10 - 0.20 is slightly below zero; the mark must still be C.
    const std::string csv
        = export_file({ payment("31-03-2023", "A", "EUR", "0,10", "0,20", "1", "0,30") });
    EXPECT_EQ(tagged(convert(csv, example_settings()), ":60F:"),
        std::vector<std::string> { ":60F:C230331EUR000000000000,00" });

    // Fees of many records add up without drift.
    std::vector<std::string> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(payment("31-03-2023", "A", "EUR", "0,10", "-0,01", "1", "100,00"));
    std::string many = kavrel::testing::export_header + "\r\n";
    for (const auto& record : records)
        many += record + "\r\n";
    // The fee entry follows the payments of its statement, so it is the last :61: line. A thousand
    // fees of 0,01 make the debit of 10,00.
    EXPECT_EQ(tagged(convert(many, example_settings()), ":61:").back(),
        ":61:230331D000000000010,00NDDT092");
}

TEST(conversion, no_input_text_can_start_a_new_mt940_line)
{
    ConversionSettings settings = example_settings();
    settings.invoice_prefix = "INV\nOICE";
    const std::string csv = export_file(
        { payment("31-03-2023", "Alice\r\n:20:fake", "EUR", "1,00", "0,00", "1", "1,00") });
    const std::string output = convert(csv, settings);
    // Every CR or LF turns into one space: the LF in the prefix leaves "INV OICE", and the CR LF
    // in the name leaves two spaces before ":20:fake". That text stays inside the :86: line, so
    // one :20: line is counted.
    EXPECT_EQ(tagged(output, ":86:INV").front(), ":86:INV OICE 1    Alice  :20:fake");
    EXPECT_EQ(tagged(output, ":20:").size(), 1u);
}

TEST(conversion, fee_texts_are_written_in_the_chosen_language_as_utf8)
{
    const std::string csv
        = export_file({ payment("31-03-2023", "A", "EUR", "1,00", "-0,10", "1", "1,00") });
    // The payment's own :86: line starts with INVOICE, so the prefix finds the fee line. In the
    // expected text a hex escape runs on as long as hex digits follow; the h and n after the
    // escapes end them.
    EXPECT_EQ(tagged(convert(csv, example_settings(), nullptr, message_texts(as_language(3), "")),
                  ":86:Paypal")
                  .front(),
        ":86:Paypal Geb\xC3\xBChr Monat 03 Paypal");
    EXPECT_EQ(tagged(convert(csv, example_settings(), nullptr, message_texts(as_language(7), "")),
                  ":86:Comisi")
                  .front(),
        ":86:Comisi\xC3\xB3n Mensual Paypal 03 Paypal");
}

TEST(conversion, a_statement_of_any_size_keeps_every_record_in_order)
{
    // Far beyond 2000 entries and beyond what is kept in memory before spilling to disk.
    constexpr int count = 60000;
    const std::string name(150, 'n');
    std::string csv = kavrel::testing::export_header + "\r\n";
    // Invoice numbers run from 60000 down to 1, so the number in an entry tells its place in the
    // input.
    for (int i = count; i >= 1; --i)
        csv += payment("15-06-2024", name, "EUR", std::to_string(i) + ",00", "0,00",
                   std::to_string(i), "1,00")
            + "\r\n";
    ConversionResult result;
    const std::string output = convert(csv, example_settings(), &result);
    const auto infos = tagged(output, ":86:INVOICE");
    // ASSERT, since the checks below index into infos.
    ASSERT_EQ(infos.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(infos.front(), ":86:INVOICE " + std::to_string(count) + "    " + name);
    // Entry k carries invoice 60000 - k, so the one at index 30000 must be invoice 30000.
    EXPECT_EQ(infos[count / 2], ":86:INVOICE " + std::to_string(count - count / 2) + "    " + name);
    EXPECT_EQ(infos.back(), ":86:INVOICE 1    " + name);
    const auto lines = lines_of(output);
    // Seven lines frame the statement: five up to :60F:, then :62F: and the closing -XXX. The fee
    // entry adds two and each record two more, 120009 in all.
    EXPECT_EQ(lines.size(), 2u + 7u + 2u * count);
    EXPECT_EQ(lines[4].rfind(":60F:", 0), 0u);
    EXPECT_EQ(lines[lines.size() - 2].rfind(":62F:", 0), 0u);
}

TEST(conversion, converting_twice_gives_the_same_output)
{
    const std::string csv = kavrel::testing::data_file("worked_example.csv");
    // Would differ if anything of the first conversion carried over into the second.
    EXPECT_EQ(convert(csv, example_settings()), convert(csv, example_settings()));
}
