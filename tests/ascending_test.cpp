#include "convert/export_conversion.h"
#include "export_rows.h"
#include "reference/ascending.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>
#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// The rewrite on a list of whole lines, as it was first written: lines end at CR LF or a lone CR
// (a lone LF is text); a block runs from a ":20:" line c (never line 1) to the line before the
// next block (end), the last one to the line before the file's last. Each block, last first:
// lines c .. c + 3, the pairs from end - 2 down to c + 4, line end; a line is written only if it
// lies between c and max(end, c + 3) and in the file.
std::string ascending_model(const std::string& mt940)
{
    std::vector<std::string> lines; // lines[n - 1] is line n
    for (std::size_t at = 0; at < mt940.size();) {
        const std::size_t cr = std::min(mt940.find('\r', at), mt940.size());
        lines.push_back(mt940.substr(at, cr - at));
        at = cr + 1;
        if (at < mt940.size() && mt940[at] == '\n')
            ++at;
    }
    const auto count = static_cast<std::int64_t>(lines.size());
    if (count < 2)
        return mt940;
    std::vector<std::int64_t> blocks;
    for (std::int64_t n = 2; n <= count; ++n)
        if (lines[static_cast<std::size_t>(n - 1)].rfind(":20:", 0) == 0)
            blocks.push_back(n);
    std::string out = ":940:\r\n";
    std::int64_t end = count - 1;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const std::int64_t c = *block;
        const std::int64_t last = std::min(count, std::max(end, c + 3));
        const auto write = [&](std::int64_t n) {
            if (n >= c && n <= last)
                out += lines[static_cast<std::size_t>(n - 1)] + "\r\n";
        };
        for (std::int64_t n = c; n <= c + 3; ++n)
            write(n);
        for (std::int64_t k = end - 2; k >= c + 4; k -= 2) {
            write(k);
            write(k + 1);
        }
        write(end);
        end = c - 1;
    }
    return out + "-XXX\r\n";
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

TEST(ascending, short_blocks_keep_the_rule_of_the_first_program)
{
    // A block's four opening lines are written, then its pairs, then its last line: in a block
    // of exactly four lines that last line is the fourth, written twice. Blocks of five and more
    // lines, as conversions write them, keep each line once; an odd line before the last pair
    // is dropped.
    const std::pair<const char*, const char*> cases[] = {
        { ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n-XXX\r\n",
            ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:60F:C\r\n-XXX\r\n" },
        { ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:A\r\n"
          ":20:B\r\n:25:1\r\n:28C:1\r\n:60F:B\r\n:62F:B\r\n-XXX\r\n",
            ":940:\r\n:20:B\r\n:25:1\r\n:28C:1\r\n:60F:B\r\n:62F:B\r\n"
            ":20:A\r\n:25:1\r\n:28C:1\r\n:60F:A\r\n:60F:A\r\n-XXX\r\n" },
        { ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:62F:C\r\n-XXX\r\n",
            ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:62F:C\r\n-XXX\r\n" },
        { ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:61:x\r\n:62F:C\r\n-XXX\r\n",
            ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:62F:C\r\n-XXX\r\n" },
        { ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:61:x\r\n:86:x\r\n:62F:C\r\n-XXX",
            ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:61:x\r\n:86:x\r\n:62F:C\r\n"
            "-XXX\r\n" },
    };
    const TempDir folder;
    for (const auto& [descending, ascending] : cases)
        EXPECT_EQ(ordered(folder, descending), ascending) << ::testing::PrintToString(descending);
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

TEST(ascending, any_file_is_rewritten_as_by_the_rule_on_whole_lines)
{
#ifdef _WIN32
    GTEST_SKIP() << "memfd_create is Linux";
#else
    // Well-formed and broken blocks alike: short blocks, odd pair counts, lone LFs inside lines,
    // lone CRs, a :20: line first or last, no line end at the end, empty lines.
    const std::array<std::string, 12> kinds { ":20:A", ":25:1", ":28C:00001/00",
        ":60F:C240105EUR1,00", ":61:2401050105C1,00NTRF", ":86:a\nb", ":62F:C240105EUR2,00", "",
        ":20", ":940:", "x\n", "-XXX" };
    std::mt19937 random(20240105);
    // In memory: thousands of files on disk would take most of the time.
    const int file = memfd_create("statement", MFD_CLOEXEC);
    ASSERT_GE(file, 0);
    for (int round = 0; round < 3000; ++round) {
        std::string mt940;
        const std::size_t lines = random() % 30;
        for (std::size_t n = 0; n < lines; ++n) {
            mt940 += kinds[random() % kinds.size()];
            if (n + 1 < lines || random() % 2)
                mt940 += random() % 4 == 0 ? "\r" : "\r\n";
        }
        ASSERT_EQ(ftruncate(file, 0), 0);
        ASSERT_EQ(pwrite(file, mt940.data(), mt940.size(), 0), static_cast<ssize_t>(mt940.size()));
        StringSink rewritten;
        ASSERT_TRUE(Ascending(file, rewritten));
        ASSERT_EQ(rewritten.text, ascending_model(mt940)) << ::testing::PrintToString(mt940);
    }
    close(file);
#endif
}

TEST(ascending, long_lines_and_blocks_across_read_windows_follow_the_rule)
{
    // Lines longer than a read window and blocks that start, end and break across windows.
    std::mt19937 random(7);
    std::string mt940 = ":940:\r\n";
    for (int block = 0; block < 6; ++block) {
        mt940 += ":20:" + std::to_string(block) + "\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n";
        const int pairs = static_cast<int>(random() % 4000);
        for (int k = 0; k < pairs; ++k)
            mt940 += ":61:" + std::to_string(k) + "\r\n:86:" + std::string(random() % 900, 'n')
                + "\r";
        mt940 += ":86:" + std::string(block == 2 ? 5 << 20 : random() % (3 << 20), 'L') + "\r\n";
        mt940 += ":62F:C" + std::to_string(block) + "\r\n";
    }
    mt940 += "-XXX\r\n";
    ASSERT_GT(mt940.size(), 12u << 20);
    const TempDir folder;
    const std::string rewritten = ordered(folder, mt940);
    const std::string expected = ascending_model(mt940);
    EXPECT_EQ(rewritten.size(), expected.size());
    // The first difference, not 12 MiB of text, when they differ.
    const auto difference
        = std::mismatch(rewritten.begin(), rewritten.end(), expected.begin(), expected.end());
    EXPECT_EQ(difference.first - rewritten.begin(), static_cast<std::ptrdiff_t>(rewritten.size()));
}

TEST(ascending, a_statement_larger_than_the_read_window_reverses_entry_by_entry)
{
    // The statement's entries are walked backwards across two window boundaries; a small
    // statement after it is written first.
    const std::string opening = ":25:1\r\n:28C:00000/00\r\n:60F:C230301EUR000000000000,00\r\n";
    std::vector<std::string> pairs;
    std::size_t pair_bytes = 0;
    while (pair_bytes < (9u << 20)) {
        const std::string number = std::to_string(pairs.size());
        pairs.push_back(":61:" + number + "\r\n:86:" + std::string(100, 'n') + number + "\r\n");
        pair_bytes += pairs.back().size();
    }
    const std::string small = ":20:B\r\n" + opening + ":61:b\r\n:86:b\r\n:62F:B\r\n";
    std::string descending = ":940:\r\n:20:A\r\n" + opening;
    for (const std::string& pair : pairs)
        descending += pair;
    descending += ":62F:A\r\n" + small + "-XXX\r\n";
    std::string expected = ":940:\r\n" + small + ":20:A\r\n" + opening;
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair)
        expected += *pair;
    expected += ":62F:A\r\n-XXX\r\n";

    const TempDir folder;
    const std::string rewritten = ordered(folder, descending);
    ASSERT_EQ(rewritten.size(), expected.size());
    const auto difference = std::mismatch(rewritten.begin(), rewritten.end(), expected.begin());
    EXPECT_EQ(difference.first - rewritten.begin(), static_cast<std::ptrdiff_t>(rewritten.size()));
}
