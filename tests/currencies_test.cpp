/*
 * Checks how rows are counted per currency code and how one chosen currency is converted. The
 * first tests drive CurrencyCounter alone, including merging two counters and emptying one. The
 * later ones send generated exports through read_export, convert_export and finally run_cli, to
 * see that the same counts and the right balances come out at the end. Small helpers make distinct
 * codes from numbers and turn counts into one line of text.
 */
#include "cli/cli.h"
#include "convert/booked_rows.h"
#include "convert/export_conversion.h"
#include "export_rows.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace kavrel;
using kavrel::testing::export_file;
using kavrel::testing::payment;

namespace {

// Puts order and numbers in one string, such as "EUR=3 USD=1", so a single comparison covers both.
// An empty code shows as "=2", and no counts at all give an empty string.
std::string counted(const std::vector<CurrencyCount>& counts)
{
    std::string text;
    for (const CurrencyCount& count : counts)
        text += (text.empty() ? "" : " ") + count.code + "=" + std::to_string(count.rows);
    return text;
}

// Digits come lowest first and each goes in right after the C, pushing the earlier ones to the
// right: 42 grows as C2, C42, C042, C0042, C00042. Codes are distinct for numbers below 100000.
std::string code_of(std::size_t number)
{
    std::string code = "C";
    for (int digit = 0; digit < 5; ++digit, number /= 10)
        code.insert(1, 1, static_cast<char>('0' + number % 10));
    return code;
}

// A code of three capitals, AAA for 0.
std::string capitals_of(std::size_t number)
{
    // Writes the number in base 26 from the last place to the first: 27 gives ABB and 999 gives
    // BML. Beyond 26 * 26 * 26 = 17576 numbers the codes repeat.
    std::string code(3, 'A');
    for (std::size_t place = 3; place-- > 0; number /= 26)
        code[place] = static_cast<char>('A' + number % 26);
    return code;
}

ConversionOutcome convert(const std::string& csv, const std::string& currency, std::string& mt940)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.currency_code = currency;
    settings.currency_index = -1;
    StringSink output;
    ConversionOutcome outcome = convert_export(
        text_opener(csv), output, settings, kavrel::testing::english(), ColumnChoice {});
    // The sink may hold text even if the conversion was not completed, so it is passed on only
    // when written is set. Otherwise the caller's string is emptied.
    mt940 = outcome.written ? output.text : std::string();
    return outcome;
}

} // namespace

TEST(currency_counter, counts_in_order_of_first_appearance)
{
    const struct {
        std::vector<std::string> codes;
        std::string counts;
    } cases[] = {
        { {}, "" },
        { { "EUR", "EUR", "USD", "EUR" }, "EUR=3 USD=1" },
        { { "USD", "EUR", "GBP", "EUR", "USD", "GBP", "GBP" }, "USD=2 EUR=2 GBP=3" },
        // The row before is looked at first: a code that comes back after others is still one.
        { { "CZK", "THB", "THB", "CZK", "", "CZK", "" }, "CZK=3 THB=2 =2" },
    };
    for (const auto& c : cases) {
        CurrencyCounter counter;
        for (const std::string& code : c.codes)
            counter(code);
        // The order of these three checks matters: counts() leaves the counter as it is, while
        // take() hands the counts over and empties it.
        EXPECT_EQ(counted(counter.counts()), c.counts);
        EXPECT_EQ(counted(counter.take()), c.counts);
        EXPECT_EQ(counted(counter.counts()), "");
    }
}

TEST(currency_counter, later_counts_add_to_earlier_ones_in_the_earlier_order)
{
    CurrencyCounter earlier;
    for (const char* code : { "EUR", "USD" })
        earlier(code);
    CurrencyCounter later;
    for (const char* code : { "HUF", "USD", "EUR", "HUF" })
        later(code);
    // Codes already known keep their place and gain rows; new ones go to the end. EUR and USD each
    // go from 1 to 2, and HUF follows with 2 although it came first in the later counter.
    earlier.add(later);
    EXPECT_EQ(counted(earlier.counts()), "EUR=2 USD=2 HUF=2");
    // Taken empty, a counter counts anew.
    earlier.take();
    earlier("ILS");
    earlier("EUR");
    // EUR stands second with 1, so neither its old count nor its old place survived take().
    EXPECT_EQ(counted(earlier.counts()), "ILS=1 EUR=1");
}

TEST(currency_counter, many_distinct_codes_keep_their_order_and_counts)
{
    constexpr std::size_t distinct = 40000;
    CurrencyCounter counter;
    // The second argument is the number of rows to add: 1 in the first round and 2 in the second,
    // which makes 3 for each code. A code returns only after 39999 others, so looking at the row
    // before never finds it.
    for (std::size_t round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < distinct; ++i)
            counter(code_of(i), round + 1);
    const std::vector<CurrencyCount> counts = counter.take();
    // Fatal, because the loop below indexes up to distinct. The checks in the loop are fatal too,
    // so one mistake does not print thousands of failures.
    ASSERT_EQ(counts.size(), distinct);
    for (std::size_t i = 0; i < distinct; ++i) {
        ASSERT_EQ(counts[i].code, code_of(i));
        ASSERT_EQ(counts[i].rows, 3u);
    }
}

TEST(currencies, a_describe_of_many_distinct_codes_counts_each_once_in_order)
{
    // Rows in parts and in turn both reach the same counts.
    std::string csv = kavrel::testing::export_header + "\r\n";
    // Three rounds of the same 1000 codes, so each code has 3 rows and its rows lie 1000 apart.
    for (std::size_t i = 0; i < 3000; ++i)
        csv += payment("01-03-2023", "N", capitals_of(i % 1000), "1,00", "0,00", "", "1,00")
            + "\r\n";
    const auto reading
        = read_export(text_opener(csv), kavrel::testing::example_settings(), {}, true);
    ASSERT_TRUE(reading.has_value());
    ASSERT_EQ(reading->currencies.size(), 1000u);
    for (std::size_t i = 0; i < 1000; ++i) {
        EXPECT_EQ(reading->currencies[i].code, capitals_of(i));
        EXPECT_EQ(reading->currencies[i].rows, 3u);
    }
    // A part of 4096 bytes holds far fewer than 1000 rows, so the rows of one code fall in
    // different parts and their counts have to be merged in order.
    for (const std::size_t part_bytes : { std::size_t(0), std::size_t(4096) }) {
        ConversionSettings settings = kavrel::testing::example_settings();
        settings.currency_code = "EUR";
        StringSink output;
        const ConversionOutcome outcome = convert_export(text_opener(csv), output, settings,
            kavrel::testing::english(), ColumnChoice {}, part_bytes);
        ASSERT_EQ(outcome.reading.currencies.size(), 1000u) << part_bytes;
        // Together with the size, the last entry is enough to show a shift: a code lost, doubled
        // or out of order would move it.
        EXPECT_EQ(outcome.reading.currencies[999].code, capitals_of(999));
        EXPECT_EQ(outcome.reading.currencies[999].rows, 3u);
    }
}

TEST(currencies, any_code_of_three_capitals_is_converted_whatever_the_first_row_holds)
{
    // PayPal keeps balances in currencies beyond the window's seventeen.
    const std::string csv = export_file({
        payment("31-03-2023", "Ann", "THB", "-10,00", "0,00", "1", "90,00"),
        payment("20-03-2023", "Bob", "CZK", "-250,00", "-5,00", "2", "745,00"),
        payment("15-03-2023", "Cid", "USD", "100,00", "-2,50", "3", "97,50"),
        payment("10-03-2023", "Dan", "CZK", "1000,00", "0,00", "4", "1000,00"),
    });
    const struct {
        std::string currency;
        // Follows from the oldest row of the currency, as its balance less gross and fee: for THB
        // 90,00 + 10,00 = 100,00, for USD 97,50 - (100,00 - 2,50) = 0,00.
        std::string opening;
        // Date and balance of the newest row of that currency, with the whole units padded to 12
        // digits. The two CZK rows end on 1000,00 - 250,00 - 5,00 = 745,00.
        std::string closing;
    } cases[] = {
        { "CZK", "CZK000000000000,00", ":62F:C230320CZK000000000745,00" },
        { "THB", "THB000000000100,00", ":62F:C230331THB000000000090,00" },
        { "USD", "USD000000000000,00", ":62F:C230315USD000000000097,50" },
    };
    for (const auto& c : cases) {
        std::string mt940;
        const ConversionOutcome outcome = convert(csv, c.currency, mt940);
        EXPECT_TRUE(outcome.pre_test_passed) << c.currency;
        ASSERT_TRUE(outcome.written) << c.currency;
        // Checked apart from the opening amount because the date stands between the two and is not
        // compared.
        EXPECT_NE(mt940.find(":60F:C"), std::string::npos) << mt940;
        EXPECT_NE(mt940.find(c.opening + "\r\n"), std::string::npos) << mt940;
        EXPECT_NE(mt940.find(c.closing + "\r\n"), std::string::npos) << mt940;
        EXPECT_EQ(outcome.balance.count, 0u) << c.currency;
    }
}

TEST(currencies, a_first_row_that_holds_no_currency_code_is_still_a_misfit)
{
    // The test guards against a column number that points elsewhere.
    for (const char* field : { "eur", "EUR ", "Ann", "", "EURO" }) {
        std::string mt940;
        const ConversionOutcome outcome = convert(
            export_file({ payment("31-03-2023", "Ann", field, "-10,00", "0,00", "1", "90,00") }),
            "EUR", mt940);
        // Lower case, a trailing blank, a name, an empty field and four letters all count as
        // misfits. The exact list also shows that no other column is blamed.
        EXPECT_EQ(outcome.misfits, std::vector<Misfit> { Misfit::currency }) << field;
        EXPECT_FALSE(outcome.written) << field;
    }
}

TEST(currencies, the_command_line_converts_a_code_outside_the_window_list)
{
    const kavrel::testing::TempDir folder;
    // The working directory belongs to the whole process, so it is put back right after run_cli
    // and before any check, for the tests that follow.
    const std::filesystem::path previous = std::filesystem::current_path();
    // No Kavrel.cfg of the machine is read.
    std::filesystem::current_path(folder.path());
    const std::string input = folder.write("czk.csv",
        export_file({ payment("31-03-2023", "Ann", "THB", "-10,00", "0,00", "1", "90,00"),
            payment("20-03-2023", "Bob", "CZK", "5000,00", "-150,00", "2", "4850,00") }));
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_cli({ "--currency", "CZK", input }, out, err);
    std::filesystem::current_path(previous);
    EXPECT_EQ(status, exit_converted) << err.str();
    // The command names no output, so the statement is expected beside the input, with the
    // extension changed to txt.
    const std::string mt940 = kavrel::testing::read_file(folder.file("czk.txt"));
    // The balance after the CZK row, 5000,00 - 150,00. The THB row of the same export must leave
    // no trace in the statement.
    EXPECT_NE(mt940.find(":62F:C230320CZK000000004850,00\r\n"), std::string::npos) << mt940;
    EXPECT_EQ(mt940.find("THB"), std::string::npos) << mt940;
}
