/*
 * Checks the MT940 lines from single fields up to a converted export. CsvRecord values go through
 * the reference functions, whose :61: and :86: texts are compared character by character, in the
 * designed dialect and in the standard one. The standard dialect is the stricter: SWIFT X
 * characters, lines of at most longest_line and at most info_lines of them in a field. Other tests
 * cover the mending of text, where inputs are sized around blocks of 16 bytes, and the names of
 * output files. The last test runs convert_export, so that the same rules are seen to hold in a
 * whole file.
 */
#include "convert/export_conversion.h"
#include "convert/file_names.h"
#include "export_rows.h"
#include "language_numbers.h"
#include "mt940/statement_lines.h"
#include "mt940/swift_text.h"
#include "reference/record_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kavrel;
using kavrel::testing::example_settings;

namespace {

// gross is a normalised text, with a point and a leading minus. The fields not set here stay
// empty, which several expected lines show as empty subfields.
CsvRecord record_with(std::string gross)
{
    CsvRecord record;
    record.date = "31-03-2023";
    record.name = "Alice";
    record.invoice = "1001";
    record.gross = std::move(gross);
    return record;
}

std::string swift_text(std::string_view text)
{
    std::string out;
    append_swift_text(out, text);
    return out;
}

// Splits at CR LF. A text that ends with CR LF gives an empty last line, and an empty text gives
// one empty line, so callers that look at a line's first character must test for empty before. For
// "ab\r\n", start moves from 0 to 4, which still equals the size, and the empty rest is added.
std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

ConversionSettings standard_settings(std::int32_t format)
{
    ConversionSettings settings = example_settings();
    settings.mt940_dialect = dialect_standard;
    settings.mt940_format = format;
    return settings;
}

} // namespace

TEST(statement_lines, record_line_mark_amount_and_code_follow_the_gross_text)
{
    const ConversionSettings settings = example_settings();
    // The mark and the code both follow a leading minus, so "-0.00" is D with the debit code
    // although nothing is booked. A text without digits counts as a credit of zero. The amount
    // itself is written without a sign, as twelve digits, a comma and two decimals.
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
    // Structured keeps the key of an empty text, so the subfields stand in the same places in
    // every record: /EREF//TRTP/ is an empty reference. The unstructured form above has no keys at
    // all.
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
    // Under period 0 the key is the month; under period 1 it is the day, and the month is read
    // from the date: key 01 with 01-03-2023 gives "day 01 month 03". Unstructured text names
    // Paypal again at its end, where the structured form has a /NAME/ subfield.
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
        EXPECT_EQ(
            fee_info_line(c.key, c.date, settings, message_texts(as_language(c.language), "")),
            c.info)
            << c.info;
    }

    // dialect, fee total, line
    ConversionSettings settings = example_settings();
    // The fee line writes the code it is given, whatever the sign: -250 is marked D and still has
    // NDDT092. The standard dialect adds the entry date as month and day, so 230331 is followed by
    // 0331. The rows copy the settings' own dialect before the loop overwrites it.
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
    // A negative balance turns into the mark D and an unsigned amount: -525 cents are written as D
    // and 5,25. Zero counts as a credit.
    EXPECT_EQ(opening_balance_line(-525, "28-02-2023", settings), ":60F:D230228EUR000000000005,25");
    EXPECT_EQ(closing_balance_line(0, "31-03-2023", settings), ":62F:C230331EUR000000000000,00");
    EXPECT_EQ(statement_reference_line("31-03-2023"), ":20:940A230331");
    EXPECT_EQ(account_line(settings), ":25:0123456789");
}

TEST(statement_lines, dates_and_keys_never_read_past_a_short_text)
{
    // Day, month and year are taken from fixed places and the separator is not looked at, so dots
    // serve as well as dashes. Places past the end give nothing: "31-03" has no year and becomes
    // 0331, and "3" has a day but no month.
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
    // Breaks are replaced one for one, so CR LF gives two blanks and the length stays the same. In
    // the row of fifteen letters, the LF is the last byte of the first block and the CR the first
    // byte of the next.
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
    // Forty bytes are two blocks of 16 and a rest of 8. The breaks stand at the first and last
    // byte of the first block, at both ends of the second and at the very end, with CR at the odd
    // places and LF at the even ones.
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
    // The text before the line is 2, 5 or 32 bytes long with its CR LF. For a short line, the 16
    // bytes that end the buffer therefore begin inside earlier text, or there are fewer than 16
    // bytes in all.
    for (const std::size_t earlier : { std::size_t(0), std::size_t(3), std::size_t(30) })
        for (const auto& [line, finished] : lines) {
            const std::string before = std::string(earlier, 'e') + "\r\n";
            std::string out = before + line;
            // The second argument is where the line starts; the CR LF just before it must survive,
            // while breaks from there on become blanks. finish_line then adds the line end itself.
            finish_line(out, before.size());
            EXPECT_EQ(out, before + finished + "\r\n") << earlier << " " << line.size();
        }
}

TEST(file_names, output_name_replaces_the_last_three_characters)
{
    // Three characters are replaced whatever they are, not the extension: a.xlsx loses "lsx" and
    // becomes a.xtxt, and a name without a dot loses its last letters. Only the name counts
    // towards the three, not its folder, so dd/ab is too short and gets .txt added.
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

TEST(file_names, a_currency_file_has_the_code_before_the_extension)
{
    // The code goes before the last dot of the name, so out.v2.txt keeps its first dot. Without an
    // extension it goes to the end.
    const std::pair<const char*, const char*> cases[] = {
        { "history.txt", "history_USD.txt" },
        { "/home/me/history.txt", "/home/me/history_USD.txt" },
        { "out.v2.txt", "out.v2_USD.txt" },
        { "out", "out_USD" },
        // A dot of a folder, or the one that starts a hidden file, is no extension.
        { "my.data/out", "my.data/out_USD" },
        { "dd/.hidden", "dd/.hidden_USD" },
        { "dd/.hidden.txt", "dd/.hidden_USD.txt" },
    };
    for (const auto& [output, named] : cases)
        EXPECT_EQ(currency_file_name(output, "USD"), named) << output;
}

TEST(statement_lines, no_value_can_add_a_structured_subfield)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.mt940_format = format_structured;
    struct Case {
        const char* name;
        const char* info;
    };
    // The cases treat a slash, two to four capitals and another slash as a key, and the slash that
    // opens it becomes a blank. Five capitals, digits and small letters are left alone. "/BIC" at
    // the end of a name counts too, because the slash of the /ADDR/ that follows would complete
    // it.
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
        // First and last place are the same, so the value has brought in no second /REMI/ beside
        // the writer's own.
        EXPECT_EQ(line.find("/REMI/"), line.rfind("/REMI/")) << line;
    }
}

TEST(swift_text, letters_are_transliterated_and_kept)
{
    // Latin letters with diacritics read the same with ICU and with the built-in table.
    const std::pair<const char*, const char*> cases[] = {
        { "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "Lukasz Zolc" }, // Łukasz Żółć
        { "M\xC3\xBCller, Hans", "Muller, Hans" },
        { "Stra\xC3\x9F"
          "e",
            "Strasse" },
        { "\xC3\x86r\xC3\xB8 \xC5\x92uvre \xC3\x9Eorn", "AEro OEuvre THorn" }, // Ærø Œuvre Þorn
        { "Fran\xC3\xA7ois \xC3\x85se \xC3\x91"
          "and\xC3\xBA",
            "Francois Ase Nandu" },
        { "Jo\xC3\xABl \xC5\xA0imi\xC4\x87 \xC4\x90or\xC4\x91"
          "e",
            "Joel Simic Dorde" },
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(swift_text(text), written) << text;
}

TEST(swift_text, other_scripts_are_read_in_latin_letters)
{
    // The built-in table knows Latin letters alone, so the rows below hold only in a build with
    // ICU.
    if (!transliterates_every_script())
        GTEST_SKIP() << "built without ICU: only Latin letters are transliterated";
    const std::pair<const char*, const char*> cases[] = {
        { "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9", "Dmitrij" }, // Дмитрий
        { "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", "wang xiao ming" }, // 王小明
        { "\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0", "yamada" }, // やまだ
        { "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "Ellada" }, // Ελλάδα
        // Typographic marks and full-width forms come out as their ASCII kin.
        { "\xE2\x80\x9C"
          "A\xE2\x80\x9D \xE2\x80\x93 B",
            "'A' - B" },
        { "\xEF\xBC\xA1\xEF\xBC\x8F\xEF\xBC\xA2", "A/B" },
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(swift_text(text), written) << text;
}

TEST(swift_text, other_characters_become_their_nearest_or_a_blank)
{
    // A character gives one character, except @, which grows to "(at)". Invalid bytes give a blank
    // apiece, while the three bytes of the euro sign give one for the whole character. The NUL is
    // added as a char because a literal used as a C string would end there.
    const std::pair<std::string, std::string> cases[] = {
        { "az AZ 09 /-?:().,'+", "az AZ 09 /-?:().,'+" },
        { "Smith & Sons", "Smith + Sons" },
        { "shop@example.com", "shop(at)example.com" },
        { "\"Tiny\" `x`", "'Tiny' 'x'" },
        { "a;b!", "a,b." },
        { "[a] {b} <c>", "(a) (b) (c)" },
        { "a\\b|c", "a/b/c" },
        { "snake_case~1", "snake-case-1" },
        { "#1 $2 %3 *4 =5 ^6", " 1  2  3  4  5  6" },
        { std::string("tab\tcr\rlf\nnul") + '\0' + "del\x7F", "tab cr lf nul del " },
        // A character no letter comes of (euro sign) and bytes that are no UTF-8.
        { "5 \xE2\x82\xAC", "5  " },
        { "a\xFF\xC3"
          "b\x80",
            "a  b " },
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(swift_text(text), written) << ::testing::PrintToString(text);
    // Whatever comes in, only X characters come out.
    std::string every_byte;
    // NUL is left to the table above. The counter is an int because an unsigned char would wrap at
    // 255 and the loop would not end.
    for (int byte = 1; byte < 256; ++byte)
        every_byte += static_cast<char>(byte);
    const std::string written = swift_text(every_byte);
    EXPECT_TRUE(std::all_of(written.begin(), written.end(), swift_character)) << written;
}

TEST(statement_lines, text_that_readers_refuse_is_mended_in_the_designed_dialect)
{
    // Letters are kept here, unlike in the X character set; only braces, control characters and
    // pairs of @ are changed. A single @ stays, and a run gets a blank between its signs, so
    // "e@@@f" grows to "e@ @ @f". The row of twenty letters puts the characters to mend past the
    // first 16 bytes.
    const std::pair<std::string, std::string> cases[] = {
        { "{Evil} Corp", "(Evil) Corp" },
        { "a@@b c@d e@@@f", "a@ @b c@d e@ @ @f" },
        { "@@", "@ @" },
        { std::string("tab\tnul") + '\0' + "\x01\x1F\x7F", "tab nul    " },
        { std::string(20, 'x') + "}@@", std::string(20, 'x') + ")@ @" },
        // Letters of every script pass unchanged.
        { "\xC5\x81ukasz \xD0\x94 \xE7\x8E\x8B", "\xC5\x81ukasz \xD0\x94 \xE7\x8E\x8B" },
    };
    for (const auto& [text, mended] : cases)
        EXPECT_EQ(mt940_text(text), mended) << ::testing::PrintToString(text);
}

TEST(statement_lines, texts_to_mend_are_found_in_them_and_not_after_them)
{
    // The lengths put a pair of @ before, across and after the 16-byte boundary. Texts that end in
    // a single @ matter most: the memory behind them starts with another @, and a search that
    // looked too far would see a pair.
    const std::string texts[] = { "", "Anna Nowak", "a@b", "@", "x@", "\xC5\x81ukasz", "{Evil}",
        "tab\there", "\x7F", std::string(15, 'a') + "@@", std::string(15, 'a') + "@",
        std::string(14, 'a') + "@@b", std::string(16, 'a') + "@@", std::string(31, 'a') + "}",
        std::string(40, 'a') + "@" + std::string(20, 'a') };
    for (const std::string& text : texts) {
        // What follows the text would need mending: it must not count.
        const std::string memory = text + "@{}\x01" + std::string(16, '@');
        // The function that mends decides what is expected, so the quick search and the mending
        // cannot drift apart unnoticed.
        const bool expected = mt940_text(text) != text;
        // The flag tells the search whether it may read beyond the text. True is allowed here
        // because 20 more bytes follow in memory; the answer must be the same either way.
        for (const bool readable_after : { true, false })
            EXPECT_EQ(
                may_need_mending(std::string_view(memory).substr(0, text.size()), readable_after),
                expected)
                << ::testing::PrintToString(text) << readable_after;
    }
}

TEST(statement_lines, standard_info_field_is_cut_into_lines_between_subfields_and_words)
{
    CsvRecord record = record_with("1.00");
    record.reference = "1FW22222222222222";
    record.type = "Express Checkout Payment";
    record.name = "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87";
    record.address = "Lindenweg 5, 80331 M\xC3\xBCnchen, Germany";
    record.invoice = "1007";
    // A subfield that does not fit moves to the next line whole. The second line has 58
    // characters, and the 18 of /REMI/INVOICE 1007 would take it past 65.
    EXPECT_EQ(info_line(record, standard_settings(format_structured)),
        ":86:/EREF/1FW22222222222222/TRTP/Express Checkout Payment\r\n"
        "/NAME/Lukasz Zolc/ADDR/Lindenweg 5, 80331 Munchen, Germany\r\n"
        "/REMI/INVOICE 1007");

    // Unstructured: cut at the last blank that fits, which the cut takes; a line that would
    // start with ":" or "-" starts with a blank; a word longer than a line is cut where it is full.
    const ConversionSettings unstructured = standard_settings(example_settings().mt940_format);
    record.invoice = "1";
    record.name = std::string(40, 'a') + " -" + std::string(70, 'b');
    // The first line holds 17 + 40 = 57 characters and breaks at the blank, as the long word
    // cannot join it. The next takes a blank, the dash and 63 letters, which makes 65, and 7 of
    // the 70 are left. Reference, type and address are still set in the record but do not appear
    // in this format.
    EXPECT_EQ(info_line(record, unstructured),
        ":86:INVOICE 1    " + std::string(40, 'a') + "\r\n -" + std::string(63, 'b') + "\r\n"
            + std::string(7, 'b'));
}

TEST(statement_lines, standard_info_field_keeps_reference_and_invoice_in_six_lines_at_most)
{
    std::string description;
    // Numbered words make the place of a cut visible, and 300 characters are enough to overfill
    // the field once two texts share it.
    for (int word = 0; description.size() < 300; ++word)
        description += "word" + std::to_string(word) + ' ';
    CsvRecord record = record_with("1.00");
    record.reference = "9AM00000000000000";
    // Applies the limits that both formats share and returns the lines joined by a blank for the
    // checks below. A blank therefore also stands where a line ended between two subfields.
    const auto lines_for = [&](std::int32_t format) {
        const std::vector<std::string> lines
            = lines_of(info_line(record, standard_settings(format)));
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), longest_line) << line;
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), swift_character)) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        // Exactly six lines, and more than 6 * 55 = 330 characters in all: text is cut because the
        // field is full, not because lines were left half empty.
        EXPECT_EQ(lines.size(), info_lines) << joined;
        EXPECT_GT(joined.size(), info_lines * (longest_line - 10)) << joined;
        return joined;
    };

    // Structured: a long type and a long address give way, the longer first, so that the
    // reference, the name and the invoice stay whole.
    record.type = description;
    record.name = "Alice";
    record.address = "Long Street " + description;
    const std::string structured = lines_for(format_structured);
    // rfind with position 0 looks at the start alone, so this asks whether the text begins so.
    EXPECT_EQ(structured.rfind(":86:/EREF/9AM00000000000000/TRTP/word0 word1 ", 0), 0)
        << structured;
    for (const std::string_view kept : { "/NAME/Alice", "/ADDR/Long Street word0 word1 " })
        EXPECT_NE(structured.find(kept), std::string::npos) << kept << "\n" << structured;
    const std::string end = "/REMI/INVOICE 1001";
    EXPECT_EQ(structured.substr(structured.size() - end.size()), end) << structured;

    // Unstructured: the name comes last and is cut; every cut is at a blank, so the lines joined
    // by one are the text as it began.
    record.name = description + description;
    // More than 600 characters of name against the 6 * 65 = 390 that the field can hold, so the
    // cut must fall inside the name.
    const std::string unstructured = lines_for(example_settings().mt940_format);
    EXPECT_EQ((":86:INVOICE 1001    " + record.name).rfind(unstructured, 0), 0) << unstructured;
}

TEST(statement_lines, standard_dialect_writes_settings_and_language_texts_in_x_characters)
{
    ConversionSettings settings = standard_settings(format_structured);
    // Account number and codes come from the user, so they pass through the same character rules
    // as the names: the underscore becomes a dash and braces become parentheses.
    settings.account_number = "DE89 3704_0044";
    settings.sepa_code_credit = "NDDT{092}";
    EXPECT_EQ(account_line(settings), ":25:DE89 3704-0044");
    std::string code;
    CsvRecord record = record_with("1.00");
    EXPECT_EQ(record_line(record, settings, code), ":61:2303310331C000000000001,00NDDT(092)");
    // A code that would make the line longer than 65 characters is cut there.
    settings.sepa_code_credit = std::string(50, 'N');
    EXPECT_EQ(record_line(record, settings, code).size(), longest_line);
    EXPECT_EQ(
        fee_record_line("31-03-2023", 0, settings.sepa_code_credit, settings).size(), longest_line);
    // The German fee text holds a u with umlaut, the Polish one more.
    EXPECT_EQ(fee_info_line("03", "15-03-2023", settings, message_texts(as_language(3), "")),
        ":86:/NAME/Paypal/REMI/Paypal Gebuhr Monat 03");
    settings.statement_period = 1;
    // The daily text names both the day, from the key, and the month, from the date.
    EXPECT_EQ(fee_info_line("15", "15-03-2023", settings, message_texts(as_language(5), "")),
        ":86:/NAME/Paypal/REMI/Oplata za dzien paypal 15 miesiac 03");
}

TEST(statement_lines, converted_names_in_both_dialects)
{
    const std::string titles = "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net,"
                               "Transaction ID,Balance,Balance Impact,Invoice Number";
    // Gives the fourteen fields in the order of the titles. gross is written as the net amount
    // too, since the fee is zero, and the caller has to pass balances that add up: 1.00, 3.00,
    // 6.00 and 10.00. The values go in as they are, so a quote inside a name must be doubled by
    // the caller.
    const auto row
        = [](const std::string& day, const std::string& name, const std::string& type,
              const std::string& gross, const std::string& balance, const std::string& id) {
              return "\"" + day + "/03/2023\",\"10:00:00\",\"CET\",\"" + name + "\",\"" + type
                  + "\",\"Completed\",\"EUR\",\"" + gross + "\",\"0.00\",\"" + gross + "\",\"" + id
                  + "\",\"" + balance + "\",\"Credit\",\"INV-" + id + "\"\r\n";
          };
    std::string description;
    // Too long for a standard field, which shows that the designed dialect leaves it whole and the
    // standard one cuts it.
    while (description.size() < 300)
        description += "Long description of the goods ";
    const std::string polish = "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87";
    const std::string csv = titles + "\r\n"
        + row("13", "{Evil} Corp", "Payment", "1.00", "1.00", "1AAAAAAAAAAAAAAAA")
        + row("14", "a@@b\x01", "Payment", "2.00", "3.00", "2BBBBBBBBBBBBBBBB")
        + row("15", polish, description, "3.00", "6.00", "3CCCCCCCCCCCCCCCC")
        // Unquoted into a string of its own: looked at apart from the record.
        + row("16", "Say \"\"hi\"\" {x}", "Payment", "4.00", "10.00", "4DDDDDDDDDDDDDDDD");
    {
        ConversionSettings settings = example_settings();
        settings.mt940_dialect = dialect_designed;
        StringSink output;
        ASSERT_TRUE(convert_export(
            text_opener(csv), output, settings, kavrel::testing::english(), ColumnChoice {})
                        .written);
        // The blank after "a@ @b" is the control character at the end of that name.
        for (const std::string_view mended : { "(Evil) Corp", "a@ @b ", "Say \"hi\" (x)" })
            EXPECT_NE(output.text.find(mended), std::string::npos) << mended << "\n" << output.text;
    }
    for (const std::int32_t dialect : { dialect_designed, dialect_standard }) {
        ConversionSettings settings = example_settings();
        settings.mt940_format = format_structured;
        settings.mt940_dialect = dialect;
        StringSink output;
        const ConversionOutcome outcome = convert_export(
            text_opener(csv), output, settings, kavrel::testing::english(), ColumnChoice {});
        ASSERT_TRUE(outcome.written) << dialect;
        const std::string& mt940 = output.text;
        // Neither dialect may let these through, though they replace them differently: "@@"
        // becomes "@ @" in one and "(at)(at)" in the other.
        for (const std::string_view refused : { "{", "}", "@@", "\x01" })
            EXPECT_EQ(mt940.find(refused), std::string::npos) << refused << "\n" << mt940;
        // The reference must stay whole and be followed by the next key, even in the row whose
        // long type has to be shortened.
        for (const std::string_view id :
            { "1AAAAAAAAAAAAAAAA", "2BBBBBBBBBBBBBBBB", "3CCCCCCCCCCCCCCCC" })
            EXPECT_NE(mt940.find("/EREF/" + std::string(id) + "/TRTP/"), std::string::npos)
                << mt940;
        if (dialect == dialect_designed) {
            EXPECT_NE(mt940.find("/NAME/(Evil) Corp/"), std::string::npos) << mt940;
            EXPECT_NE(mt940.find("/NAME/a@ @b /"), std::string::npos) << mt940;
            EXPECT_NE(mt940.find("/NAME/Say \"hi\" (x)/"), std::string::npos) << mt940;
            EXPECT_NE(mt940.find("/NAME/" + polish + "/"), std::string::npos) << mt940;
            // The designed dialect sets no line length, so the text has to be found in one piece.
            EXPECT_NE(mt940.find(description), std::string::npos) << mt940;
            continue;
        }
        // A line may end after each name.
        for (const std::string_view name : { "(Evil) Corp", "a(at)(at)b ", "Lukasz Zolc" })
            EXPECT_NE(mt940.find("/NAME/" + std::string(name)), std::string::npos) << mt940;
        std::size_t info_field_lines = 0;
        // Counts the lines of each :86: field: the tag's own line starts at 1, and lines that open
        // neither with ":" nor with "-" continue it. That test works because the writer puts a
        // blank before a continuation that would start with either. The empty line after the last
        // CR LF is skipped before front() is called.
        for (const std::string& line : lines_of(mt940)) {
            if (line.empty())
                continue;
            EXPECT_LE(line.size(), longest_line) << line;
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), swift_character)) << line;
            if (line.rfind(":86:", 0) == 0) {
                info_field_lines = 1;
            } else if (line.front() != ':' && line.front() != '-') {
                EXPECT_LE(++info_field_lines, info_lines) << mt940;
            }
        }
    }
}
