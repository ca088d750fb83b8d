#include "csv/records.h"
#include "export_rows.h"
#include "io/read_line.h"

#include <gtest/gtest.h>

#include <random>

using namespace kavrel;
using kavrel::testing::payment;

namespace {

// Hands out its text a few bytes at a time, so every buffer boundary is crossed.
class TrickleSource final : public ByteSource {
public:
    TrickleSource(std::string text, std::size_t piece)
        : text_(std::move(text))
        , piece_(piece)
    {
    }
    std::size_t read(char* destination, std::size_t size) override
    {
        const std::size_t count = std::min({ size, piece_, text_.size() - position_ });
        std::copy_n(text_.data() + position_, count, destination);
        position_ += count;
        return count;
    }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

std::vector<std::string> records_of(ByteSource& source)
{
    RecordReader reader(source);
    std::vector<std::string> records;
    while (const auto record = reader.next_raw())
        records.emplace_back(*record);
    return records;
}

} // namespace

TEST(csv_reader, split_fields_follows_quoting_rules)
{
    using Fields = std::vector<std::string>;
    const std::pair<const char*, Fields> cases[] = {
        { R"("a","b,c","")", { "a", "b,c", "" } },
        // A doubled quote is one literal quote and shifts nothing.
        { R"("a","a""b","c")", { "a", "a\"b", "c" } },
        { R"("""quoted""")", { "\"quoted\"" } },
        { "a,b", { "a", "b" } },
        { R"("a",)", { "a", "" } },
        { R"(5" disk,x)", { "5\" disk", "x" } },
        { R"("ab"cd,e)", { "abcd", "e" } },
        { R"("unterminated, still one field)", { "unterminated, still one field" } },
        { "\"two\r\nlines\",x", { "two\r\nlines", "x" } },
        { "", { "" } },
    };
    for (const auto& [line, fields] : cases)
        EXPECT_EQ(split_fields(line), fields) << line;
}

TEST(csv_reader, records_end_at_any_line_end_outside_quotes)
{
    const std::string text = "\"a\",\"b\"\r\n\"c\"\r\"d\"\n\"multi\r\nline\",\"e\"\n\r\n\"last\"";
    const std::vector<std::string> expected
        = { "\"a\",\"b\"", "\"c\"", "\"d\"", "\"multi\r\nline\",\"e\"", "", "\"last\"" };
    for (const std::size_t piece :
        { std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1) << 20 }) {
        TrickleSource source(text, piece);
        EXPECT_EQ(records_of(source), expected) << "piece " << piece;
    }
}

TEST(csv_reader, a_final_line_end_makes_no_extra_record)
{
    for (const char* text : { "\"a\"\r\n", "\"a\"\r", "\"a\"\n", "\"a\"" }) {
        StringSource source(text);
        EXPECT_EQ(records_of(source), std::vector<std::string> { "\"a\"" }) << text;
    }
    StringSource empty("");
    EXPECT_TRUE(records_of(empty).empty());
}

TEST(csv_reader, a_record_longer_than_the_read_buffer_stays_whole)
{
    const std::string long_field(3 << 20, 'x');
    StringSource source("\"" + long_field + "\",\"y\"\r\n\"z\"\r\n");
    RecordReader reader(source);
    const auto first = reader.next_raw();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), long_field.size() + 6);
    EXPECT_EQ(split_fields(*first).at(1), "y");
    EXPECT_EQ(reader.next_raw().value_or("none"), "\"z\"");
    EXPECT_FALSE(reader.next_raw());
}

TEST(csv_reader, paypal_line_fills_fields_by_column_and_normalises_amounts)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.col_balance = settings.col_gross; // two settings may name one column
    StringSource source(
        payment("31-03-2023", "Alice, Ltd", "EUR", "1.234,56", "-0,35", "1001", "9,99") + "\r\n");
    RecordReader reader(source);
    CsvRecord record;
    ASSERT_EQ(Paypal_line(reader, settings, record), LineRead::record);
    EXPECT_EQ(record.date, "31-03-2023");
    EXPECT_EQ(record.name, "Alice, Ltd");
    EXPECT_EQ(record.currency, "EUR");
    EXPECT_EQ(record.gross, "1234.56");
    EXPECT_EQ(record.fee, "-0.35");
    EXPECT_EQ(record.balance, "1234.56");
    EXPECT_EQ(record.invoice, "1001");
    EXPECT_EQ(Paypal_line(reader, settings, record), LineRead::end);
}

TEST(csv_reader, a_short_record_never_keeps_the_previous_records_values)
{
    const ConversionSettings settings = kavrel::testing::example_settings();
    StringSource source(payment("31-03-2023", "Alice", "EUR", "1,00", "0,00", "1001", "9,99")
        + "\r\n\"01-03-2023\",\"x\"\r\n\r\n");
    RecordReader reader(source);
    CsvRecord record;
    ASSERT_EQ(Paypal_line(reader, settings, record), LineRead::record);
    ASSERT_EQ(Paypal_line(reader, settings, record), LineRead::record);
    EXPECT_EQ(record.date, "01-03-2023");
    EXPECT_EQ(record.name, "");
    EXPECT_EQ(record.currency, "");
    EXPECT_EQ(record.invoice, "");
    EXPECT_EQ(record.balance, "."); // an empty amount normalises to "."
    EXPECT_EQ(Paypal_line(reader, settings, record), LineRead::empty);
    EXPECT_EQ(record.date, "");

    ConversionSettings unset = settings;
    unset.col_name = 0;
    StringSource again(payment("31-03-2023", "Alice", "EUR", "1,00", "0,00", "1001", "9,99"));
    RecordReader second(again);
    ASSERT_EQ(Paypal_line(second, unset, record), LineRead::record);
    EXPECT_EQ(record.name, "");
}

TEST(read_line, cr_lf_and_lone_cr_end_lines_lone_lf_does_not)
{
    const std::string_view text = "one\r\ntwo\rthree\nstill three\r\n\r\nlast";
    std::size_t position = 0;
    for (const std::string_view line : { "one", "two", "three\nstill three", "", "last" })
        EXPECT_EQ(read_line(text, position), line);
    EXPECT_EQ(position, text.size());
    EXPECT_EQ(read_line(text, position), "");
    std::size_t at_cr = 0;
    EXPECT_EQ(read_line("a\r", at_cr), "a");
    EXPECT_EQ(at_cr, 2u);
}

TEST(csv_reader, block_parser_agrees_with_the_exact_parser)
{
    // Random records over the characters that matter, long enough to cross 64-byte blocks.
    std::mt19937 random(20261215);
    const std::string alphabet = "\"\",,\r\naab";
    std::size_t regular = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 200, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        if (round % 3 == 0) // mostly well-formed quoting
            text = "\"" + std::string(random() % 90, 'x') + "\",\"a\"\"b\"," + text;
        for (const bool at_end : { false, true }) {
            detail::RecordFields fast;
            detail::RecordFields exact;
            const std::size_t fast_taken
                = detail::find_regular_fields(text.data(), text.size(), at_end, fast);
            const std::size_t exact_taken
                = detail::find_fields(text.data(), text.size(), at_end, exact);
            if (fast_taken == detail::irregular)
                continue;
            ++regular;
            ASSERT_EQ(fast_taken, exact_taken)
                << ::testing::PrintToString(text) << " at_end " << at_end;
            if (exact_taken == detail::incomplete)
                continue;
            ASSERT_EQ(fast.length, exact.length) << ::testing::PrintToString(text);
            ASSERT_EQ(fast.count, exact.count) << ::testing::PrintToString(text);
            for (std::size_t k = 1; k <= exact.count; ++k)
                ASSERT_EQ(fast.field(k).raw, exact.field(k).raw)
                    << ::testing::PrintToString(text) << " field " << k;
        }
    }
    EXPECT_GT(regular, 5000u); // the comparison really ran on many records
}
