/*
 * Checks that exports in UTF-16, Windows-1252 or tab-separated form reach the converter as the
 * same UTF-8 CSV as their plain twins, and that encodings which are not read are refused by name.
 * Helpers build the bytes from UTF-8 literals: code_points feeds utf16 and windows_1252, joined
 * lays out rows, and decoded runs bytes through a TextDecoder. The tests climb from text_form over
 * the decoder to whole conversions, the command line and TextFileOpener. Cases within a test reuse
 * one file name in its TempDir, so each result is taken before the next write.
 */
#include "cli/cli.h"
#include "convert/export_conversion.h"
#include "export_rows.h"
#include "io/text_encoding.h"
#include "lang/io_messages.h"
#include "language_numbers.h"
#include "paypal/layout_check.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace kavrel;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;

namespace {

// The code points of UTF-8 text (the tests write only valid text).
std::u32string code_points(std::string_view utf8)
{
    std::u32string points;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // The lead byte alone gives the letter's length, and its mask keeps the payload bits: ü is
        // C3 BC, so length 2, C3 & 1F is 3, and 3 << 6 | 3C is FC. The following bytes are read
        // without looking at the end of the view, so the text must not stop inside a letter.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            point = point << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        points += point;
        at += length;
    }
    return points;
}

// Writes no byte order mark; callers put FF FE or FE FF in front where a case wants one, which
// lets the unmarked cases use the same helper.
std::string utf16(std::string_view utf8, bool little_endian)
{
    std::string bytes;
    const auto unit = [&](char32_t value) {
        const auto high = static_cast<char>(value >> 8 & 0xFF);
        const auto low = static_cast<char>(value & 0xFF);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    };
    for (const char32_t point : code_points(utf8)) {
        if (point < 0x10000) {
            unit(point);
        } else {
            // Points past FFFF take a surrogate pair: the G clef is 1D11E, less 10000 it is D11E,
            // whose top bits 34 give D834 and low ten bits 11E give DD1E.
            unit(0xD800 + ((point - 0x10000) >> 10));
            unit(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

// Windows-1252 of text whose letters are Latin-1 or the euro sign.
std::string windows_1252(std::string_view utf8)
{
    std::string bytes;
    // A point other than the euro is cut to its low byte: ü (FC) stays FC, but Ω (3A9) would turn
    // into A9, so text for this helper must keep to the letters named above.
    for (const char32_t point : code_points(utf8))
        bytes += static_cast<char>(point == 0x20AC ? 0x80 : point);
    return bytes;
}

// Feeds the decoder in pieces of the given size, so a test can put a cut inside a unit, a letter
// or a quoted field; 0 means all bytes in one feed.
std::string decoded(std::string_view bytes, const TextForm& form, std::size_t piece = 0)
{
    TextDecoder decoder(form);
    std::string out;
    if (piece == 0)
        piece = bytes.size() + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        decoder.feed(bytes.substr(at, piece), out);
    // The decoder may still hold half a unit or an open field, so finish must follow the last
    // feed; the broken UTF-16 case gets its last replacement character from a byte with no
    // partner.
    decoder.finish(out);
    return out;
}

// Marked UTF-16 input is expected to decode with this mark in front, while Windows-1252 input,
// having no mark, is expected without it.
const std::string bom = "\xEF\xBB\xBF";

// A German activity export, newest first, with names and titles beyond ASCII.
const std::vector<std::vector<std::string>> german_export {
    { "Datum", "Uhrzeit", "Zeitzone", "Name", "Typ", "Status", "Währung", "Brutto", "Gebühr",
        "Netto", "Transaktionscode", "Rechnungsnummer", "Guthaben" },
    { "28.02.2023", "10:00:00", "MEZ", "Café Zoë", "Website-Zahlung", "Abgeschlossen", "EUR",
        "-20,00", "0,00", "-20,00", "3TX", "R-3", "72,50" },
    { "14.02.2023", "09:00:00", "MEZ", "Jürgen Müller", "Zahlung, Rückerstattung", "Abgeschlossen",
        "EUR", "100,00", "-7,50", "92,50", "2TX", "R-2", "92,50" },
    { "01.02.2023", "08:00:00", "MEZ", "Weiß € Söhne", "Website-Zahlung", "Abgeschlossen", "USD",
        "5,00", "0,00", "5,00", "1TX", "", "5,00" },
};

// Quotes inside a field are not doubled, so rows must hold none. Without quoting, the comma in
// -20,00 does no harm only because the separator is then a tab.
std::string joined(const std::vector<std::vector<std::string>>& rows, char separator, bool quoted)
{
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += separator;
            text += quoted ? "\"" + row[i] + "\"" : row[i];
        }
        text += "\r\n";
    }
    return text;
}

ConversionSettings settings_in(std::string currency)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.currency_code = std::move(currency);
    return settings;
}

} // namespace

TEST(text_form, is_told_by_the_byte_order_mark_or_by_what_the_bytes_are)
{
    // Cases with zero bytes give their length, since a zero would end a plain literal. The
    // Windows-1250 text is split after 8F and 9F because the d and b that follow are hex digits
    // and would join the escape. A comma in a later line leaves a file tab-separated; one in the
    // first line beside the tab does not.
    const struct {
        const char* name;
        std::string start;
        TextEncoding encoding;
        bool tab_separated;
        std::string unread;
    } cases[] = {
        { "UTF-8", "Date,Name\r\n1,Jürgen\r\n", TextEncoding::utf8, false, "" },
        { "UTF-8 with BOM", bom + "Datum,Gebühr\r\n", TextEncoding::utf8, false, "" },
        { "ASCII", "Date,Name\r\n", TextEncoding::utf8, false, "" },
        { "UTF-8 tabs", "Date\tName\r\n1\tA,B\r\n", TextEncoding::utf8, true, "" },
        { "UTF-8 tabs and commas", "Date,Name\tX\r\n", TextEncoding::utf8, false, "" },
        { "UTF-16 LE", "\xFF\xFE" + utf16("Datum,Gebühr\r\n", true), TextEncoding::utf16_le, false,
            "" },
        { "UTF-16 BE", "\xFE\xFF" + utf16("Datum,Gebühr\r\n", false), TextEncoding::utf16_be, false,
            "" },
        { "UTF-16 LE tabs", "\xFF\xFE" + utf16("Datum\tGebühr\r\n", true), TextEncoding::utf16_le,
            true, "" },
        { "UTF-16 LE unmarked", utf16("Date,Name\r\n", true), TextEncoding::utf16_le, false, "" },
        { "UTF-16 BE unmarked", utf16("Date,Name\r\n", false), TextEncoding::utf16_be, false, "" },
        { "Windows-1252", windows_1252("Datum,Gebühr\r\n"), TextEncoding::windows_1252, false, "" },
        { "Windows-1252 tabs", windows_1252("Datum\tWährung\r\n"), TextEncoding::windows_1252, true,
            "" },
        // A letter cut off by the end of the sample is no evidence; at the end of the file it is.
        { "UTF-8 cut off", "Name\r\nJ\xC3", TextEncoding::utf8, false, "" },
        { "UTF-32 LE", std::string("\xFF\xFE\0\0D\0\0\0", 8), TextEncoding::utf8, false,
            "UTF-32 (little-endian)" },
        { "UTF-32 BE", std::string("\0\0\xFE\xFF\0\0\0D", 8), TextEncoding::utf8, false,
            "UTF-32 (big-endian)" },
        { "UTF-32 LE unmarked", std::string("D\0\0\0a\0\0\0", 8), TextEncoding::utf8, false,
            "UTF-32 (little-endian)" },
        { "UTF-7", "+/v8-Date", TextEncoding::utf8, false, "UTF-7" },
        { "GB 18030", "\x84\x31\x95\x33", TextEncoding::utf8, false, "GB 18030" },
        // Zero bytes make no text of any 8-bit encoding: read as they are.
        { "binary", std::string("h\x81\0\xFF\0\0\x01\x9D", 8), TextEncoding::utf8, false, "" },
        // Windows-1250 writes Ź as 8F, a byte Windows-1252 leaves out.
        { "Windows-1250",
            "Nazwa\r\n\x8F"
            "d\x9F"
            "b\xB3o\r\n",
            TextEncoding::utf8, false, "an 8-bit code page other than Windows-1252" },
    };
    for (const auto& c : cases) {
        // The flag tells text_form whether the sample is the complete file. Only the cut-off case
        // passes false, so its lone C3 may be the first half of a letter still to come.
        const bool whole = std::string_view(c.name) != "UTF-8 cut off";
        const TextForm form = text_form(c.start, whole);
        EXPECT_EQ(form.unread, c.unread) << c.name;
        // For a form that is not read only its name matters; the encoding and tab entries of those
        // cases are not compared.
        if (!c.unread.empty())
            continue;
        EXPECT_EQ(form.encoding, c.encoding) << c.name;
        EXPECT_EQ(form.tab_separated, c.tab_separated) << c.name;
    }
    // The same bytes as the cut-off case, now as a whole file: nothing can follow C3, so it is no
    // UTF-8 and counts as a Windows-1252 letter.
    EXPECT_EQ(text_form("Name\r\nJ\xC3", true).encoding, TextEncoding::windows_1252);
}

TEST(text_decoder, gives_the_same_utf8_in_pieces_of_any_size)
{
    // The G clef needs two UTF-16 units.
    const std::string text = "Datum,Name\r\n1,Jürgen € 𝄞 Ωmega\r\n";
    // In the broken case 41 00 is A, 00 D8 is a high half without its partner, 42 00 is B and 43
    // is half a unit, so two replacement characters (EF BF BD) come out.
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::string expected;
    } cases[] = {
        { "UTF-16 LE", "\xFF\xFE" + utf16(text, true), TextEncoding::utf16_le, bom + text },
        { "UTF-16 BE", "\xFE\xFF" + utf16(text, false), TextEncoding::utf16_be, bom + text },
        { "Windows-1252", windows_1252("Datum,Name\r\n1,Jürgen € Weiß\r\n"),
            TextEncoding::windows_1252, "Datum,Name\r\n1,Jürgen € Weiß\r\n" },
        // A lone half of a pair and a byte left over do not decode.
        { "UTF-16 LE broken",
            std::string("A\0\x00\xD8"
                        "B\0C",
                7),
            TextEncoding::utf16_le,
            "A\xEF\xBF\xBD"
            "B\xEF\xBF\xBD" },
        { "UTF-16 BE low half alone", std::string("\xDC\x00\0A", 4), TextEncoding::utf16_be,
            "\xEF\xBF\xBD"
            "A" },
        { "Windows-1252 gap", "a\x81z", TextEncoding::windows_1252, "a\xEF\xBF\xBDz" },
    };
    // Pieces of one byte split each UTF-16 unit and the G clef's pair; pieces of three cut
    // alternately inside a unit and between two.
    for (const auto& c : cases)
        for (const std::size_t piece : { std::size_t(0), std::size_t(1), std::size_t(3) }) {
            TextForm form;
            form.encoding = c.encoding;
            EXPECT_EQ(decoded(c.bytes, form, piece), c.expected) << c.name << ", pieces " << piece;
        }
}

TEST(text_decoder, tab_separated_records_become_quoted_csv)
{
    // Each field comes out quoted: outer quotes are taken off and put back, and a quote inside an
    // unquoted field is doubled. Line ends and blank records pass as they are, and a quote still
    // open at the end is closed.
    const struct {
        std::string tabs;
        std::string csv;
    } cases[] = {
        { "a\tb\r\n", "\"a\",\"b\"\r\n" },
        { "a,1\t\"x\ty\"\t\r\n", "\"a,1\",\"x\ty\",\"\"\r\n" },
        { "\t\n\"say \"\"hi\"\"\"\tq\"q\n", "\"\",\"\"\n\"say \"\"hi\"\"\",\"q\"\"q\"\n" },
        { "\"multi\r\nline\"\tz", "\"multi\r\nline\",\"z\"" },
        { "\"open", "\"open\"" },
        { "\"a\"b\tc\n\n", "\"ab\",\"c\"\n\n" },
        { bom + "Datum\tName\r\n", bom + "\"Datum\",\"Name\"\r\n" },
        // A letter whose UTF-8 starts as the mark does is text.
        { "\xEF\xBC\xA1\tb", "\"\xEF\xBC\xA1\",\"b\"" },
    };
    for (const auto& c : cases)
        for (const std::size_t piece : { std::size_t(0), std::size_t(1) }) {
            TextForm form;
            form.tab_separated = true;
            EXPECT_EQ(decoded(c.tabs, form, piece), c.csv) << c.tabs << ", pieces " << piece;
        }
}

TEST(encodings, every_form_converts_to_the_statements_of_its_utf8_twin)
{
    TempDir folder;
    // The tab form needs no quotes, and the decoder quotes each field it reads, so its result
    // equals the quoted comma text; that is why the tab cases have csv as their twin.
    const std::string csv = joined(german_export, ',', true);
    const std::string tabs = joined(german_export, '\t', false);
    const struct {
        const char* name;
        std::string bytes;
        std::string twin;
    } cases[] = {
        { "UTF-16 LE", "\xFF\xFE" + utf16(csv, true), bom + csv },
        { "UTF-16 BE", "\xFE\xFF" + utf16(csv, false), bom + csv },
        { "UTF-16 LE tab-separated", "\xFF\xFE" + utf16(tabs, true), bom + csv },
        { "Windows-1252", windows_1252(csv), csv },
        { "Windows-1252 tab-separated", windows_1252(tabs), csv },
        { "UTF-8 tab-separated", tabs, csv },
    };
    // Each call writes the same two paths, so the output is read back before the next one. A
    // lambda that returns a value cannot use ASSERT, so failures are recorded with EXPECT and give
    // an empty text.
    const auto convert = [&](const std::string& bytes, const std::string& currency) {
        const std::string input = folder.write("export.csv", bytes);
        const std::string output = folder.file("export.txt");
        const ConversionOutcome outcome = convert_export_file(
            input, output, settings_in(currency), kavrel::testing::english(), ColumnChoice {});
        EXPECT_FALSE(outcome.error) << (outcome.error ? describe(*outcome.error) : "");
        EXPECT_TRUE(outcome.written);
        EXPECT_TRUE(outcome.reading.columns_recognised);
        EXPECT_EQ(outcome.balance.count, 0u);
        return outcome.written ? read_file(output) : std::string();
    };
    for (const std::string currency : { "EUR", "USD" }) {
        for (const auto& c : cases) {
            const std::string expected = convert(c.twin, currency);
            // The names come out in UTF-8, as they stand in the twin.
            ASSERT_NE(
                expected.find(currency == "EUR" ? "Café Zoë" : "Weiß € Söhne"), std::string::npos)
                << expected;
            // Two failed conversions would both be empty and compare equal; the search for a name
            // above rules that out.
            EXPECT_EQ(convert(c.bytes, currency), expected) << c.name << ' ' << currency;
        }
    }
}

TEST(encodings, an_encoding_that_is_not_read_is_named_wherever_the_file_is_read)
{
    TempDir folder;
    // FF FE also opens UTF-16 little-endian; the two zero bytes after it make this the UTF-32
    // mark. Each ASCII character then takes four bytes, itself and three zeros.
    const std::string input = folder.write(
        "export.csv", std::string("\xFF\xFE\0\0", 4) + [] {
            std::string bytes;
            for (const char c : std::string("\"Date\",\"Name\"\r\n"))
                bytes += std::string(1, c) + std::string(3, '\0');
            return bytes;
        }());
    // The part of the message after the file's name, which the conversion, the layout check and
    // the three command lines below must give word for word.
    const std::string reason
        = "it is written in UTF-32 (little-endian), which Kavrel does not read; save it as CSV "
          "(UTF-8)";
    const ConversionOutcome outcome = convert_export_file(input, folder.file("export.txt"),
        settings_in("EUR"), kavrel::testing::english(), ColumnChoice {});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, IoError::Kind::read);
    EXPECT_EQ(describe(*outcome.error), "Unable to read file \"" + input + "\": " + reason);
    EXPECT_EQ(describe(*outcome.error, as_language(3)),
        "Die Datei „" + input
            + "“ kann nicht gelesen werden: sie ist in UTF-32 (little-endian) geschrieben, das "
              "Kavrel nicht liest; speichern Sie sie als CSV (UTF-8)");
    // The refusal comes before any column is judged and before an output exists, so neither
    // misfits nor a file may be left.
    EXPECT_TRUE(outcome.misfits.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("export.txt")));

    const auto layout = layout_check(input);
    ASSERT_FALSE(layout.has_value());
    EXPECT_EQ(layout.error().reason, reason);

    const auto reading = read_export(file_opener(input), settings_in("EUR"), ColumnChoice {}, true);
    ASSERT_FALSE(reading.has_value());
    EXPECT_EQ(reading.error().encoding, "UTF-32 (little-endian)");

    const auto start = text_file_start(input);
    ASSERT_FALSE(start.has_value());
    EXPECT_EQ(start.error().encoding, "UTF-32 (little-endian)");

    // The plain conversion, --describe and --layout must all end with the same exit code and with
    // exactly one line on err.
    for (const std::vector<std::string>& args :
        { std::vector<std::string> { input }, std::vector<std::string> { "--describe", input },
            std::vector<std::string> { "--layout", input } }) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(run_cli(args, out, err), exit_bad_input) << args.front();
        EXPECT_EQ(err.str(), "Unable to read file \"" + input + "\": " + reason + "\n")
            << args.front();
    }
}

TEST(encodings, another_code_page_is_named_in_the_language_in_use)
{
    TempDir folder;
    const std::string input = folder.write("export.csv",
        "Nazwa\r\n\x8F"
        "d\x9F"
        "b\xB3o\r\n");
    const auto layout = layout_check(input);
    ASSERT_FALSE(layout.has_value());
    // Unlike UTF-32, which keeps its name in the German message, this encoding is named by a
    // phrase that must itself be translated.
    EXPECT_EQ(describe(layout.error(), as_language(5)),
        "Nie można odczytać pliku „" + input
            + "”: jest zapisany w kodowaniu 8-bitowym innym niż Windows-1252, którego Kavrel nie "
              "odczytuje; zapisz go jako CSV (UTF-8)");
}

TEST(encodings, a_rewritten_text_past_the_memory_limit_reads_alike_from_a_temporary_file)
{
    TempDir folder;
    std::vector<std::vector<std::string>> rows { german_export.front() };
    // 28 days of 40 rows, listed newest first, make 1120 rows, far more than the 1000-byte limit
    // tried below. The balance stands at 1,00 on each row, so balance findings are not compared,
    // only the text.
    for (int day = 28; day >= 1; --day)
        for (int row = 0; row < 40; ++row)
            rows.push_back({ (day < 10 ? "0" : "") + std::to_string(day) + ".02.2023", "10:00:00",
                "MEZ", "Jürgen Müller " + std::to_string(row), "Website-Zahlung", "Abgeschlossen",
                "EUR", "1,00", "0,00", "1,00", "TX" + std::to_string(row), "R", "1,00" });
    const std::string csv = bom + joined(rows, ',', true);
    const std::string input
        = folder.write("export.csv", "\xFF\xFE" + utf16(joined(rows, ',', true), true));
    StringSink twin;
    const ConversionOutcome expected = convert_export(
        text_opener(csv), twin, settings_in("EUR"), kavrel::testing::english(), {}, 4096);
    ASSERT_TRUE(expected.written);
    for (const std::size_t limit : { decoded_memory_limit, std::size_t(1000) }) {
        const TextFileOpener open(input, limit);
        auto source = open();
        ASSERT_TRUE(source.has_value());
        std::string read(csv.size() + 10, '\0');
        std::size_t filled = 0;
        while (const std::size_t count = (*source)->read(read.data() + filled, 1000))
            filled += count;
        read.resize(filled);
        EXPECT_EQ(read, csv) << limit;
        ASSERT_TRUE((*source)->reads_at_offsets());
        EXPECT_EQ((*source)->size(), csv.size());
        // Offset 5000 lies past the small limit, so that run cannot answer from the first 1000
        // bytes; shrinking the buffer to the count returned makes a short read fail the
        // comparison.
        std::string middle(100, '\0');
        int error_number = 0;
        middle.resize((*source)->read_at(middle.data(), middle.size(), 5000, error_number));
        EXPECT_EQ(middle, csv.substr(5000, 100)) << limit;
        // Rows prepared in parts on two threads read the same text.
        StringSink output;
        const ConversionOutcome outcome = convert_export(
            open, output, settings_in("EUR"), kavrel::testing::english(), {}, 4096);
        EXPECT_TRUE(outcome.written) << limit;
        EXPECT_EQ(output.text, twin.text) << limit;
    }
}

TEST(encodings, the_start_of_a_file_is_its_first_whole_records)
{
    TempDir folder;
    // A line break inside the quoted field of the first record; the second record starts at 15.
    const std::string text = "A,B\r\n\"x\r\ny\",1\r\n2,2\r\n";
    const std::string utf16_file = "\xFF\xFE" + utf16(text, true);
    // The read field counts bytes of the file, not of the decoded text: the UTF-16 case needs 2
    // for the mark and 2 for each of 16 characters to be cut where the plain text is cut at 16,
    // one past the record end at 15. Where no record ends in the bytes read, they are given as
    // they are.
    const struct {
        const char* name;
        std::string bytes;
        std::size_t read;
        std::string start;
    } cases[] = {
        { "cut inside a quoted line break", text, 12, "A,B\r\n" },
        { "cut after a record", text, 16, text.substr(0, 15) },
        { "UTF-16 cut after a record", utf16_file, 2 + 2 * 16, bom + text.substr(0, 15) },
        { "UTF-16 shorter than the start", utf16_file, 4096, bom + text },
        { "Windows-1252 shorter than the start", windows_1252("Name\r\nJürgen\r\n"), 4096,
            "Name\r\nJürgen\r\n" },
        { "no record ends in the start", "\"a\r\nb\r\nc\",1\r\n", 6, "\"a\r\nb\r" },
    };
    for (const auto& c : cases) {
        const auto start = text_file_start(folder.write("export.csv", c.bytes), c.read);
        ASSERT_TRUE(start.has_value()) << c.name;
        EXPECT_EQ(*start, c.start) << c.name;
    }
}

TEST(encodings, copies_of_an_opener_on_two_threads_read_one_rewriting)
{
    TempDir folder;
    std::vector<std::vector<std::string>> rows { german_export.front() };
    for (int row = 0; row < 2000; ++row)
        rows.push_back(german_export[1]);
    const std::string csv = bom + joined(rows, ',', true);
    const TextFileOpener open(
        folder.write("export.csv", "\xFF\xFE" + utf16(joined(rows, ',', true), true)));
    // Each thread appends to its own string; they share only the opener, which the lambda holds by
    // reference.
    std::array<std::string, 2> read;
    const auto read_all = [&open](std::string& text) {
        auto source = open();
        if (!source)
            return;
        char buffer[4096];
        while (const std::size_t count = (*source)->read(buffer, sizeof buffer))
            text.append(buffer, count);
    };
    std::thread first(read_all, std::ref(read[0]));
    std::thread second(read_all, std::ref(read[1]));
    // Both joins must come before the strings are read and before the opener goes out of scope.
    first.join();
    second.join();
    EXPECT_EQ(read[0], csv);
    EXPECT_EQ(read[1], csv);
}

TEST(encodings, bytes_that_are_no_utf8_after_the_start_are_found)
{
    TempDir folder;
    const auto read_all = [&](const std::string& bytes) -> Expected<std::string> {
        // The opener is a temporary that is gone after this line, so the source must keep alive by
        // itself whatever it reads from.
        auto source = TextFileOpener(folder.write("export.csv", bytes))();
        if (!source)
            return source.error();
        std::string text;
        char buffer[4096];
        while (const std::size_t count = (*source)->read(buffer, sizeof buffer))
            text.append(buffer, count);
        return text;
    };
    // The start that text_form is given ends inside the ü: still UTF-8.
    const std::string split = "Name\r\n" + std::string(text_start_bytes - 7, 'a') + "\xC3\xBC\r\n";
    // Name and its line end take 6 bytes and the letters text_start_bytes - 7, so C3 is the last
    // byte of the start and BC the first beyond it.
    ASSERT_EQ(split.substr(text_start_bytes - 1, 2), "\xC3\xBC");
    const std::string ascii = "Name\r\n" + std::string(text_start_bytes + 1000, 'a') + "\r\n";
    // The start is plain ASCII and passes for UTF-8; the lone FC further on shows Windows-1252,
    // where it is ü. The text before it must come out unchanged ahead of the C3 BC.
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        { "UTF-8 across the start's end", split, split },
        { "Windows-1252 after the start", ascii + "M\xFCller\r\n", ascii + "M\xC3\xBCller\r\n" },
        { "Windows-1252 at the very end", ascii + "\xFC", ascii + "\xC3\xBC" },
    };
    for (const auto& c : cases) {
        const auto text = read_all(c.bytes);
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
    }
    // 8F has no letter in Windows-1252, so this file can be neither. The refusal arrives from
    // opening it, before any text has been handed out.
    const auto refused = read_all(ascii
        + "\x8F"
          "d\x9F"
          "b\xB3o\r\n");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().encoding, "an 8-bit code page other than Windows-1252");
}
