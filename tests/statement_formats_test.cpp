/*
 * Checks the text rules of the markup outputs and then the arithmetic of whole camt.053 and OFX
 * files. The first tests call the escaping, id and entry functions directly with tables of cases.
 * The later ones convert an export into a StringSink, read amounts back out of the text with
 * regular expressions and add them up in cents, so that balances, entries and ids are compared
 * with each other and not with a stored file. Those expressions follow the writers' line layout,
 * so a change of layout has to be made in both places.
 */
#include "convert/export_conversion.h"
#include "export_rows.h"
#include "formats/markup_text.h"
#include "formats/ofx_writer.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

using namespace kavrel;

TEST(markup_text, escapes_drops_and_cuts_by_characters)
{
    // SGML leaves both kinds of quotes alone, which XML escapes. Bytes that are no UTF-8 are
    // replaced one by one, so the three bytes of the surrogate give three U+FFFD, whereas the
    // noncharacter U+FFFE is dropped. Some literals are split because a \x escape takes in every
    // hex digit after it: "\x01b" would be a single character.
    const struct {
        std::string_view text;
        std::size_t max_characters;
        Markup markup;
        std::string_view expected;
    } cases[] = {
        { "Tom & \"Tiny\" <Baker>'s", 100, Markup::xml,
            "Tom &amp; &quot;Tiny&quot; &lt;Baker&gt;&apos;s" },
        { "Tom & \"Tiny\" <Baker>'s", 100, Markup::sgml, "Tom &amp; \"Tiny\" &lt;Baker&gt;'s" },
        // Control characters XML 1.0 forbids are dropped; tabs and line breaks become blanks.
        { "a\x01"
          "b\x1F"
          "c\td\r\ne",
            100, Markup::xml, "abc d  e" },
        { "  padded \t", 100, Markup::xml, "padded" },
        // Cut by characters, not bytes, and an escape counts as its character.
        { "Müller&Söhne", 8, Markup::xml, "Müller&amp;S" },
        { "王小明", 2, Markup::xml, "王小" },
        // Bytes that are no UTF-8, a surrogate and an overlong form each become U+FFFD.
        { "a\xFF"
          "b\xED\xA0\x80"
          "c\xC0\xAF",
            100, Markup::xml,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "c\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xEF\xBF\xBE", 100, Markup::xml, "" },
    };
    for (const auto& c : cases) {
        std::string out;
        append_markup_text(out, c.text, c.max_characters, c.markup);
        EXPECT_EQ(out, c.expected) << c.text;
        // has_markup_text must agree with the writer: it is false exactly where nothing would be
        // left to write.
        EXPECT_EQ(has_markup_text(c.text), !c.expected.empty()) << c.text;
    }
    EXPECT_FALSE(has_markup_text(" \x02\t"));
}

TEST(markup_text, a_repeated_id_is_told_apart_within_its_length)
{
    // The suffix goes into each element of the given tag, and the id gives way to it. With 8
    // characters allowed, "-12" takes three, so five of ABCDEFGH stay. An escape is kept or
    // dropped whole: with 6 allowed and "-3" added, four characters stay, namely A, B, &amp; and
    // C.
    const struct {
        std::string text;
        std::uint32_t repeat;
        std::size_t max_characters;
        std::string expected;
    } cases[] = {
        { "<Ref>9G694016H43731549</Ref><Ref>X</Ref>", 2, 35,
            "<Ref>9G694016H43731549-2</Ref><Ref>X-2</Ref>" },
        { "<Ref>ABCDEFGH</Ref>", 12, 8, "<Ref>ABCDE-12</Ref>" },
        { "<Ref>AB&amp;CDÄÖ</Ref>", 3, 6, "<Ref>AB&amp;C-3</Ref>" },
        { "<Ref>ÄÖÜ</Ref>", 2, 4, "<Ref>ÄÖ-2</Ref>" },
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        mark_repeated_id(text, 0, "<Ref>", "</Ref>", c.repeat, c.max_characters);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(ofx_writer, posted_moment_has_a_time_only_with_its_whole_hour_offset)
{
    // A short time is filled up, so "9:05" gives 090500. A zone name that is itself an offset,
    // such as GMT+02:00, is left out of the brackets. 19800 seconds are five and a half hours,
    // which is why that row gives the day alone.
    const struct {
        std::string_view time;
        std::optional<std::int32_t> offset;
        std::string_view zone;
        std::string_view expected;
    } cases[] = {
        { "10:00:00", 3600, "CET", "20230331100000[+1:CET]" },
        { "9:05", -8 * 3600, "PST", "20230331090500[-8:PST]" },
        { "23:59:59", 2 * 3600, "GMT+02:00", "20230331235959[+2]" },
        { "10:00:00", 0, "UTC", "20230331100000[+0:UTC]" },
        // Without an offset in whole hours the day alone is sure.
        { "10:00:00", 19800, "IST", "20230331" },
        { "23:54:06", std::nullopt, "Europe/Berlin", "20230331" },
        { "", std::nullopt, "", "20230331" },
        { "10h00", 3600, "CET", "20230331" },
    };
    const ConversionSettings settings = kavrel::testing::example_settings();
    const OfxWriter writer(settings, kavrel::testing::english(), "20260101000000");
    for (const auto& c : cases) {
        EntryFacts entry;
        entry.date = { 2023, 3, 31 };
        entry.time = c.time;
        entry.zone_offset = c.offset;
        entry.zone = c.zone;
        entry.reference = "REF1";
        std::string out;
        writer.append_entry(out, entry);
        // The line end belongs to the text looked for: without it, the rows that expect the bare
        // day would also match a day followed by a time.
        EXPECT_NE(out.find("<DTPOSTED>" + std::string(c.expected) + "\r\n"), std::string::npos)
            << c.time << " " << c.zone << "\n"
            << out;
    }
}

namespace {

// Balances and entry amounts in cents, credits positive.
struct WrittenStatement {
    std::string id;
    long long opening = 0;
    long long closing = 0;
    long long entries = 0;
    std::size_t count = 0;
};

// Needs an unsigned amount with a point and exactly two decimals: "79.52" gives 7952, but "1.5"
// would give 105. The sign comes from debit alone.
long long cents_of(const std::string& amount, bool debit)
{
    const auto point = amount.find('.');
    const long long cents
        = std::stoll(amount.substr(0, point)) * 100 + std::stoll(amount.substr(point + 1));
    return debit ? -cents : cents;
}

std::vector<WrittenStatement> camt_statements(const std::string& xml)
{
    // [\s\S]*? crosses line breaks, which a dot does not, and stops at the first closing tag, so
    // that two statements are not read as one.
    static const std::regex statement("<Stmt>\n<Id>([^<]*)</Id>[\\s\\S]*?</Stmt>");
    // Other balance codes are passed over, and a currency other than EUR finds nothing.
    static const std::regex balance(
        "<Cd>(OPBD|CLBD)</Cd></CdOrPrtry></Tp>\n<Amt Ccy=\"EUR\">([0-9.]+)</Amt>\n"
        "<CdtDbtInd>(CRDT|DBIT)</CdtDbtInd>");
    static const std::regex entry(
        "<Ntry>\n<Amt Ccy=\"EUR\">([0-9.]+)</Amt>\n<CdtDbtInd>(CRDT|DBIT)</CdtDbtInd>");
    std::vector<WrittenStatement> statements;
    for (auto s = std::sregex_iterator(xml.begin(), xml.end(), statement);
         s != std::sregex_iterator(); ++s) {
        WrittenStatement written;
        written.id = (*s)[1];
        // A named copy, because the iterators below point into this string for as long as they
        // run.
        const std::string text = (*s)[0];
        for (auto b = std::sregex_iterator(text.begin(), text.end(), balance);
             b != std::sregex_iterator(); ++b)
            ((*b)[1] == "OPBD" ? written.opening : written.closing)
                = cents_of((*b)[2], (*b)[3] == "DBIT");
        for (auto e = std::sregex_iterator(text.begin(), text.end(), entry);
             e != std::sregex_iterator(); ++e) {
            written.entries += cents_of((*e)[1], (*e)[2] == "DBIT");
            ++written.count;
        }
        statements.push_back(written);
    }
    return statements;
}

// An export of the worked example's layout whose balance goes below zero in April.
std::string falling_export()
{
    // Only the title line is taken from the worked example; the rows below are laid out to its
    // columns.
    const std::string csv = kavrel::testing::data_file("worked_example.csv");
    std::string text = csv.substr(0, csv.find('\n') + 1);
    const auto row = [&](std::string date, std::string name, std::string gross, std::string fee,
                         std::string id, std::string balance) {
        // Unset fields are written as empty quoted ones. The values hold decimal commas, hence the
        // quotes, and must hold no quote themselves, as nothing doubles it here.
        std::vector<std::string> fields(40);
        fields[0] = date;
        fields[1] = "10:00:00";
        fields[2] = "CEST";
        fields[3] = name;
        fields[4] = "Betaling";
        fields[5] = "Voltooid";
        fields[6] = "EUR";
        fields[7] = gross;
        fields[8] = fee;
        fields[12] = id;
        fields[32] = "10" + id;
        fields[35] = balance;
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += (i ? ",\"" : "\"") + fields[i] + "\"";
        text += "\r\n";
    };
    // Newest first, each balance being the one below it plus gross and fee: -20,00 + 1.234,56 -
    // 44,08 = 1.170,48, and less 1.250,00 that is -79,52. A changed amount means new balances in
    // the rows above it and a new sum in the OFX test.
    row("02-05-2023", "Tom & Co <Ltd>", "-1.250,00", "0,00", "5", "-79,52");
    row("29-04-2023", "Ana García", "1.234,56", "-44,08", "4", "1.170,48");
    row("29-04-2023", "Bob", "-20,00", "0,00", "3", "-20,00");
    row("15-03-2023", "Carol", "0,00", "0,00", "2", "0,00");
    return text;
}

} // namespace

TEST(statement_formats, camt_statements_add_up_and_chain_in_either_order_and_period)
{
    for (const std::string& csv :
        { kavrel::testing::data_file("worked_example.csv"), falling_export() })
        for (const std::int32_t order : { date_order_ascending, date_order_descending })
            for (const std::int32_t period : { statement_period_monthly, statement_period_daily })
                for (const std::int32_t version : { camt_version_02, camt_version_08 }) {
                    ConversionSettings settings = kavrel::testing::example_settings();
                    settings.currency_code = "EUR";
                    settings.date_order = order;
                    settings.statement_period = period;
                    settings.output_format = output_camt053;
                    settings.camt_version = version;
                    StringSink camt;
                    StringSink mt940;
                    const ConversionOutcome outcome = convert_export(text_opener(csv), camt,
                        settings, kavrel::testing::english(), ColumnChoice {});
                    // The same settings are run again with only the output changed, so the entry
                    // counts must agree.
                    settings.output_format = output_mt940;
                    convert_export(text_opener(csv), mt940, settings, kavrel::testing::english(),
                        ColumnChoice {});
                    ASSERT_TRUE(outcome.written);
                    std::vector<WrittenStatement> statements = camt_statements(camt.text);
                    ASSERT_EQ(statements.size(), outcome.result.statements);
                    // One entry per row and per statement's fee, as the MT940 file has.
                    std::size_t entries = 0;
                    std::size_t mt940_entries = 0;
                    for (std::size_t at = 0;
                         (at = mt940.text.find(":61:", at)) != std::string::npos; ++at)
                        ++mt940_entries;
                    // Put back in time order, since the check below compares a statement with the
                    // one before it.
                    if (order == date_order_descending)
                        std::reverse(statements.begin(), statements.end());
                    for (std::size_t i = 0; i < statements.size(); ++i) {
                        const WrittenStatement& s = statements[i];
                        EXPECT_EQ(s.opening + s.entries, s.closing) << s.id;
                        if (i > 0) {
                            EXPECT_EQ(s.opening, statements[i - 1].closing) << s.id;
                        }
                        entries += s.count;
                    }
                    EXPECT_EQ(entries, mt940_entries);
                    // Both exports start from nothing, so the earliest statement opens at zero.
                    EXPECT_EQ(statements.front().opening, 0);
                }
}

TEST(statement_formats, ofx_lists_every_entry_once_and_ends_with_the_last_closing_balance)
{
    for (const std::int32_t order : { date_order_ascending, date_order_descending }) {
        ConversionSettings settings = kavrel::testing::example_settings();
        settings.currency_code = "EUR";
        settings.date_order = order;
        settings.output_format = output_ofx;
        StringSink ofx;
        ASSERT_TRUE(convert_export(text_opener(falling_export()), ofx, settings,
            kavrel::testing::english(), ColumnChoice {})
                        .written);
        // Amount and id must stand on neighbouring lines; an entry written otherwise would be
        // missing from both the sum and the ids.
        static const std::regex amount("<TRNAMT>(-?)([0-9.]+)\r\n<FITID>([^\r]*)\r\n");
        long long sum = 0;
        std::map<std::string, int> ids;
        for (auto a = std::sregex_iterator(ofx.text.begin(), ofx.text.end(), amount);
             a != std::sregex_iterator(); ++a) {
            sum += cents_of((*a)[2], (*a)[1] == "-");
            ++ids[(*a)[3]];
        }
        // 0 - 20.00 + 1234.56 - 44.08 - 1250.00 = -79.52, the balance of the newest row, whichever
        // order is written.
        EXPECT_EQ(sum, -7952);
        // Counting by id shows an entry written twice as a 2. Besides the four rows there is one
        // fee entry for each statement, named after its date, even where the fee is zero.
        EXPECT_EQ(ids,
            (std::map<std::string, int> { { "2", 1 }, { "3", 1 }, { "4", 1 }, { "5", 1 },
                { "FEE-20230315", 1 }, { "FEE-20230429", 1 }, { "FEE-20230502", 1 } }));
        EXPECT_NE(ofx.text.find("<DTSTART>20230315\r\n<DTEND>20230502\r\n"), std::string::npos);
        EXPECT_NE(ofx.text.find("<LEDGERBAL>\r\n<BALAMT>-79.52\r\n<DTASOF>20230502\r\n"),
            std::string::npos);
        EXPECT_NE(ofx.text.find("<NAME>Tom &amp; Co &lt;Ltd&gt;\r\n"), std::string::npos);
    }
}
