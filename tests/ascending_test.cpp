#include "export_rows.h"
#include "mt940/ascending.h"
#include "mt940/export_conversion.h"
#include "test_files.h"

#include <gtest/gtest.h>

using namespace kavrel;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;

namespace {

std::string ordered(const TempDir& folder, const std::string& mt940)
{
    const std::string path = folder.write("statement.txt", mt940);
    EXPECT_TRUE(Ascending(path));
    return read_file(path);
}

} // namespace

TEST(ascending, worked_example_byte_for_byte_and_back)
{
    const TempDir folder;
    const std::string descending = kavrel::testing::data_file("worked_example_descending.txt");
    const std::string ascending = ordered(folder, descending);
    EXPECT_EQ(ascending, kavrel::testing::data_file("worked_example_ascending.txt"));
    EXPECT_EQ(ordered(folder, ascending), descending);
}

TEST(ascending, single_statement_puts_the_fee_entry_first)
{
    const TempDir folder;
    EXPECT_EQ(ordered(folder,
                  ":940:\r\n:20:940A240105\r\n:25:1\r\n:28C:00000/"
                  "00\r\n:60F:C240105EUR000000000000,00\r\n"
                  ":61:R\r\n:86:R\r\n:61:F\r\n:86:F\r\n:62F:C\r\n-XXX\r\n"),
        ":940:\r\n:20:940A240105\r\n:25:1\r\n:28C:00000/00\r\n:60F:C240105EUR000000000000,00\r\n"
        ":61:F\r\n:86:F\r\n:61:R\r\n:86:R\r\n:62F:C\r\n-XXX\r\n");
}

TEST(ascending, files_without_statements)
{
    const TempDir folder;
    EXPECT_EQ(ordered(folder, ":940:\r\nsomething\r\nelse\r\n"), ":940:\r\n-XXX\r\n");
    // What a conversion without any record writes stays as it is.
    EXPECT_EQ(ordered(folder, ":940:\r\n"), ":940:\r\n");
    EXPECT_EQ(ordered(folder, ""), "");
    // A missing file is no error and creates nothing.
    EXPECT_TRUE(Ascending(folder.file("missing.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing.txt")));
}

TEST(ascending, malformed_blocks_end_without_reading_outside_the_file)
{
    const TempDir folder;
    // Odd pair counts, a block of two lines and a :20: line last: the rewrite must end and keep
    // order rules.
    const std::string result = ordered(folder,
        ":940:\r\n:20:A\r\n:25:\r\n:20:B\r\n:25:\r\n:28C:\r\n:60F:\r\n:61:x\r\n:62F:\r\n:20:C");
    EXPECT_EQ(result.rfind(":940:\r\n", 0), 0u);
    EXPECT_EQ(result.substr(result.size() - 6), "-XXX\r\n");
}

TEST(ascending, large_files_reverse_across_read_windows)
{
    // Thousands of daily statements, several MiB of text: blocks and pairs cross the read window.
    std::string csv = kavrel::testing::export_header + "\r\n";
    const std::string name(300, 'x');
    int invoice = 0;
    for (int month = 12; month >= 1; --month)
        for (int day = 28; day >= 1; --day)
            for (int k = 0; k < 40; ++k) {
                char date[11];
                std::snprintf(date, sizeof date, "%02d-%02d-2023", day, month);
                csv += kavrel::testing::payment(
                           date, name, "EUR", "1,00", "0,00", std::to_string(++invoice), "5,00")
                    + "\r\n";
            }
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.statement_period = 1;
    settings.date_order = 1;
    StringSink converted;
    ASSERT_TRUE(convert_export(
        text_opener(csv), converted, settings, kavrel::testing::english(), ColumnChoice {})
                    .written);
    ASSERT_GT(converted.text.size(), 4u << 20); // more than one read window

    const TempDir folder;
    const std::string once = ordered(folder, converted.text);
    EXPECT_EQ(once.size(), converted.text.size());
    // The oldest statement first, its fee entry first and its oldest record next.
    EXPECT_EQ(once.substr(0, 80).find(":20:940A230101"), 7u);
    const std::size_t first_record = once.find(":86:INVOICE ");
    const std::string oldest = ":86:INVOICE " + std::to_string(invoice) + "    ";
    EXPECT_EQ(once.substr(first_record, oldest.size()), oldest);
    EXPECT_EQ(ordered(folder, once), converted.text);
}
