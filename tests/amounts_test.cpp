#include "mt940/statement_lines.h"
#include "paypal/amounts.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// "-" and the digits of a value in hundredths, whatever its size.
std::string signed_cents(Cents value)
{
    return (value < 0 ? "-" : "") + cents_digits(value < 0 ? -value : value);
}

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
    // text, the value in hundredths, or nullptr for no number.
    const std::pair<const char*, const char*> cases[] = {
        { "1234.56", "123456" },
        { "-0.35", "-35" },
        { "-1000.00", "-100000" },
        { ".12", "12" },
        { ".5", "50" },
        { " \t+7.10", "710" },
        { "1.005", "101" }, // nearest hundredth
        { "-1.004", "-100" },
        { "0.995", "100" },
        { "1e2", "10000" },
        { "1E+2", "10000" },
        // Negative exponents move the point left and round as decimals do.
        { "1e-2", "1" },
        { "-1e-2", "-1" },
        { "12345e-2", "12345" },
        { "-1.5e-1", "-15" },
        { "5e-3", "1" },
        { "4.9e-3", "0" },
        { "1e-30", "0" },
        // The short way reads up to 16 digits; longer numbers must come out the same, not
        // wrapped past the 64-bit range.
        { "9999999999999999", "999999999999999900" },
        { "99999999999999.99", "9999999999999999" },
        { "999999999999999.99", "99999999999999999" },
        { "99999999999999999", "9999999999999999900" },
        { "99999999999999999.9", "9999999999999999990" },
        { "999999999999999999", "99999999999999999900" },
        { "99999999999999999.99", "9999999999999999999" },
        { "-99999999999999999.99", "-9999999999999999999" },
        { "92233720368547758.08", "9223372036854775808" },
        { "184467440737095516.16", "18446744073709551616" },
        // Up to 24 whole digits; one more is no amount, however it is written.
        { "999999999999999999999999.99", "99999999999999999999999999" },
        { "-1234567890123456789012.34", "-123456789012345678901234" },
        { "1e23", "10000000000000000000000000" },
        { "1000000000000000000000000.00", nullptr },
        { "1e24", nullptr },
        { ".", nullptr },
        { "", nullptr },
        { "125.0-", nullptr },
        { "--1.00", nullptr },
        { "1-2.00", nullptr },
        { "1e", nullptr },
        { "1e-", nullptr },
        { "1.00 ", nullptr },
    };
    for (const auto& [text, cents] : cases) {
        const AmountValue value = amount_value(text);
        EXPECT_EQ(value.valid, cents != nullptr) << text;
        EXPECT_EQ(signed_cents(value.cents), cents ? cents : "0") << text;
    }
}

TEST(amounts, leading_zeros_amount_field)
{
    const std::pair<long long, const char*> cases[] = {
        { 1250, "000000000012,50" },
        { -123456, "000000001234,56" },
        { 0, "000000000000,00" },
        { 5, "000000000000,05" },
        { 100, "000000000001,00" },
        { -9999999999999, "099999999999,99" },
        { 99999999999999, "999999999999,99" },
        // Larger magnitudes keep every digit rather than losing the leading ones.
        { 123456789012345, "1234567890123,45" },
        { -123456789012345, "1234567890123,45" },
    };
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(Leadingzeros_real_string(cents), text) << cents;
}
