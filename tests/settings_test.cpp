/*
 * Checks how setting texts become numbers, column positions and account numbers, and how a whole
 * ConversionSettings is reset or reached column by column. Most tests walk a table of inputs with
 * the results expected, so a rule is changed by changing its rows. The account tests belong
 * together: normalize_account_number may drop characters to fit a format, account_misfit tells
 * when that would lose something, and account_number_in_format then keeps the text as typed.
 */
#include "settings/conversion_settings.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kavrel {
namespace {

    struct NumberCase {
        std::string text;
        std::optional<std::int32_t> number;
    };

    TEST(settings, whole_number_accepts_leading_blanks_and_one_sign_only)
    {
        // Blanks are accepted before the number but not after it or after its sign, and nullopt
        // stands for every refusal, including a value one past either end of the 32-bit range. The
        // least value is written as a subtraction because 2147483648 itself does not fit a 32-bit
        // int.
        const NumberCase cases[] = {
            { "7", 7 },
            { "60", 60 },
            { "-3", -3 },
            { "+12", 12 },
            { "  42", 42 },
            { "\t5", 5 },
            { "007", 7 },
            { "-0", 0 },
            { "2147483647", 2147483647 },
            { "-2147483648", -2147483647 - 1 },
            { "", std::nullopt },
            { " ", std::nullopt },
            { "-", std::nullopt },
            { "+-1", std::nullopt },
            { "- 1", std::nullopt },
            { "12 ", std::nullopt },
            { "12\r", std::nullopt },
            { "12a", std::nullopt },
            { "1.5", std::nullopt },
            { "0x10", std::nullopt },
            { "2147483648", std::nullopt },
            { "-2147483649", std::nullopt },
            { "99999999999999999999", std::nullopt },
        };
        for (const NumberCase& c : cases)
            EXPECT_EQ(whole_number(c.text), c.number) << '"' << c.text << '"';
    }

    TEST(settings, column_from_text_takes_whole_numbers_only)
    {
        // Text that is no whole number gives 0, while any number that fits is passed on unjudged:
        // 51 and -1 come back as they are. 4294967297 is 2^32 + 1, which would turn into column 1
        // if its upper bits were simply cut off.
        const std::pair<std::string, std::int32_t> cases[] = {
            { "1", 1 },
            { "50", 50 },
            { "51", 51 },
            { "-1", -1 },
            { "", 0 },
            { "abc", 0 },
            { "12a", 0 },
            { "12 ", 0 },
            { "4294967297", 0 },
        };
        for (const auto& [text, column] : cases)
            EXPECT_EQ(column_from_text(text), column) << '"' << text << '"';
    }

    struct AccountCase {
        std::string text;
        std::int32_t format;
        std::string normalized;
    };

    TEST(settings, account_number_follows_the_format)
    {
        const std::string thirty(30, 'X');
        // Unstructured takes the first ten characters, keeps their digits and pads with zeros on
        // the left: "AB12-3456-7890" is cut to "AB12-3456-", which leaves 123456 and gives
        // "0000123456". Structured keeps the text, blanks included, up to 30 characters. A format
        // that is neither gives an empty text.
        const AccountCase cases[] = {
            { "0123456789", format_unstructured, "0123456789" },
            { "12345", format_unstructured, "0000012345" },
            { "AB12-3456-7890", format_unstructured, "0000123456" },
            { "12345678901234", format_unstructured, "1234567890" },
            { "", format_unstructured, "0000000000" },
            { "ABCDEFGHIJ123", format_unstructured, "0000000000" },
            { "NL12ABCD0123456789", format_unstructured, "0000001201" },
            // Two-byte letters count as two characters of the ten.
            { "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"
              "12345",
                format_unstructured, "0000000012" },
            { "0123456789", format_structured, "0123456789" },
            { "AB12-3456-7890", format_structured, "AB12-3456-7890" },
            { " nl12 abcd ", format_structured, " nl12 abcd " },
            { thirty, format_structured, thirty },
            { thirty + "YZ", format_structured, thirty },
            { std::string(35, '7'), format_structured, std::string(30, '7') },
            { "", format_structured, "" },
            { "0123456789", -1, "" },
            { "AB12-3456-7890", -1, "" },
            { "0123456789", 2, "" },
        };
        for (const AccountCase& c : cases)
            EXPECT_EQ(normalize_account_number(c.text, c.format), c.normalized)
                << '"' << c.text << "\" format " << c.format;
    }

    TEST(settings, an_account_number_the_format_cannot_hold_is_kept_and_named)
    {
        struct Case {
            std::string text;
            std::int32_t format;
            std::optional<AccountMisfit> misfit;
        };
        constexpr auto beyond = AccountMisfit::beyond_format;
        // For the unstructured format, separators within ten characters and a blank at the end do
        // no harm, but letters, a text without digits or digits past the tenth character do. "1234
        // 5678 90" holds just ten digits, yet the cut after ten characters would lose its last
        // two.
        const Case cases[] = {
            { "0123456789", format_unstructured, std::nullopt },
            { "12345", format_unstructured, std::nullopt },
            { "12-34.5/67", format_unstructured, std::nullopt },
            { "1234567890 ", format_unstructured, std::nullopt },
            { "NL91ABNA0417164300", format_unstructured, beyond },
            { "AB12-3456-7890", format_unstructured, beyond },
            { "12345678901", format_unstructured, beyond },
            { "1234 5678 90", format_unstructured, beyond },
            { "---", format_unstructured, beyond },
            { "", format_unstructured, AccountMisfit::empty },
            { "   ", format_unstructured, AccountMisfit::empty },
            { "NL91 ABNA 0417 1643 00", format_structured, std::nullopt },
            { std::string(30, 'X'), format_structured, std::nullopt },
            { std::string(31, 'X'), format_structured, beyond },
            { "NL91\nABNA", format_structured, beyond },
            { "NL91\tABNA", format_structured, beyond },
            { "", format_structured, AccountMisfit::empty },
            { "0123456789", -1, AccountMisfit::no_format },
            { "0123456789", 2, AccountMisfit::no_format },
        };
        for (const Case& c : cases) {
            const std::string what = '"' + c.text + "\" format " + std::to_string(c.format);
            EXPECT_EQ(account_misfit(c.text, c.format), c.misfit) << what;
            // A misfit comes back unchanged, so that the user's text is not replaced by a
            // shortened number.
            EXPECT_EQ(account_number_in_format(c.text, c.format),
                c.misfit ? c.text : normalize_account_number(c.text, c.format))
                << what;
        }
    }

    TEST(settings, reset_to_defaults_keeps_language_and_last_path)
    {
        ConversionSettings settings;
        // Settings are moved away from their defaults first, as a field that the reset forgets can
        // be noticed only if it held another value. A new setting therefore needs a line here as
        // well.
        for (std::int32_t* column : column_fields(settings))
            *column = 99;
        settings.account_number = "NL00TEST";
        settings.currency_code = "USD";
        settings.currency_index = 16;
        settings.mt940_format = 0;
        settings.statement_period = 1;
        settings.date_order = 1;
        settings.sepa_code_credit = "A";
        settings.sepa_code_debit = "B";
        settings.invoice_prefix = "INVOICE";
        settings.language_index = Language::polish;
        settings.last_csv_path = "/home/anna/paypal/2023.csv";

        settings.mt940_dialect = dialect_standard;
        settings.output_format = output_ofx;
        settings.camt_version = camt_version_08;

        reset_to_defaults(settings);

        // Comparing whole objects also covers the fields that have no check of their own.
        ConversionSettings expected = testing::designed_settings();
        expected.language_index = Language::polish;
        expected.last_csv_path = "/home/anna/paypal/2023.csv";
        EXPECT_EQ(settings, expected);
    }

    TEST(settings, column_fields_reach_each_column_once_in_order)
    {
        ConversionSettings settings;
        const auto fields = column_fields(settings);
        // Distinct numbers show both faults at once: a field listed twice would keep the later
        // number and leave another field unset, and two swapped fields would hold each other's
        // number.
        for (std::size_t index = 0; index < fields.size(); ++index)
            *fields[index] = static_cast<std::int32_t>(index + 1);
        EXPECT_EQ(settings.col_date, 1);
        EXPECT_EQ(settings.col_name, 2);
        EXPECT_EQ(settings.col_currency, 3);
        EXPECT_EQ(settings.col_gross, 4);
        EXPECT_EQ(settings.col_fee, 5);
        EXPECT_EQ(settings.col_invoice, 6);
        EXPECT_EQ(settings.col_balance, 7);
        EXPECT_EQ(settings.col_address, 8);
        EXPECT_EQ(settings.col_reference, 9);
        EXPECT_EQ(settings.col_type, 10);
        EXPECT_EQ(column_values(settings),
            (std::array<std::int32_t, 10> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    }

} // namespace
} // namespace kavrel
