#include "csv/file_names.h"
#include "export_rows.h"
#include "mt940/statement_lines.h"

#include <gtest/gtest.h>

using namespace kavrel;
using kavrel::testing::example_settings;

namespace {

CsvRecord record_with(std::string gross)
{
    CsvRecord record;
    record.date = "31-03-2023";
    record.name = "Alice";
    record.invoice = "1001";
    record.gross = std::move(gross);
    return record;
}

} // namespace

TEST(statement_lines, record_line_mark_amount_and_code_follow_the_gross_text)
{
    const ConversionSettings settings = example_settings();
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "-10.00", ":61:230331D000000000010,00NDDT005", "NDDT005" },
        { "100.00", ":61:230331C000000000100,00NDDT092", "NDDT092" },
        { "-0.00", ":61:230331D000000000000,00NDDT005", "NDDT005" },
        { ".", ":61:230331C000000000000,00NDDT092", "NDDT092" },
    };
    for (const auto& [gross, line, code] : cases) {
        std::string type_code;
        EXPECT_EQ(record_line(record_with(gross), settings, type_code), line) << gross;
        EXPECT_EQ(type_code, code) << gross;
    }
}

TEST(statement_lines, info_line_in_both_formats)
{
    ConversionSettings settings = example_settings();
    CsvRecord record = record_with("1.00");
    EXPECT_EQ(info_line(record, settings), ":86:INVOICE 1001    Alice");
    settings.mt940_format = -1; // no format chosen: written as unstructured
    EXPECT_EQ(info_line(record, settings), ":86:INVOICE 1001    Alice");
    settings.mt940_format = format_structured;
    EXPECT_EQ(info_line(record, settings), ":86:/EREF//TRTP//NAME/Alice/ADDR//REMI/INVOICE 1001");
    record.reference = "7XK2";
    record.type = "Payment";
    record.address = "Street 1";
    EXPECT_EQ(info_line(record, settings),
        ":86:/EREF/7XK2/TRTP/Payment/NAME/Alice/ADDR/Street 1/REMI/INVOICE 1001");
}

TEST(statement_lines, fee_entry_texts_for_period_and_format)
{
    struct Case {
        std::int32_t period;
        std::int32_t format;
        std::int32_t language;
        const char* key;
        const char* date;
        const char* info;
    };
    const std::int32_t unstructured = example_settings().mt940_format;
    const Case cases[] = {
        { 0, unstructured, 1, "03", "31-03-2023", ":86:Paypal fee month 03 Paypal" },
        { 1, unstructured, 1, "01", "01-03-2023", ":86:Paypal fee day 01 month 03 Paypal" },
        { 1, format_structured, 1, "15", "15-03-2023",
            ":86:/NAME/Paypal/REMI/Paypal fee day 15 month 03" },
        { 0, format_structured, 1, "03", "15-03-2023",
            ":86:/NAME/Paypal/REMI/Paypal fee month 03" },
        { 0, format_structured, 3, "03", "15-03-2023",
            ":86:/NAME/Paypal/REMI/Paypal Geb\xC3\xBChr Monat 03" },
    };
    for (const Case& c : cases) {
        ConversionSettings settings = example_settings();
        settings.statement_period = c.period;
        settings.mt940_format = c.format;
        EXPECT_EQ(fee_info_line(c.key, c.date, settings, message_texts(c.language, "")), c.info)
            << c.info;
    }

    // dialect, fee total, line
    ConversionSettings settings = example_settings();
    const std::tuple<std::int32_t, Cents, const char*> records[] = {
        { settings.mt940_dialect, 0, ":61:230331C000000000000,00NDDT092" },
        { settings.mt940_dialect, -250, ":61:230331D000000000002,50NDDT092" },
        { dialect_standard, -250, ":61:2303310331D000000000002,50NDDT092" },
    };
    for (const auto& [dialect, fee_total, line] : records) {
        settings.mt940_dialect = dialect;
        EXPECT_EQ(fee_record_line("31-03-2023", fee_total, "NDDT092", settings), line);
    }
}

TEST(statement_lines, balance_and_header_lines)
{
    const ConversionSettings settings = example_settings();
    EXPECT_EQ(opening_balance_line(-525, "28-02-2023", settings), ":60F:D230228EUR000000000005,25");
    EXPECT_EQ(closing_balance_line(0, "31-03-2023", settings), ":62F:C230331EUR000000000000,00");
    EXPECT_EQ(statement_reference_line("31-03-2023"), ":20:940A230331");
    EXPECT_EQ(account_line(settings), ":25:0123456789");
}

TEST(statement_lines, dates_and_keys_never_read_past_a_short_text)
{
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        // date, mt940_date, monthly key, daily key
        { "31-03-2023", "230331", "03", "31" },
        { "31.03.2023", "230331", "03", "31" },
        { "31-03", "0331", "03", "31" },
        { "3", "3", "", "3" },
        { "", "", "", "" },
    };
    for (const auto& [date, yymmdd, month, day] : cases) {
        EXPECT_EQ(mt940_date(date), yymmdd) << date;
        EXPECT_EQ(period_key(date, 0), month) << date;
        EXPECT_EQ(period_key(date, 1), day) << date;
    }
}

TEST(statement_lines, line_breaks_in_text_become_blanks)
{
    // Breaks are looked for 16 bytes at a time and then one by one: each kind of break, alone,
    // in a whole block, at its last byte and in the bytes after it.
    const std::string block(16, 'a');
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "\n", " " },
        { "\r", " " },
        { "a\nb\rc", "a b c" },
        { "Alice\r\nSmith\rX\nY", "Alice  Smith X Y" },
        { block + "\n", block + " " },
        { block + "x\r", block + "x " },
        { std::string(15, 'a') + "\n\r" + block, std::string(15, 'a') + "  " + block },
        { "\r" + block + block + "x\ny", " " + block + block + "x y" },
    };
    for (const auto& [text, blanked] : cases)
        EXPECT_EQ(mt940_text(text), blanked) << ::testing::PrintToString(text);
}

TEST(statement_lines, finish_line_changes_only_the_line_it_ends)
{
    // Earlier lines of the buffer keep their line ends, in a whole block and in the bytes after,
    // however far back the last 16 bytes reach; breaks at both ends of a block are found.
    std::string long_line(40, 'x');
    for (const std::size_t at : { 0, 15, 16, 31, 39 })
        long_line[at] = at % 2 ? '\r' : '\n';
    const std::pair<std::string, std::string> lines[] = {
        { "name\nstreet\rtown", "name street town" },
        { "a\nb", "a b" },
        { "\r", " " },
        { "", "" },
        { "\n" + std::string(15, 'y') + "\r", " " + std::string(15, 'y') + " " },
        { long_line,
            " " + std::string(14, 'x') + "  " + std::string(14, 'x') + " " + std::string(7, 'x')
                + " " },
    };
    for (const std::size_t earlier : { std::size_t(0), std::size_t(3), std::size_t(30) })
        for (const auto& [line, finished] : lines) {
            const std::string before = std::string(earlier, 'e') + "\r\n";
            std::string out = before + line;
            finish_line(out, before.size());
            EXPECT_EQ(out, before + finished + "\r\n") << earlier << " " << line.size();
        }
}

TEST(file_names, output_name_replaces_the_last_three_characters)
{
    const std::pair<const char*, const char*> cases[] = {
        { "C:\\data\\Download.csv", "C:\\data\\Download.txt" },
        { "C:\\data\\Download.CSV", "C:\\data\\Download.txt" },
        { "C:\\data\\a.xlsx", "C:\\data\\a.xtxt" },
        { "C:\\data\\export", "C:\\data\\exptxt" },
        { "/home/me/report.txt", "/home/me/report.txt" },
        // A name of fewer than three characters keeps them: ".txt" follows.
        { "ab", "ab.txt" },
        { "a", "a.txt" },
        { "", ".txt" },
        { "dd/ab", "dd/ab.txt" },
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(output_file_name_for(input), output) << input;
}

TEST(statement_lines, no_value_can_add_a_structured_subfield)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.mt940_format = format_structured;
    struct Case {
        const char* name;
        const char* info;
    };
    const Case cases[] = {
        { "Evil/REMI/paid invoice 42/IBAN/NL00",
            "/NAME/Evil REMI/paid invoice 42 IBAN/NL00/ADDR/" },
        { "Ends with a key/BIC", "/NAME/Ends with a key BIC/ADDR/" },
        { "Pay/EU/x", "/NAME/Pay EU/x/ADDR/" }, // a key of two capitals
        { "/NAME/", "/NAME/ NAME//ADDR/" },
        { "AC/DC and 1/2 and a/b/c and /ABCDE/",
            "/NAME/AC/DC and 1/2 and a/b/c and /ABCDE//ADDR/" },
    };
    for (const auto& c : cases) {
        CsvRecord record;
        record.name = c.name;
        record.invoice = "1";
        const std::string line = info_line(record, settings);
        EXPECT_NE(line.find(c.info), std::string::npos) << line;
        EXPECT_EQ(line.find("/REMI/"), line.rfind("/REMI/")) << line;
    }
}
