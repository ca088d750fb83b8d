/*
 * Checks that columns of an export can be found by what stands in them when no title of the header
 * is known. The main tests build or load an export with English titles, replace the titles by
 * made-up words and expect the same columns and the same converted statements from both. Settings
 * are pointed at wrong columns there on purpose, so that a right result has to come from
 * recognition. Other cases mix known and unknown titles, or hold values that must not be taken for
 * a PayPal export. Files written on the way live in a temporary folder for the length of one
 * helper call.
 */
#include "convert/currency_files.h"
#include "convert/export_conversion.h"
#include "convert/outcome_messages.h"
#include "export_rows.h"
#include "language_numbers.h"
#include "paypal/value_recognition.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace kavrel;

namespace {

// Newest first, two currencies, a memo row, a fee, an empty fee, whole numbers and a name with a
// comma, as PayPal's downloads have them.
struct Activity {
    // Day first, which 14/03 and 13/03 in the first rows settle.
    const char* date;
    const char* time;
    const char* name;
    const char* type;
    const char* currency;
    const char* gross;
    // Empty in one row, where net equals gross.
    const char* fee;
    const char* net;
    const char* id;
    const char* invoice;
    const char* balance;
    const char* impact;
};
// The numbers hang together and must be kept so when a row is changed, as recognition relies on
// them. Gross and fee make net: 1,250.00 - 43.90 = 1,206.10. Read upwards, the balance moves by
// net within a currency: 1,510.25 + 1,206.10 = 2,716.35 in EUR and 100.00 + 38.20 = 138.20 in USD.
// The memo row is the exception, its -20.00 leaves 2,010.25 as it was.
constexpr Activity activities[] = {
    { "14/03/2024", "16:05:11", "Jansen, Pieter", "Express Checkout Payment", "EUR", "1,250.00",
        "-43.90", "1,206.10", "7XK21950RT0349213", "INV-0412", "2,716.35", "Credit" },
    { "13/03/2024", "09:12:40", "Anna Nowak", "Website Payment", "USD", "40.00", "-1.80", "38.20",
        "8AB21950RT0349214", "INV-0411", "138.20", "Credit" },
    { "12/03/2024", "18:44:02", "Bank Account", "General Withdrawal", "EUR", "-500.00", "0.00",
        "-500.00", "6DE77114LP0024811", "", "1,510.25", "Debit" },
    { "12/03/2024", "11:00:00", "Shop GmbH", "Authorization", "EUR", "-20.00", "0.00", "-20.00",
        "5DE77114LP0024812", "", "2,010.25", "Memo" },
    { "11/03/2024", "08:30:00", "Müller GmbH", "Website Payment", "EUR", "89.95", "-3.40", "86.55",
        "3BV92811HG1126530", "INV-0410", "2,010.25", "Credit" },
    { "10/03/2024", "07:15:00", "Chloé López", "General Payment", "USD", "100.00", "", "100.00",
        "4CV92811HG1126531", "INV-0409", "100.00", "Credit" },
    { "09/03/2024", "20:01:59", "Inès Martin", "Website Payment", "EUR", "25", "-1.10", "23.90",
        "2HV92811HG1126532", "INV-0408", "1,923.70", "Credit" },
    { "08/03/2024", "13:13:13", "Anna Kowalska", "General Payment", "EUR", "-100.00", "0.00",
        "-100.00", "1JV92811HG1126533", "INV-0407", "1,899.80", "Debit" },
};

std::string quoted(const std::vector<std::string>& fields)
{
    // An empty line means the first field, which gets no comma before it. Quotes inside a field
    // are not doubled, so callers must pass texts without them; a comma such as in "Jansen,
    // Pieter" is kept by the quotes.
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "\"" : ",\"") + field + '"';
    return line + "\r\n";
}

// The default activity download's 41 columns, with the header given.
std::string activity_export(const std::vector<std::string>& header)
{
    std::string csv = quoted(header);
    for (const Activity& a : activities) {
        // Places here count from 0 while settings and layout count columns from 1, so fields[25]
        // is column 26. Places not set stay empty but still get their quotes, which keeps each row
        // at 41 fields.
        std::vector<std::string> fields(41);
        fields[0] = a.date;
        fields[1] = a.time;
        fields[2] = "CET";
        fields[3] = a.name;
        fields[4] = a.type;
        fields[5] = "Completed";
        fields[6] = a.currency;
        fields[7] = a.gross;
        fields[8] = a.fee;
        fields[9] = a.net;
        fields[10] = "buyer@example.com";
        fields[12] = a.id;
        fields[25] = a.invoice;
        fields[29] = a.balance;
        fields[30] = "Dorpsstraat 1";
        fields[40] = a.impact;
        csv += quoted(fields);
    }
    return csv;
}

// The order must match the places filled in activity_export: "Transaction ID" is the title at 12,
// "Invoice Number" the one at 25 and "Balance" the one at 29.
const std::vector<std::string> english_titles = { "Date", "Time", "TimeZone", "Name", "Type",
    "Status", "Currency", "Gross", "Fee", "Net", "From Email Address", "To Email Address",
    "Transaction ID", "Shipping Address", "Address Status", "Item Title", "Item ID",
    "Shipping and Handling Amount", "Insurance Amount", "Sales Tax", "Option 1 Name",
    "Option 1 Value", "Option 2 Name", "Option 2 Value", "Reference Txn ID", "Invoice Number",
    "Custom Number", "Quantity", "Receipt ID", "Balance", "Address Line 1",
    "Address Line 2/District/Neighborhood", "Town/City",
    "State/Province/Region/County/Territory/Prefecture/Republic", "Zip/Postal Code", "Country",
    "Contact Phone Number", "Subject", "Note", "Country Code", "Balance Impact" };

// The same header in a language no table knows.
std::vector<std::string> made_up_titles(std::size_t count)
{
    // The seven words repeat, so the number after them keeps the titles apart: 25 % 7 is 4, which
    // makes "Tulbo 25" the title of column 26.
    const char* const words[] = { "Vrok", "Plenti", "Zasmu", "Kwerd", "Tulbo", "Mirsa", "Gontek" };
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < count; ++i)
        titles.push_back(std::string(words[i % std::size(words)]) + ' ' + std::to_string(i));
    return titles;
}

// Converts from memory to memory with no column choice. A conversion that fails marks the test as
// failed but still returns, so callers go on with whatever text there is.
std::string converted(const std::string& csv, const ConversionSettings& settings)
{
    StringSink output;
    const ConversionOutcome outcome = convert_export(
        text_opener(csv), output, settings, kavrel::testing::english(), ColumnChoice {});
    EXPECT_TRUE(outcome.written) << csv;
    return output.text;
}

} // namespace

TEST(value_recognition, a_header_in_an_unknown_language_converts_as_its_english_twin)
{
    ASSERT_EQ(english_titles.size(), 41u);
    const std::string english = activity_export(english_titles);
    const std::string made_up = activity_export(made_up_titles(41));
    for (const std::int32_t format :
        { format_structured, kavrel::testing::example_settings().mt940_format })
        for (const char* currency : { "EUR", "USD" }) {
            // A fresh copy for each round, so that no change is carried from one format or
            // currency to the next.
            ConversionSettings settings = kavrel::testing::example_settings();
            settings.mt940_format = format;
            settings.currency_code = currency;
            // Columns that the settings would place elsewhere: only recognition puts them right.
            settings.col_name = 2;
            settings.col_invoice = 2;
            settings.col_balance = 2;
            settings.col_address = 2;
            settings.col_type = 2;
            const std::string expected = converted(english, settings);
            // :62F: is the MT940 tag of the closing balance. Without this check two outputs that
            // hold no statement would count as equal.
            ASSERT_NE(expected.find(":62F:"), std::string::npos) << expected;
            EXPECT_EQ(converted(made_up, settings), expected) << format << currency;
        }
}

TEST(value_recognition, says_which_columns_the_values_found)
{
    const std::string csv = activity_export(made_up_titles(41));
    const auto reading = read_export(
        text_opener(csv), kavrel::testing::example_settings(), ColumnChoice {}, false);
    ASSERT_TRUE(reading);
    const ExportLayout& layout = reading->layout;
    ASSERT_TRUE(layout.recognised());
    // Column numbers start at 1, so the transaction number at fields[12] is 13.
    const std::pair<ExportValue, std::int32_t> values[] = { { ExportValue::date, 1 },
        { ExportValue::time, 2 }, { ExportValue::time_zone, 3 }, { ExportValue::currency, 7 },
        { ExportValue::gross, 8 }, { ExportValue::fee, 9 }, { ExportValue::net, 10 },
        { ExportValue::transaction_id, 13 }, { ExportValue::balance, 30 },
        { ExportValue::balance_impact, 41 }, { ExportValue::name, 4 }, { ExportValue::type, 5 } };
    for (const auto& [value, column] : values) {
        EXPECT_EQ(layout.column(value).column, column) << value_name(value);
        EXPECT_EQ(layout.column(value).found_by, ExportColumn::FoundBy::values)
            << value_name(value);
    }
    // The invoice number is the exception: it is placed by position, at column 26, and carries
    // that column's title from the header.
    EXPECT_EQ(layout.column(ExportValue::invoice).column, 26);
    EXPECT_EQ(layout.column(ExportValue::invoice).found_by, ExportColumn::FoundBy::position);
    EXPECT_EQ(layout.column(ExportValue::invoice).title, "Tulbo 25");
    EXPECT_EQ(layout.language, ExportLanguage::unknown);
    EXPECT_NE(recognition_line(*reading, as_language(1)).find("columns found by their values"),
        std::string::npos)
        << recognition_line(*reading, as_language(1));
}

TEST(value_recognition, values_without_a_paypal_shape_recognise_nothing)
{
    // A bank's export: a date and one amount, no gross + fee = net.
    const std::string bank = "Buchung,Wert,Betrag,Text\r\n"
                             "01.03.2024,01.03.2024,\"-12,50\",Miete\r\n"
                             "02.03.2024,02.03.2024,\"100,00\",Gehalt\r\n";
    // The file can be read, so a reading is returned; what fails is the layout, as no two amounts
    // here add up to a third.
    const auto reading = read_export(
        text_opener(bank), kavrel::testing::example_settings(), ColumnChoice {}, false);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->layout.recognised());
    // A header that titles recognise is not looked at again.
    const auto english = read_export(text_opener(activity_export(english_titles)),
        kavrel::testing::example_settings(), ColumnChoice {}, false);
    ASSERT_TRUE(english);
    for (const ExportColumn& column : english->layout.columns)
        EXPECT_EQ(column.found_by, ExportColumn::FoundBy::title);
}

TEST(value_recognition, titles_of_more_languages_confirm_what_the_values_find)
{
    struct Case {
        const char* description;
        // Titles of the columns 8 to 13; the others are in no language.
        std::vector<std::string> titles;
        ExportLanguage language;
        ExportFamily family;
    };
    const Case cases[] = {
        { "Brazilian Portuguese activity",
            { "Valor bruto", "Tarifa", "Líquido", "Vrok", "Plenti", "Saldo" },
            ExportLanguage::portuguese, ExportFamily::activity_custom },
        { "Dutch short activity", { "Bedrag", "Kosten", "Totaal", "Wisselkoers", "Zasmu", "Saldo" },
            ExportLanguage::dutch, ExportFamily::personal },
    };
    for (const Case& test : cases) {
        std::vector<std::string> header = made_up_titles(14);
        // Column 8 is at place 7. The six known titles replace made-up ones, so date, currency and
        // transaction number still have titles in no language.
        std::copy(test.titles.begin(), test.titles.end(), header.begin() + 7);
        std::string csv = quoted(header);
        // Fourteen fields to match the header: the two empty ones are columns 11 and 12, then the
        // balance at 13 and the transaction number at 14.
        for (const Activity& a : activities)
            csv += quoted({ a.date, a.time, "CET", a.name, a.type, "Completed", a.currency, a.gross,
                a.fee, a.net, "", "", a.balance, a.id });
        const auto reading = read_export(
            text_opener(csv), kavrel::testing::example_settings(), ColumnChoice {}, false);
        ASSERT_TRUE(reading) << test.description;
        const ExportLayout& layout = reading->layout;
        EXPECT_TRUE(layout.recognised()) << test.description;
        EXPECT_EQ(layout.language, test.language) << test.description;
        EXPECT_EQ(layout.family, test.family) << test.description;
        // Columns with a known title count as found by title even though their values fit too,
        // while the date in the same file is found by its values.
        for (const auto& [value, column] :
            { std::pair { ExportValue::gross, 8 }, { ExportValue::fee, 9 },
                { ExportValue::net, 10 }, { ExportValue::balance, 13 } }) {
            EXPECT_EQ(layout.column(value).column, column) << test.description << value_name(value);
            EXPECT_EQ(layout.column(value).found_by, ExportColumn::FoundBy::title)
                << test.description << value_name(value);
        }
        EXPECT_EQ(layout.column(ExportValue::date).found_by, ExportColumn::FoundBy::values)
            << test.description;
        EXPECT_EQ(layout.column(ExportValue::transaction_id).column, 14) << test.description;
    }
}

namespace {

// The files --currency all writes for an export, by currency.
std::vector<std::pair<std::string, std::string>> each_currency(
    const std::string& csv, const ConversionSettings& settings)
{
    // The folder and the files in it go when the function returns, so their contents are read into
    // the result before that.
    const kavrel::testing::TempDir folder;
    const std::string input = folder.write("export.csv", csv);
    const EachCurrencyOutcome each = convert_each_currency(input, folder.file("statements.txt"),
        settings, kavrel::testing::english(), ColumnChoice {});
    EXPECT_FALSE(each.error);
    std::vector<std::pair<std::string, std::string>> files;
    // The order of the conversions is kept, so comparing two results compares the order of the
    // currencies as well as codes and contents. One that was not written fails the test and is
    // left out.
    for (const CurrencyConversion& conversion : each.conversions) {
        EXPECT_TRUE(conversion.outcome.written) << conversion.code;
        if (conversion.outcome.written)
            files.emplace_back(
                conversion.code, kavrel::testing::read_file(conversion.output_file_name));
    }
    return files;
}

} // namespace

TEST(value_recognition, every_family_in_a_made_up_language_converts_as_its_english_twin)
{
    struct Case {
        const char* fixture;
        ExportFamily family;
        const char* currency; // one of the two in the file
        // Values the export's values cannot place: the settings do, here where the English
        // titles put them.
        std::vector<std::pair<ExportValue, std::int32_t>> undecided;
    };
    // A file with an entry in the last place has values that recognition leaves to the settings:
    // in old_history.csv the invoice at column 32 and the address at 36.
    const Case cases[] = {
        { "activity.csv", ExportFamily::activity, "USD", {} },
        { "statement.csv", ExportFamily::statement, "EUR", {} },
        { "old_history.csv", ExportFamily::old_history, "GBP",
            { { ExportValue::invoice, 32 }, { ExportValue::address, 36 } } },
        { "simple_old.csv", ExportFamily::simple, "GBP", {} },
        { "simple_2024.csv", ExportFamily::simple, "EUR", {} },
        { "personal.csv", ExportFamily::personal, "USD", {} },
    };
    for (const Case& test : cases) {
        const std::string english
            = kavrel::testing::data_file(std::string("families/") + test.fixture);
        const std::string made_up = kavrel::testing::made_up_header(english);
        ConversionSettings settings = kavrel::testing::example_settings();
        // Every configured column on the time: only recognition puts the values right.
        const auto fields = column_fields(settings);
        // column_fields gives pointers into settings, so writing through them changes settings
        // itself. settings must stay in place while fields is in use.
        for (std::int32_t* column : fields)
            *column = 2;
        const auto undecided = [&](ExportValue value) {
            return std::any_of(test.undecided.begin(), test.undecided.end(),
                [&](const auto& given) { return given.first == value; });
        };
        // configured_values and fields run in the same order, so one index serves both. This puts
        // right the columns that the loop above has spoiled and that recognition cannot find.
        for (std::size_t i = 0; i < configured_values.size(); ++i)
            for (const auto& [value, column] : test.undecided)
                if (value == configured_values[i])
                    *fields[i] = column;

        const auto reading = read_export(text_opener(made_up), settings, ColumnChoice {}, false);
        ASSERT_TRUE(reading) << test.fixture;
        const ExportLayout& layout = reading->layout;
        ASSERT_TRUE(layout.recognised()) << test.fixture;
        // The twin gets the same settings, so the titles are the single thing in which the two
        // readings differ.
        const auto titled = read_export(text_opener(english), settings, ColumnChoice {}, false);
        ASSERT_TRUE(titled) << test.fixture;
        // The columns read are the English twin's; the status is read for nothing, and values
        // do not look for it.
        for (std::size_t i = 0; i < export_value_count; ++i) {
            const auto value = static_cast<ExportValue>(i);
            if (value == ExportValue::status)
                continue;
            EXPECT_EQ(reading->columns[i], titled->columns[i])
                << test.fixture << ' ' << value_name(value);
        }
        EXPECT_EQ(layout.family, test.family) << test.fixture;
        EXPECT_EQ(layout.language, ExportLanguage::unknown) << test.fixture;
        // No title is known, so a value that is neither found nor known to be absent still
        // stands as found by title: the settings place it.
        for (const ExportValue value : configured_values)
            EXPECT_EQ(
                layout.column(value).found_by == ExportColumn::FoundBy::title, undecided(value))
                << test.fixture << ' ' << value_name(value);
        EXPECT_NE(recognition_line(*reading, as_language(1)).find("columns found by their values"),
            std::string::npos)
            << test.fixture << ": " << recognition_line(*reading, as_language(1));

        for (const std::int32_t format : { format_structured, format_unstructured }) {
            settings.mt940_format = format;
            settings.currency_code = test.currency;
            const std::string expected = converted(english, settings);
            ASSERT_NE(expected.find(":62F:"), std::string::npos) << test.fixture << expected;
            EXPECT_EQ(converted(made_up, settings), expected) << test.fixture << ' ' << format;
            const auto expected_files = each_currency(english, settings);
            // Each fixture holds two currencies, so two files are due; the count is checked first
            // because two empty lists would also be equal.
            ASSERT_EQ(expected_files.size(), 2u) << test.fixture;
            EXPECT_EQ(each_currency(made_up, settings), expected_files)
                << test.fixture << ' ' << format;
        }
    }
}

// Without fee and net there is no sum within a row to test, so the amount is recognised by the
// running balance between rows of the same currency.
TEST(value_recognition, one_amount_column_needs_a_balance_that_follows_it)
{
    struct Case {
        const char* description;
        std::vector<std::string> rows; // date, currency, amount, balance, text
        bool recognised;
    };
    // In the first case the oldest EUR row gives 100.00 and the next 100.00 - 12.50 = 87.50; in
    // USD 5.00 goes to 0.00 and then to 20.00. That is three agreeing pairs across two currencies.
    // In the last case 87.50 + 20.00 = 107.50 is the one pair, since USD has a single row there,
    // and one is not enough.
    const Case cases[] = {
        { "balance follows the amount per currency, newest first",
            { "05/03/2024,EUR,-12.50,87.50,Vrok", "04/03/2024,USD,20.00,20.00,Plenti",
                "03/03/2024,EUR,100.00,100.00,Zasmu", "02/03/2024,USD,-5.00,0.00,Kwerd",
                "01/03/2024,USD,5.00,5.00,Tulbo" },
            true },
        { "balance unrelated to the amount",
            { "01/03/2024,EUR,-12.50,87.50,Vrok", "02/03/2024,EUR,20.00,50.00,Plenti",
                "03/03/2024,EUR,100.00,10.00,Zasmu", "04/03/2024,EUR,-5.00,30.00,Kwerd" },
            false },
        // One pair of rows per currency that agrees may be chance.
        { "a single pair agrees",
            { "01/03/2024,EUR,-12.50,87.50,Vrok", "02/03/2024,EUR,20.00,107.50,Plenti",
                "03/03/2024,USD,100.00,10.00,Zasmu" },
            false },
    };
    for (const Case& test : cases) {
        std::string csv = "Vrok,Plenti,Zasmu,Kwerd,Tulbo\n";
        for (const std::string& row : test.rows)
            csv += row + '\n';
        const auto reading = read_export(
            text_opener(csv), kavrel::testing::example_settings(), ColumnChoice {}, false);
        ASSERT_TRUE(reading) << test.description;
        const ExportLayout& layout = reading->layout;
        EXPECT_EQ(layout.recognised(), test.recognised) << test.description;
        // An unrecognised layout makes no promise about its columns, so nothing more is asked of
        // it.
        if (!test.recognised)
            continue;
        EXPECT_EQ(layout.family, ExportFamily::simple);
        EXPECT_EQ(layout.column(ExportValue::gross).column, 3);
        EXPECT_EQ(layout.column(ExportValue::balance).column, 4);
        // No fee or net column, not even where the settings point (the fee in column 9).
        EXPECT_EQ(reading->columns[index_of(ExportValue::fee)], 0);
        // 0 stands for no column, as real ones count from 1.
        EXPECT_EQ(reading->columns[index_of(ExportValue::net)], 0);
    }
}
