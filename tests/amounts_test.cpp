#include "csv/amounts.h"
#include "mt940/statement_lines.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

struct AmountCase {
    const char* text;
    long long cents;
    bool valid;
};

} // namespace

TEST(amounts, remove_thousend_dot_keeps_sign_and_digits_with_two_decimals)
{
    const std::pair<const char*, const char*> cases[] = {
        { "1.234,56", "1234.56" },
        { "1,234.56", "1234.56" },
        { "-0,35", "-0.35" },
        { "-1.000,00", "-1000.00" },
        { "12", ".12" },
        { "5", ".5" },
        { "", "." },
        { "12,50-", "125.0-" },
        { "+ 3 000,00 EUR", "3000.00" },
    };
    for (const auto& [text, normalised] : cases)
        EXPECT_EQ(Remove_thousend_dot(text), normalised) << text;
}

TEST(amounts, amount_value_reads_numbers_to_the_cent)
{
    const AmountCase cases[] = {
        { "1234.56", 123456, true }, { "-0.35", -35, true }, { "-1000.00", -100000, true },
        { ".12", 12, true }, { ".5", 50, true }, { " \t+7.10", 710, true }, { "1e2", 10000, true },
        { "1.005", 101, true }, // nearest hundredth
        { "-1.004", -100, true },
        { "999999999999999999999999.99", 0, true }, // 24 whole digits: checked below
        { ".", 0, false }, { "", 0, false }, { "125.0-", 0, false }, { "--1.00", 0, false },
        { "1-2.00", 0, false }, { "1e", 0, false }, { "1.00 ", 0, false },
        { "1000000000000000000000000.00", 0, false }, // 25 whole digits
    };
    for (const auto& c : cases) {
        const AmountValue value = amount_value(c.text);
        EXPECT_EQ(value.valid, c.valid) << c.text;
        if (c.valid && std::string_view(c.text).size() < 20) {
            EXPECT_EQ(static_cast<long long>(value.cents), c.cents) << c.text;
        }
    }
    EXPECT_EQ(cents_digits(amount_value("999999999999999999999999.99").cents),
        "99999999999999999999999999");
    EXPECT_EQ(cents_digits(-amount_value("-1234567890123456789012.34").cents),
        "123456789012345678901234");
    // 17 and 18 digits, with and without decimals, must not overflow on the short way.
    EXPECT_EQ(cents_digits(amount_value("99999999999999999").cents), "9999999999999999900");
    EXPECT_EQ(cents_digits(amount_value("99999999999999999.9").cents), "9999999999999999990");
    EXPECT_EQ(cents_digits(amount_value("999999999999999999").cents), "99999999999999999900");
}

TEST(amounts, leading_zeros_amount_field)
{
    const std::pair<long long, const char*> cases[] = {
        { 1250, "000000000012,50" },
        { -123456, "000000001234,56" },
        { 0, "000000000000,00" },
        { 5, "000000000000,05" },
        { -9999999999999, "099999999999,99" },
        { 99999999999999, "999999999999,99" },
        // Larger magnitudes keep every digit rather than losing the leading ones.
        { 123456789012345, "1234567890123,45" },
        { -123456789012345, "1234567890123,45" },
    };
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(Leadingzeros_real_string(cents), text) << cents;
}
