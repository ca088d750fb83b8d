/*
 * Drives convert_export over exports built in memory and pins the statements, recognised columns,
 * skipped rows and findings that come back. Rows are maps from title to text: activity fills one,
 * export_of lays them out under a list of titles, and convert returns the outcome and puts the
 * MT940 text beside it. lines_starting and entry_ids then pick out the lines a test compares. Many
 * tests convert the same rows oldest first and newest first and demand equal text; later ones vary
 * the part size. Several share two_currencies, so a changed row there moves expected numbers in
 * each of them.
 */
#include "convert/export_conversion.h"
#include "export_rows.h"
#include "reference/ascending.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <regex>

using namespace kavrel;

namespace {

// The places of these titles count, from 1: tests below expect Balance at 30 and the transaction
// ID at 13, so a title moved or inserted before them changes those numbers.
const std::vector<std::string> activity_titles
    = kavrel::testing::split_titles(kavrel::testing::english_activity_titles);

// Each field is quoted, so commas and line breaks may stand in it, but a quote inside is not
// doubled and would end the field early.
std::string quoted_row(const std::vector<std::string>& fields)
{
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i)
        row += (i ? ",\"" : "\"") + fields[i] + "\"";
    return row;
}

// A CSV file of titles and rows given as title -> text, lines ended by CR LF, BOM first.
std::string export_of(const std::vector<std::string>& titles,
    const std::vector<std::map<std::string, std::string>>& rows, bool bom = false)
{
    std::string csv = (bom ? "\xEF\xBB\xBF" : "") + quoted_row(titles) + "\r\n";
    for (const auto& values : rows) {
        std::vector<std::string> fields;
        for (const auto& title : titles) {
            // A title the row lacks gives an empty field, so a case lists only the cells it is
            // about. A cell whose title is not in the list is dropped without a word; a mistyped
            // title therefore shows only as an empty column.
            const auto value = values.find(title);
            fields.push_back(value == values.end() ? "" : value->second);
        }
        csv += quoted_row(fields) + "\r\n";
    }
    return csv;
}

using Row = std::map<std::string, std::string>;

// The zone is CET throughout and the invoice number is INV- plus the id, or empty when the id is.
// Amounts are taken as text and nothing adds them up, so the caller must work out net and balance;
// tests that need another zone or cell overwrite it in the returned row.
Row activity(std::string date, std::string time, std::string name, std::string type,
    std::string status, std::string currency, std::string gross, std::string fee, std::string net,
    std::string balance, std::string impact, std::string id)
{
    return { { "Date", date }, { "Time", time }, { "TimeZone", "CET" }, { "Name", name },
        { "Type", type }, { "Status", status }, { "Currency", currency }, { "Gross", gross },
        { "Fee", fee }, { "Net", net }, { "Transaction ID", id }, { "Balance", balance },
        { "Balance Impact", impact }, { "Invoice Number", id.empty() ? "" : "INV-" + id } };
}

// Two currencies, oldest first: a pending withdrawal booked once (its completed twin is a
// memo), an authorisation memo, a refund with its fee returned, and two rows of one second
// listed against their balance chain.
const std::vector<Row> two_currencies {
    activity("3/1/2024", "09:00:00", "Alice", "Express Checkout Payment", "Completed", "EUR",
        "100.00", "-3.20", "96.80", "96.80", "Credit", "A1"),
    activity("3/2/2024", "10:00:00", "Bob", "Website Payment", "Completed", "USD", "50.00", "-2.00",
        "48.00", "48.00", "Credit", "B1"),
    activity("3/15/2024", "11:00:00", "Shop", "General Authorization", "Pending", "EUR", "-20.00",
        "0.00", "-20.00", "96.80", "Memo", "M1"),
    activity("3/15/2024", "12:00:00", "", "General Withdrawal", "Pending", "EUR", "-50.00", "0.00",
        "-50.00", "46.80", "Debit", "W1"),
    activity("3/20/2024", "08:00:00", "", "General Withdrawal", "Completed", "EUR", "-50.00",
        "0.00", "-50.00", "46.80", "Memo", "W1"),
    activity("4/3/2024", "14:00:00", "Carol", "Payment Refund", "Completed", "EUR", "-10.00",
        "0.30", "-9.70", "37.10", "Debit", "C1"),
    activity("4/13/2024", "15:30:00", "", "General Card Deposit", "Completed", "EUR", "25.00",
        "0.00", "25.00", "37.10", "Credit", "D1"),
    activity("4/13/2024", "15:30:00", "Dave", "Express Checkout Payment", "Completed", "EUR",
        "-25.00", "0.00", "-25.00", "12.10", "Debit", "P1"),
    activity("4/13/2024", "16:00:00", "Eve", "Website Payment", "Completed", "USD", "20.00",
        "-1.00", "19.00", "67.00", "Credit", "E1"),
};

// The date_order set here is the order of the statements written, not the way a date is read: 0
// puts the oldest first, 1 the newest first.
ConversionSettings settings_for(std::string currency, std::int32_t date_order)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.currency_code = std::move(currency);
    settings.date_order = date_order;
    return settings;
}

// The text is replaced on each call and emptied when nothing was written, so no statement of an
// earlier conversion can pass for this one's. What the sink holds after a refusal is not looked
// at.
ConversionOutcome convert(const std::string& csv, const ConversionSettings& settings,
    std::string& mt940, const ColumnChoice& choice = {})
{
    StringSink output;
    ConversionOutcome outcome
        = convert_export(text_opener(csv), output, settings, kavrel::testing::english(), choice);
    mt940 = outcome.written ? output.text : std::string();
    return outcome;
}

// Takes its rows by value, so the shared list passed in stays as it is.
std::vector<Row> reversed(std::vector<Row> rows)
{
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// The prefix is matched at the start of a line only. Each line of the text must end in CR LF,
// because the next search begins two characters past the end found; an empty text gives an empty
// list.
std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix)
{
    std::vector<std::string> found;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
        start = end + 2;
    }
    return found;
}

} // namespace

TEST(export_conversion, activity_export_in_either_row_order_gives_the_same_statements)
{
    const std::string oldest_first = export_of(activity_titles, two_currencies, true);
    const std::string newest_first = export_of(activity_titles, reversed(two_currencies), true);
    std::string mt940;
    // In the text expected below, entries carry gross amounts, and a month's fees are gathered
    // into one entry ahead of them: Alice's 100.00 is written whole and her -3.20 as March's fee
    // debit.
    const ConversionOutcome outcome = convert(oldest_first, settings_for("EUR", 0), mt940);
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.reading.row_order, RowOrder::oldest_first);
    EXPECT_EQ(outcome.reading.layout.family, ExportFamily::activity);
    EXPECT_EQ(outcome.reading.columns[index_of(ExportValue::balance)], 30);
    // Nine rows: A1, W1, C1, D1 and P1 are booked, M1 and the completed twin of W1 are memos, and
    // B1 and E1 are in dollars.
    EXPECT_EQ(outcome.result.records_taken, 5u);
    EXPECT_EQ(outcome.reading.skipped.memo, 2u);
    EXPECT_EQ(outcome.reading.skipped.other_currency, 2u);
    // D1 is listed before P1, but the balances prove the opposite: from 37.10 after C1, less 25.00
    // is P1's 12.10, plus 25.00 is D1's 37.10. The chain holds only in that order, so a count of
    // zero here and P1 ahead of D1 in the text belong together.
    EXPECT_EQ(outcome.balance.count, 0u);
    // Worked out by hand: March 0.00 + 100.00 - 50.00 - 3.20 fees = 46.80; April 46.80 - 10.00
    // - 25.00 + 25.00 + 0.30 returned fee = 37.10.
    EXPECT_EQ(mt940,
        ":940:\r\n"
        ":20:940A240315\r\n:25:0123456789\r\n:28C:00000/00\r\n"
        ":60F:C240301EUR000000000000,00\r\n"
        ":61:240315D000000000003,20NDDT092\r\n:86:Paypal fee month 03 Paypal\r\n"
        ":61:240301C000000000100,00NDDT092\r\n:86:INVOICE INV-A1    Alice\r\n"
        ":61:240315D000000000050,00NDDT005\r\n:86:INVOICE INV-W1    \r\n"
        ":62F:C240315EUR000000000046,80\r\n"
        ":20:940A240413\r\n:25:0123456789\r\n:28C:00000/00\r\n"
        ":60F:C240315EUR000000000046,80\r\n"
        ":61:240413C000000000000,30NDDT005\r\n:86:Paypal fee month 04 Paypal\r\n"
        ":61:240403D000000000010,00NDDT005\r\n:86:INVOICE INV-C1    Carol\r\n"
        ":61:240413D000000000025,00NDDT005\r\n:86:INVOICE INV-P1    Dave\r\n"
        ":61:240413C000000000025,00NDDT092\r\n:86:INVOICE INV-D1    \r\n"
        ":62F:C240413EUR000000000037,10\r\n"
        "-XXX\r\n");

    // Both statement orders and both periods, by month (0) and by day (1), must not depend on the
    // way the file lists its rows. The check for an empty text keeps two refused conversions from
    // passing as equal.
    for (const std::int32_t order : { 0, 1 })
        for (const std::int32_t period : { 0, 1 }) {
            ConversionSettings settings = settings_for("EUR", order);
            settings.statement_period = period;
            std::string from_oldest;
            std::string from_newest;
            convert(oldest_first, settings, from_oldest);
            const ConversionOutcome other = convert(newest_first, settings, from_newest);
            EXPECT_EQ(other.reading.row_order, RowOrder::newest_first);
            EXPECT_EQ(other.balance.count, 0u);
            EXPECT_FALSE(from_oldest.empty());
            EXPECT_EQ(from_oldest, from_newest) << "order " << order << ", period " << period;
        }
}

TEST(export_conversion, the_other_order_of_a_long_export_is_its_own_order_reversed)
{
    // Long enough that the other order passes through its temporary file in several blocks, and
    // that one month's entries (oldest first, waiting for the descending statement) outgrow
    // memory too.
    const auto money = [](long long cents) {
        // The sign is taken off first because -5 / 100 is 0 and would lose it; adding 100 and
        // cutting the first digit keeps a leading zero. So -205 gives -2.05 and -5 gives -0.05.
        const long long magnitude = cents < 0 ? -cents : cents;
        const std::string hundredths = std::to_string(100 + magnitude % 100).substr(1);
        return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + hundredths;
    };
    std::vector<Row> rows;
    long long balance = 0;
    const std::string long_name(450, 'n');
    for (int n = 0; n < 20000; ++n) {
        // Each seventh row pays out 1 to 500 cents, the others bring in 5 to 904. The fee is a
        // thirtieth rounded towards zero, so sums below 30 cents carry none.
        const long long gross = n % 7 == 0 ? -(n % 500) - 1 : n % 900 + 5;
        const long long fee = gross > 0 ? -(gross / 30) : 0;
        // The running balance takes gross and fee together, as the net column does, so the chain
        // holds from the first row to the last and the count of 0 expected below has a meaning.
        balance += gross + fee;
        // The first 19000 rows fill 1 to 19 March with 1000 a day, the last 1000 fill 1 to 10
        // April with 100 a day: row 18999 is 1 + 18 = 19 March, row 19999 is 1 + 999 / 100 = 10
        // April. March thus holds nearly all the bulk.
        const int day = n < 19000 ? 1 + n / 1000 : 1 + (n - 19000) / 100;
        const std::string date = (n < 19000 ? "3/" : "4/") + std::to_string(day) + "/2024";
        // Rows of a day are 30 seconds apart from 10:00:00 on, the last of a full day at 36000 +
        // 30 * 999 = 65970 seconds, or 18:19:30. No two rows share a moment, so time alone settles
        // their order.
        const int second = 36000 + 30 * (n < 19000 ? n % 1000 : (n - 19000) % 100);
        const std::string time = std::to_string(second / 3600) + ":"
            + std::to_string(100 + second / 60 % 60).substr(1) + ":"
            + std::to_string(100 + second % 60).substr(1);
        rows.push_back(activity(date, time, long_name + std::to_string(n), "Website Payment",
            "Completed", "EUR", money(gross), money(fee), money(gross + fee), money(balance),
            gross < 0 ? "Debit" : "Credit", std::to_string(n)));
    }
    const std::string oldest_first = export_of(activity_titles, rows);
    const std::string newest_first = export_of(activity_titles, reversed(rows));
    for (const std::int32_t period : { 0, 1 }) {
        std::array<std::string, 2> own; // ascending from oldest first, descending from newest
        std::array<std::string, 2> other; // ascending from newest first, descending from oldest
        for (const std::int32_t order : { 0, 1 }) {
            ConversionSettings settings = settings_for("EUR", order);
            settings.statement_period = period;
            // The first of the pair runs the way the statements do, the second against it. The
            // pair holds copies of both exports, and the reference keeps them alive for the rest
            // of the pass.
            const auto& [own_file, other_file] = order == 0 ? std::pair(oldest_first, newest_first)
                                                            : std::pair(newest_first, oldest_first);
            EXPECT_EQ(convert(own_file, settings, own[order]).balance.count, 0u);
            convert(other_file, settings, other[order]);
        }
        // Guards the premise: with a smaller text the other order might stay in memory, and the
        // comparisons below would no longer say anything about the temporary file.
        EXPECT_GT(own[0].size(), std::size_t(9) << 20); // March alone beyond 8 MiB
        EXPECT_EQ(other[0], own[0]) << "period " << period;
        EXPECT_EQ(other[1], own[1]) << "period " << period;
        // Into a file, the reversed blocks go from the temporary file to the output directly.
        const kavrel::testing::TempDir folder;
        ConversionSettings ascending = settings_for("EUR", 0);
        ascending.statement_period = period;
        const std::string into_file = folder.file("ascending.txt");
        EXPECT_TRUE(convert_export_file(folder.write("newest-first.csv", newest_first), into_file,
            ascending, kavrel::testing::english(), ColumnChoice {})
                        .written);
        EXPECT_EQ(kavrel::testing::read_file(into_file), own[0]) << "period " << period;
        // The rewrite of a statement file into the other order agrees.
        StringSink rewritten;
        // The newest-first text goes in and the oldest-first text must come out byte for byte, so
        // two separate ways to the ascending order are held to one result.
        ASSERT_TRUE(Ascending(folder.write("descending.txt", own[1]), rewritten));
        EXPECT_EQ(rewritten.text, own[0]) << "period " << period;
    }
}

TEST(export_conversion, the_other_currency_has_its_own_balance_chain)
{
    std::string mt940;
    // Dollars net 48.00 on 2 March and 19.00 on 13 April, so the closings are 48.00 and 67.00. The
    // euro rows listed between them must not enter the chain.
    const ConversionOutcome outcome
        = convert(export_of(activity_titles, two_currencies), settings_for("USD", 1), mt940);
    EXPECT_EQ(outcome.result.records_taken, 2u);
    EXPECT_EQ(outcome.balance.count, 0u);
    EXPECT_EQ(lines_starting(mt940, ":62F:"),
        (std::vector<std::string> {
            ":62F:C240413USD000000000067,00", ":62F:C240302USD000000000048,00" }));
    // The first statement opens on 1 March although the first dollar row is of 2 March: that is
    // the date of the export's oldest row, Alice's in euros. The later opening takes its date and
    // amount from the closing before it.
    EXPECT_EQ(lines_starting(mt940, ":60F:"),
        (std::vector<std::string> {
            ":60F:C240302USD000000000048,00", ":60F:C240301USD000000000000,00" }));
}

TEST(export_conversion, an_opening_is_never_dated_after_the_rows_it_opens)
{
    // One currency's rows after the other's, as a statement report lists them: the file's first
    // row (USD, 2 March) is not its oldest (EUR, 1 March).
    std::vector<Row> blocks;
    // Collects the dollar rows and then the euro rows, each currency still oldest first, so the
    // dates jump back once inside the list.
    for (const char* currency : { "USD", "EUR" })
        for (const Row& row : two_currencies)
            if (row.at("Currency") == currency)
                blocks.push_back(row);
    for (const std::int32_t order : { 0, 1 }) {
        std::string mt940;
        EXPECT_TRUE(
            convert(export_of(activity_titles, blocks), settings_for("EUR", order), mt940).written);
        // Descending output names the openings the other way round; turning them lets one expected
        // list serve both. March opens at 0.00, April on 15 March at March's closing of 46.80.
        std::vector<std::string> openings = lines_starting(mt940, ":60F:");
        if (order == 1)
            std::reverse(openings.begin(), openings.end());
        EXPECT_EQ(openings,
            (std::vector<std::string> {
                ":60F:C240301EUR000000000000,00", ":60F:C240315EUR000000000046,80" }))
            << "order " << order;
    }
}

TEST(export_conversion, statements_are_keyed_by_the_calendar_month_or_day)
{
    // 5 March and 5 April are two days; January of two years two months.
    std::vector<Row> rows {
        activity("1/5/2023", "10:00:00", "A", "Payment", "Completed", "EUR", "1.00", "0.00", "1.00",
            "1.00", "Credit", "1"),
        activity("1/5/2024", "10:00:00", "B", "Payment", "Completed", "EUR", "1.00", "0.00", "1.00",
            "2.00", "Credit", "2"),
        activity("3/5/2024", "10:00:00", "C", "Payment", "Completed", "EUR", "1.00", "0.00", "1.00",
            "3.00", "Credit", "3"),
        activity("4/5/2024", "10:00:00", "D", "Payment", "Completed", "EUR", "1.00", "0.00", "1.00",
            "4.00", "Credit", "4"),
    };
    // Every day is 12 or less: the US zone tells the month first.
    for (Row& row : rows)
        row["TimeZone"] = "PST";
    const std::string csv = export_of(activity_titles, rows);
    ConversionSettings settings = settings_for("EUR", 0);
    std::string mt940;
    // A key made of the month's number alone would join the two Januaries and give three
    // statements.
    EXPECT_EQ(convert(csv, settings, mt940).result.statements, 4u);
    EXPECT_EQ(lines_starting(mt940, ":20:"),
        (std::vector<std::string> {
            ":20:940A230105", ":20:940A240105", ":20:940A240305", ":20:940A240405" }));
    settings.statement_period = 1;
    // All four rows fall on a 5th, so a key made of the day's number alone would give one
    // statement instead of four. The two lines for 5 January look alike because the text names no
    // year.
    EXPECT_EQ(convert(csv, settings, mt940).result.statements, 4u);
    EXPECT_EQ(lines_starting(mt940, ":86:Paypal fee day"),
        (std::vector<std::string> { ":86:Paypal fee day 05 month 01 Paypal",
            ":86:Paypal fee day 05 month 01 Paypal", ":86:Paypal fee day 05 month 03 Paypal",
            ":86:Paypal fee day 05 month 04 Paypal" }));
}

TEST(export_conversion, a_broken_balance_chain_is_reported_with_its_lines)
{
    // A copy, since other tests share the list. Index 3 is the withdrawal booked while pending;
    // index 4 is its memo twin, which is skipped and so gives no finding.
    std::vector<Row> rows = two_currencies;
    rows[3]["Balance"] = "45.80"; // the withdrawal: 96.80 - 50.00 is 46.80
    std::string mt940;
    for (const bool newest_first : { false, true }) {
        const std::string csv = export_of(activity_titles, newest_first ? reversed(rows) : rows);
        const ConversionOutcome outcome = convert(csv, settings_for("EUR", 0), mt940);
        EXPECT_TRUE(outcome.written);
        // The withdrawal does not follow from the row before it, and Carol's refund, the next
        // booked row, does not follow from the withdrawal's balance.
        EXPECT_EQ(outcome.balance.count, 2u);
        EXPECT_EQ(outcome.balance.first_lines,
            (newest_first ? std::vector<std::uint64_t> { 5, 7 }
                          : std::vector<std::uint64_t> { 5, 7 }));
        // Each statement still adds up: its closing balance is the export's own.
        EXPECT_EQ(lines_starting(mt940, ":62F:").back(), ":62F:C240413EUR000000000037,10");
    }
}

TEST(export_conversion, families_and_languages)
{
    // Each case pairs one header with the family, row count and balances expected of it. Its rows
    // name only the cells that matter, since export_of leaves the others empty.
    struct Case {
        const char* what;
        std::string csv;
        std::string currency;
        ExportFamily family;
        std::uint64_t taken;
        std::vector<std::string> closing; // :62F: lines, newest first
        std::vector<std::string> opening; // :60F: lines, newest first
    };
    const std::vector<std::string> german_statement { "Datum", "Uhrzeit", "Zeitzone",
        "Beschreibung", "Währung", "Brutto", "Entgelt", "Netto", "Guthaben", "Transaktionscode",
        "Absender E-Mail-Adresse", "Name", "Name der Bank", "Bankkonto",
        "Versand- und Bearbeitungsgebühr", "Umsatzsteuer", "Rechnungsnummer",
        "Zugehöriger Transaktionscode" };
    // The Dutch header keeps some English titles, such as Fee, Net and Note, so it has to be
    // recognised from a mixture of languages.
    const std::vector<std::string> dutch_activity { "Datum", "Tijd", "Tijdzone", "Naam", "Type",
        "Status", "Valuta", "Bruto", "Fee", "Net", "Van e-mailadres", "Naar e-mailadres",
        "Transactiereferentie", "Verzendadres", "Status adres", "Item Title", "Objectreferentie",
        "Verzendkosten", "Verzekeringsbedrag", "Sales Tax", "Naam optie 1", "Waarde optie 1",
        "Naam optie 2", "Waarde optie 2", "Reference Txn ID", "Factuurnummer", "Custom Number",
        "Hoeveelheid", "Ontvangstbewijsreferentie", "Saldo", "Adresregel 1",
        "Adresregel 2/regio/omgeving", "Plaats", "Staat/Provincie/Regio/Gebied", "Zip/Postal Code",
        "Land", "Telefoonnummer contactpersoon", "Onderwerp", "Note", "Landcode",
        "Effect op saldo" };
    const std::vector<std::string> japanese_activity { "日付", "時間", "タイムゾーン", "名前",
        "タイプ", "ステータス", "通貨", "合計", "手数料", "正味", "取引ID", "残高",
        "残高への影響" };
    // The blanks before the titles and the empty last title are part of what is tested. The rows
    // below must repeat the blanks in their keys, or export_of would leave those cells empty.
    const std::vector<std::string> simple { "Date", " Time", " Time Zone", " Name", " Type",
        " Status", " Currency", " Amount", " Receipt ID", " Balance", "" };
    // Bruto and Comisión end in a blank here, and the keys of the Spanish rows must carry it too.
    // The dates show the day first, since 29 cannot be a month.
    const std::vector<std::string> spanish_statement { "Fecha", "Hora", "Zona horaria",
        "Descripción", "Divisa", "Bruto ", "Comisión ", "Neto", "Saldo", "Id. de transacción",
        "Correo electrónico del remitente", "Nombre", "Nombre del banco", "Cuenta bancaria",
        "Importe de envío y manipulación", "Impuesto de ventas", "Id. de factura",
        "Id. de referencia de trans." };
    const std::vector<std::string> french_activity { "Date", "Heure", "Fuseau horaire", "Nom",
        "Type", "État", "Devise", "Avant commission", "Commission", "Net", "Numéro de transaction",
        "Solde", "Impact sur le solde" };
    const std::vector<std::string> italian_activity { "Data", "Orario", "Fuso orario", "Nome",
        "Tipo", "Stato", "Valuta", "Lordo", "Tariffa", "Netto", "Codice transazione", "Saldo",
        "Impatto sul saldo" };
    // The Polish row gives no Wpływ na saldo, so that cell is empty; the row must still be booked
    // and not be passed over like a memo. Its amount, -1 000,00, has a blank between the
    // thousands.
    const std::vector<std::string> polish_activity { "Data", "Godzina", "Strefa czasowa", "Nazwa",
        "Typ", "Status", "Waluta", "Brutto", "Opłata", "Netto", "Numer transakcji", "Saldo",
        "Wpływ na saldo" };

    // An opening is the first booked balance less that row's net: in the Dutch case 109.50 - 9.50
    // = 100.00, in the Italian 88.00 + 12.00 = 100.00, in the Polish 500.00 + 1000.00 = 1500.00.
    // The Dutch memo is not booked, so two of three rows are taken and the closing is dated 30
    // December. Yen amounts come without decimals, yet their balances are written with 00.
    const std::vector<Case> cases {
        { "German statement, DD.MM.YYYY, thousands dots",
            export_of(german_statement,
                { { { "Datum", "31.01.2023" }, { "Währung", "EUR" }, { "Brutto", "1.250,00" },
                      { "Entgelt", "-43,90" }, { "Netto", "1.206,10" }, { "Guthaben", "1.206,10" },
                      { "Name", "Jansen" } },
                    { { "Datum", "02.02.2023" }, { "Währung", "EUR" }, { "Brutto", "-6,99" },
                        { "Entgelt", "0,00" }, { "Netto", "-6,99" }, { "Guthaben", "1.199,11" } } },
                true),
            "EUR", ExportFamily::statement, 2,
            { ":62F:C230202EUR000000001199,11", ":62F:C230131EUR000000001206,10" },
            { ":60F:C230131EUR000000001206,10", ":60F:C230131EUR000000000000,00" } },
        { "Dutch activity, D-M-YYYY, Bij/Af/Memo",
            export_of(dutch_activity,
                { { { "Datum", "6-12-2017" }, { "Valuta", "EUR" }, { "Bruto", "10,00" },
                      { "Fee", "-0,50" }, { "Net", "9,50" }, { "Saldo", "109,50" },
                      { "Effect op saldo", "Bij" } },
                    { { "Datum", "30-12-2017" }, { "Valuta", "EUR" }, { "Bruto", "-100,00" },
                        { "Fee", "0,00" }, { "Net", "-100,00" }, { "Saldo", "9,50" },
                        { "Effect op saldo", "Af" } },
                    { { "Datum", "31-12-2017" }, { "Valuta", "EUR" }, { "Bruto", "-100,00" },
                        { "Fee", "0,00" }, { "Net", "-100,00" }, { "Saldo", "9,50" },
                        { "Effect op saldo", "Memo" } } }),
            "EUR", ExportFamily::activity, 2, { ":62F:C171230EUR000000000009,50" },
            { ":60F:C171206EUR000000000100,00" } },
        { "Japanese activity, YYYY/MM/DD, yen without decimals",
            export_of(japanese_activity,
                { { { "日付", "2018/10/11" }, { "通貨", "JPY" }, { "合計", "-2246" },
                      { "手数料", "0" }, { "正味", "-2246" }, { "残高", "-2246" },
                      { "残高への影響", "引落し" } },
                    { { "日付", "2018/10/11" }, { "通貨", "JPY" }, { "合計", "2246" },
                        { "手数料", "0" }, { "正味", "2246" }, { "残高", "0" },
                        { "残高への影響", "入金" } } }),
            "JPY", ExportFamily::activity_custom, 2, { ":62F:C181011JPY000000000000,00" },
            { ":60F:C181011JPY000000000000,00" } },
        { "simple download: one Amount, no fee, DD/MM/YYYY",
            export_of(simple,
                { { { "Date", "22/10/2009" }, { " Currency", "GBP" }, { " Amount", "14.99" },
                      { " Balance", "14.99" } },
                    { { "Date", "23/10/2009" }, { " Currency", "GBP" }, { " Amount", "-4.99" },
                        { " Balance", "10.00" } } }),
            "GBP", ExportFamily::simple, 2, { ":62F:C091023GBP000000000010,00" },
            { ":60F:C091022GBP000000000000,00" } },
        { "Spanish statement, D/M/YYYY, titles ending in a blank",
            export_of(spanish_statement,
                { { { "Fecha", "29/7/2025" }, { "Divisa", "EUR" }, { "Bruto ", "40,00" },
                      { "Comisión ", "-1,70" }, { "Neto", "38,30" }, { "Saldo", "38,30" } },
                    { { "Fecha", "3/8/2025" }, { "Divisa", "EUR" }, { "Bruto ", "-38,30" },
                        { "Comisión ", "0,00" }, { "Neto", "-38,30" }, { "Saldo", "0,00" } } }),
            "EUR", ExportFamily::statement, 2,
            { ":62F:C250803EUR000000000000,00", ":62F:C250729EUR000000000038,30" },
            { ":60F:C250729EUR000000000038,30", ":60F:C250729EUR000000000000,00" } },
        { "French activity, Crédit/Débit",
            export_of(french_activity,
                { { { "Date", "21/02/2015" }, { "Devise", "EUR" }, { "Avant commission", "21,36" },
                    { "Commission", "0,00" }, { "Net", "21,36" }, { "Solde", "21,36" },
                    { "Impact sur le solde", "Crédit" } } }),
            "EUR", ExportFamily::activity_custom, 1, { ":62F:C150221EUR000000000021,36" },
            { ":60F:C150221EUR000000000000,00" } },
        { "Italian activity, Accredito/Addebito",
            export_of(italian_activity,
                { { { "Data", "04/01/2019" }, { "Valuta", "EUR" }, { "Lordo", "-12,00" },
                      { "Tariffa", "0,00" }, { "Netto", "-12,00" }, { "Saldo", "88,00" },
                      { "Impatto sul saldo", "Addebito" } },
                    { { "Data", "14/01/2019" }, { "Valuta", "EUR" }, { "Lordo", "2,00" },
                        { "Tariffa", "0,00" }, { "Netto", "2,00" }, { "Saldo", "90,00" },
                        { "Impatto sul saldo", "Accredito" } } }),
            "EUR", ExportFamily::activity_custom, 2, { ":62F:C190114EUR000000000090,00" },
            { ":60F:C190104EUR000000000100,00" } },
        { "Polish activity, Balance Impact words unknown",
            export_of(polish_activity,
                { { { "Data", "15.10.2019" }, { "Waluta", "PLN" }, { "Brutto", "-1 000,00" },
                    { "Opłata", "0,00" }, { "Netto", "-1 000,00" }, { "Saldo", "500,00" } } }),
            "PLN", ExportFamily::activity_custom, 1, { ":62F:C191015PLN000000000500,00" },
            { ":60F:C191015PLN000000001500,00" } },
    };
    for (const Case& c : cases) {
        std::string mt940;
        // Descending output, to match the expected lists, which name the newest statement first.
        const ConversionOutcome outcome = convert(c.csv, settings_for(c.currency, 1), mt940);
        EXPECT_TRUE(outcome.reading.columns_recognised) << c.what;
        EXPECT_EQ(outcome.reading.layout.family, c.family) << c.what;
        EXPECT_TRUE(outcome.written) << c.what;
        EXPECT_FALSE(outcome.problem) << c.what;
        EXPECT_EQ(outcome.result.records_taken, c.taken) << c.what;
        EXPECT_EQ(outcome.balance.count, 0u) << c.what;
        EXPECT_EQ(lines_starting(mt940, ":62F:"), c.closing) << c.what;
        EXPECT_EQ(lines_starting(mt940, ":60F:"), c.opening) << c.what;
    }
}

TEST(export_conversion, values_the_export_lacks_are_never_taken_from_other_columns)
{
    // No currency, fee or balance column: every row is in the chosen currency, fees are zero,
    // the opening balance is zero; whole numbers are whole units.
    const std::string csv = export_of({ "Date", "Name", "Amount", "Note" },
        { { { "Date", "1/2/2024" }, { "Name", "A" }, { "Amount", "17" }, { "Note", "-5,00" } },
            { { "Date", "1/20/2024" }, { "Name", "B" }, { "Amount", "-397" }, { "Note", "9" } } });
    ConversionSettings settings = settings_for("USD", 0);
    settings.col_currency = 3; // the configured columns play no part in recognition
    settings.col_fee = 4;
    std::string mt940;
    const ConversionOutcome outcome = convert(csv, settings, mt940);
    EXPECT_TRUE(outcome.reading.columns_recognised);
    // 0 means that no column was found. Note holds -5,00 and 9, which look like amounts, and must
    // still not be taken for the fee or the balance.
    EXPECT_EQ(outcome.reading.columns[index_of(ExportValue::fee)], 0);
    EXPECT_EQ(outcome.reading.columns[index_of(ExportValue::currency)], 0);
    EXPECT_EQ(outcome.result.records_taken, 2u);
    // 17.00 - 397.00 is -380.00, so the closing is marked D and written without a sign. The fee
    // entry is written even when it is 0,00.
    EXPECT_EQ(lines_starting(mt940, ":6"),
        (std::vector<std::string> { ":60F:C240102USD000000000000,00",
            ":61:240120C000000000000,00NDDT092", ":61:240102C000000000017,00NDDT092",
            ":61:240120D000000000397,00NDDT005", ":62F:D240120USD000000000380,00" }));
}

TEST(export_conversion, cart_detail_rows_without_money_of_their_own_are_skipped)
{
    const std::vector<std::string> titles { "Date", "Time", "Name", "Type", "Currency", "Gross",
        "Fee", "Net", "Balance" };
    // The two items repeat the cart's money, 10,00 + 20,00 = 30,00, with no Fee or Net of their
    // own. Booked as well, they would count the 30,00 twice, while the balance, 30,00 - 1,20 =
    // 28,80, moves only once.
    const std::string csv = export_of(titles,
        { { { "Date", "25/02/2015" }, { "Type", "Shopping Cart Payment Received" },
              { "Currency", "EUR" }, { "Gross", "30,00" }, { "Fee", "-1,20" }, { "Net", "28,80" },
              { "Balance", "28,80" } },
            { { "Date", "25/02/2015" }, { "Type", "Shopping Cart Item" }, { "Currency", "EUR" },
                { "Gross", "10,00" }, { "Balance", "28,80" } },
            { { "Date", "25/02/2015" }, { "Type", "Shopping Cart Item" }, { "Currency", "EUR" },
                { "Gross", "20,00" }, { "Balance", "28,80" } } });
    std::string mt940;
    const ConversionOutcome outcome = convert(csv, settings_for("EUR", 0), mt940);
    EXPECT_EQ(outcome.result.records_taken, 1u);
    EXPECT_EQ(outcome.reading.skipped.cart_item, 2u);
    EXPECT_EQ(outcome.balance.count, 0u);
    EXPECT_EQ(lines_starting(mt940, ":62F:"),
        std::vector<std::string> { ":62F:C150225EUR000000000028,80" });
}

TEST(export_conversion, bad_input_is_reported_and_nothing_is_written)
{
    struct Case {
        const char* what;
        std::string csv;
        // Empty where the conversion stops without naming a row; line and title are then not
        // compared.
        std::optional<InputProblem::Kind> problem;
        std::uint64_t line;
        std::string title;
        bool pre_test_passed;
    };
    // The fee is 0.00, so gross serves as net as well; the caller gives balances that follow from
    // the amounts.
    const auto row = [](std::string date, std::string gross, std::string balance) {
        return activity(date, "10:00:00", "A", "Payment", "Completed", "EUR", gross, "0.00", gross,
            balance, "Credit", "1");
    };
    // An interrupted download: the file ends inside its last row.
    const std::string whole = export_of(
        activity_titles, { row("1/30/2024", "1.00", "1.00"), row("1/31/2024", "2.00", "3.00") });
    // Keeps the export up to the last place where the text stands, plus that many characters of
    // it. The last place matters: Credit stands in both rows, and 2.00 is both gross and net.
    // Keeping 3 of the quoted 2.00 ends the file inside open quotes; keeping all 6 of the quoted
    // 3.00 ends it after a whole field, with the rest of the row missing.
    const auto cut_after = [&](std::string_view text, std::size_t keep) {
        return whole.substr(0, whole.rfind(text) + keep);
    };
    const std::vector<Case> cases {
        { "a date no supported form reads",
            export_of(activity_titles,
                { row("1/30/2024", "1.00", "1.00"), row("2/30/2024", "1.00", "2.00") }),
            InputProblem::Kind::date, 3, "Date", true },
        { "amounts that mix both decimal marks",
            export_of(activity_titles,
                { row("1/30/2024", "1,234.50", "1,234.50"),
                    row("1/31/2024", "1.234,50", "2.469,00") }),
            InputProblem::Kind::mixed_decimal_marks, 3, "Gross", true },
        { "an amount that is no amount",
            export_of(activity_titles,
                { row("1/30/2024", "1.00", "1.00"), row("1/31/2024", "(5.00)", "6.00") }),
            InputProblem::Kind::amount, 3, "Gross", true },
        { "cut off inside a quoted amount", cut_after("\"2.00\"", 3), InputProblem::Kind::cut_off,
            3, "", true },
        { "cut off after the balance, short of the header's fields", cut_after("\"3.00\"", 6),
            InputProblem::Kind::cut_off, 3, "", true },
        { "cut off inside the last field", cut_after("\"Credit\"", 4), InputProblem::Kind::cut_off,
            3, "", true },
        { "an unrecognisable header falls back to the configured columns, which do not fit",
            "\"RH\",\"2024/01/31\",\"A\",\"011\"\r\n\"SH\",\"2024/01/01\",\"2024/01/31\"\r\n",
            std::nullopt, 0, "", false },
    };
    for (const Case& c : cases) {
        std::string mt940;
        const ConversionOutcome outcome = convert(c.csv, settings_for("EUR", 0), mt940);
        EXPECT_FALSE(outcome.written) << c.what;
        if (c.problem == InputProblem::Kind::cut_off) {
            // Rows read in parts find the end of the file the same way.
            StringSink parts;
            // Parts of 64 bytes are shorter than a whole row of this export, so rows run over the
            // borders between parts.
            const ConversionOutcome in_parts = convert_export(text_opener(c.csv), parts,
                settings_for("EUR", 0), kavrel::testing::english(), {}, 64);
            EXPECT_FALSE(in_parts.written) << c.what;
            EXPECT_TRUE(in_parts.problem && in_parts.problem->kind == *c.problem) << c.what;
        }
        // Only the columns that do not fit fail the pre-test; bad values and cut-off files pass it
        // and are reported as a problem with a line.
        EXPECT_EQ(outcome.pre_test_passed, c.pre_test_passed) << c.what;
        // ASSERT rather than EXPECT, because the checks after it look inside the optional.
        ASSERT_EQ(outcome.problem.has_value(), c.problem.has_value()) << c.what;
        if (!c.problem)
            continue;
        EXPECT_EQ(outcome.problem->kind, *c.problem) << c.what;
        EXPECT_EQ(outcome.problem->line, c.line) << c.what;
        EXPECT_EQ(outcome.problem->title, c.title) << c.what;
    }
    std::string mt940;
    // Without only its last line end, the export is whole.
    EXPECT_TRUE(convert(whole.substr(0, whole.size() - 2), settings_for("EUR", 0), mt940).written);
    EXPECT_EQ(lines_starting(mt940, ":62F:"),
        std::vector<std::string> { ":62F:C240131EUR000000000003,00" });
    const ConversionOutcome record_typed = convert(cases.back().csv, settings_for("EUR", 0), mt940);
    EXPECT_EQ(record_typed.reading.layout.not_recognised, NotRecognised::record_typed);
    EXPECT_FALSE(record_typed.reading.columns_recognised);
}

TEST(export_conversion, configured_columns_and_given_columns)
{
    std::vector<std::string> titles = activity_titles;
    const std::string csv = export_of(titles, two_currencies);
    ConversionSettings settings = settings_for("EUR", 0);
    std::string mt940;
    // The default settings' balance column 36 is "Country" here: configured columns do not fit.
    EXPECT_FALSE(
        convert(csv, settings, mt940, ColumnChoice { .recognise = false }).pre_test_passed);
    settings.col_balance = 30;
    settings.col_invoice = 13; // the transaction ID, as a given column over the recognised one
    // The flag at index 5 goes with col_invoice: it makes the configured 13 win over the
    // recognised column, while columns not marked as given are still taken from the titles.
    ColumnChoice given;
    given.given[5] = true;
    const ConversionOutcome outcome = convert(csv, settings, mt940, given);
    EXPECT_EQ(outcome.reading.columns[index_of(ExportValue::invoice)], 13);
    EXPECT_EQ(outcome.reading.columns[index_of(ExportValue::balance)], 30);
    // Taken from the transaction ID, the invoice reads A1; from the recognised column it would
    // read INV-A1 and this search would find nothing.
    EXPECT_EQ(lines_starting(mt940, ":86:INVOICE A1").size(), 1u);
}

TEST(export_conversion, the_worked_example_converts_as_before_in_both_orders)
{
    const std::string csv = kavrel::testing::data_file("worked_example.csv");
    // In this file the columns of the example settings fit, so recognising the columns and using
    // the configured ones must lead to the same bytes in both statement orders.
    for (const bool recognise : { true, false })
        for (const std::int32_t order : { 0, 1 }) {
            std::string mt940;
            ConversionSettings settings = kavrel::testing::example_settings();
            settings.date_order = order;
            convert(csv, settings, mt940, ColumnChoice { .recognise = recognise });
            EXPECT_EQ(mt940,
                kavrel::testing::data_file(
                    order == 0 ? "worked_example_ascending.txt" : "worked_example_descending.txt"));
        }
}

TEST(export_conversion, a_given_column_completes_a_header_that_lacks_only_it)
{
    // The date's title is not PayPal's; the other titles are.
    const std::string csv = export_of(
        { "Booking day", "Name", "Currency", "Gross", "Fee", "Net", "Balance" },
        { { { "Booking day", "25/02/2015" }, { "Name", "Ann" }, { "Currency", "EUR" },
            { "Gross", "10,00" }, { "Fee", "-0,50" }, { "Net", "9,50" }, { "Balance", "9,50" } } });
    ConversionSettings settings = settings_for("EUR", 0);
    std::string mt940;
    // Its values read as dates: they place it without a given column.
    const ConversionOutcome by_values = convert(csv, settings, mt940);
    // The other six titles are known; the one left over, Booking day, holds a date and is placed
    // by its value, which found_by records.
    EXPECT_TRUE(by_values.reading.columns_recognised);
    EXPECT_EQ(
        by_values.reading.layout.column(ExportValue::date).found_by, ExportColumn::FoundBy::values);
    EXPECT_EQ(lines_starting(mt940, ":62F:"),
        std::vector<std::string> { ":62F:C150225EUR000000000009,50" });
    // Without such values, only the given column places it.
    const std::string undated = csv.substr(0, csv.find("25/02/2015")) + "day 56 of 2015"
        + csv.substr(csv.find("25/02/2015") + 10);
    // With other text in place of the date, neither title nor value points to the column, and the
    // header as a whole counts as not recognised.
    const ConversionOutcome unrecognised = convert(undated, settings, mt940);
    EXPECT_EQ(unrecognised.reading.layout.not_recognised, NotRecognised::no_date);
    EXPECT_FALSE(unrecognised.reading.columns_recognised);

    settings.col_date = 1;
    // The flag at index 0 goes with col_date, set to column 1. The remaining columns still come
    // from their titles, so Balance is found as the seventh.
    ColumnChoice given;
    given.given[0] = true;
    const ConversionOutcome completed = convert(csv, settings, mt940, given);
    EXPECT_TRUE(completed.reading.columns_recognised);
    EXPECT_EQ(completed.reading.columns[index_of(ExportValue::balance)], 7);
    EXPECT_EQ(completed.result.records_taken, 1u);
    EXPECT_EQ(lines_starting(mt940, ":62F:"),
        std::vector<std::string> { ":62F:C150225EUR000000000009,50" });
}

TEST(export_conversion, statements_that_outgrow_memory_one_after_another_keep_each_entry_once)
{
    // Two months whose entries each pass through the temporary file while they wait for their
    // opening line: the second must not bring back the first's.
    const int per_month = 9000;
    // A name of 1000 letters in each entry takes the 9000 entries of a month past 9 million bytes,
    // above the 8 MiB (8388608) named below.
    const std::string long_name(1000, 'n');
    std::vector<Row> rows;
    std::vector<std::string> invoices;
    for (int n = 0; n < 2 * per_month; ++n) {
        const int month = 3 + n / per_month;
        // Evaluated from the left, this spreads a month over 28 days: n % 9000 of 0 gives day 1,
        // 8999 * 28 / 9000 is 27 and gives day 28. Days past 12 also settle that the month comes
        // first.
        const int day = 1 + n % per_month * 28 / per_month;
        // All rows stand at 10:00:00, so times cannot order the rows of a day, about 321 of them;
        // the balances, growing by 1.00 a row, and the listed order can.
        rows.push_back(activity(std::to_string(month) + "/" + std::to_string(day) + "/2024",
            "10:00:00", long_name, "Website Payment", "Completed", "EUR", "1.00", "0.00", "1.00",
            std::to_string(n + 1) + ".00", "Credit", std::to_string(n)));
        // The exact lines expected, built beside the rows and so in the order of the oldest-first
        // export.
        invoices.push_back(":86:INVOICE INV-" + std::to_string(n) + "    " + long_name);
    }
    const std::string oldest_first = export_of(activity_titles, rows);
    for (const std::int32_t order : { 0, 1 }) {
        std::string mt940;
        const ConversionOutcome outcome = convert(oldest_first, settings_for("EUR", order), mt940);
        ASSERT_TRUE(outcome.written);
        EXPECT_EQ(outcome.result.statements, 2u);
        EXPECT_EQ(outcome.balance.count, 0u);
        // Both months hold the same number of entries of nearly the same length, so 18 MiB in all
        // puts each of them past the limit.
        EXPECT_GT(mt940.size(), std::size_t(18) << 20); // each month beyond 8 MiB
        const std::vector<std::string> written = lines_starting(mt940, ":86:INVOICE ");
        // Turns the shared list round in place, which works only because the descending pass is
        // the last one.
        if (order == 1)
            std::reverse(invoices.begin(), invoices.end());
        // An entry brought back from the first month would show here as a wrong count, before the
        // contents are compared.
        ASSERT_EQ(written.size(), invoices.size()) << "order " << order;
        EXPECT_TRUE(written == invoices) << "order " << order; // not megabytes of text
    }
}

namespace {

// What a front end shows of an outcome, the file aside, as one comparable text.
std::string report_of(const ConversionOutcome& outcome)
{
    // Everything goes into one string, so that a failing comparison shows which number differs.
    // The recognised layout and columns are not part of it.
    std::string text = std::to_string(outcome.written) + std::to_string(outcome.pre_test_passed)
        + " error " + (outcome.error ? outcome.error->reason : "none") + " misfits";
    for (const Misfit misfit : outcome.misfits)
        text += " " + std::to_string(static_cast<int>(misfit));
    if (outcome.problem)
        text += " problem " + std::to_string(static_cast<int>(outcome.problem->kind)) + " line "
            + std::to_string(outcome.problem->line) + " " + outcome.problem->title + " "
            + outcome.problem->text;
    const ExportReading& reading = outcome.reading;
    text += " rows " + std::to_string(reading.rows) + " booked " + std::to_string(reading.booked)
        + " skipped " + std::to_string(reading.skipped.other_currency) + "/"
        + std::to_string(reading.skipped.memo) + "/" + std::to_string(reading.skipped.cart_item)
        + " taken " + std::to_string(outcome.result.records_taken) + " statements "
        + std::to_string(outcome.result.statements) + " broken "
        + std::to_string(outcome.balance.count);
    // The lines themselves are listed in their order, not only their number: reading in parts must
    // point to the same places.
    for (const std::uint64_t line : outcome.balance.first_lines)
        text += " " + std::to_string(line);
    text += " unchecked " + std::to_string(outcome.unchecked.no_balance_column) + " "
        + std::to_string(outcome.unchecked.empty);
    for (const std::uint64_t line : outcome.unchecked.first_empty_lines)
        text += " " + std::to_string(line);
    // The currencies are written in the order in which the reading holds them, so that order has
    // to agree as well as the counts.
    for (const CurrencyCount& currency : reading.currencies)
        text += " " + currency.code + "=" + std::to_string(currency.rows);
    return text;
}

} // namespace

TEST(export_conversion, rows_prepared_in_parts_of_any_size_convert_as_rows_read_in_turn)
{
    // The fee is 0.00, so gross serves as net, and the id is T and the date, which differs from
    // row to row within each list.
    const auto payment = [](std::string date, std::string name, std::string currency,
                             std::string gross, std::string balance, std::string impact) {
        Row row = activity(date, "10:00:00", name, "Website Payment", "Completed", currency, gross,
            "0.00", gross, balance, impact, "T" + date);
        // The dates read both ways: the zone tells the month first.
        row["TimeZone"] = "EST";
        return row;
    };
    // Would change a line end inside quotes as well, so it is used only on exports that have none
    // there. The export must end in CR LF, as export_of leaves it: each step goes on two
    // characters past the end found.
    const auto with_line_ends = [](std::string csv, std::string_view line_end) {
        std::string text;
        for (std::size_t at = 0; at < csv.size();) {
            const std::size_t end = csv.find("\r\n", at);
            text += csv.substr(at, end - at) + std::string(line_end);
            at = end + 2;
        }
        return text;
    };
    const std::string oldest_first = export_of(activity_titles, two_currencies);
    // A line break inside quotes looks like the start of a part wherever it stands.
    const std::string broken_names = export_of(activity_titles,
        { payment("3/1/2024", "Al\nice", "EUR", "1.00", "1.00", "Credit"),
            payment("3/2/2024", "Bob\r\n\n", "EUR", "2.00", "3.00", "Credit"),
            payment("3/3/2024", "\nCarol", "EUR", "3.00", "6.00", "Credit"),
            payment("3/4/2024", "Dave", "EUR", "4.00", "10.00", "Credit") });
    const std::string late_problem = export_of(activity_titles,
        { payment("3/1/2024", "A", "EUR", "1.00", "1.00", "Credit"),
            payment("3/2/2024", "B", "USD", "2.00", "2.00", "Credit"),
            payment("3/3/2024", "C", "EUR", "3.00", "4.00", "Memo"),
            payment("3/4/2024", "D", "GBP", "4.00", "4.00", "Credit"),
            payment("3/5/2024", "E", "EUR", "5.00", "9.00", "Credit"),
            payment("3/6/2024", "F", "EUR", "(6.00)", "15.00", "Credit"),
            payment("3/7/2024", "G", "CHF", "7.00", "7.00", "Credit") });
    // The case with blank lines is cut at two thirds of the length of the export without them,
    // wherever that falls; no result is written down for it, only that both ways of reading must
    // agree.
    const struct {
        const char* what;
        std::string csv;
    } cases[] = {
        { "oldest first, CR LF", oldest_first },
        { "newest first, LF",
            with_line_ends(export_of(activity_titles, reversed(two_currencies)), "\n") },
        { "lone CR", with_line_ends(oldest_first, "\r") },
        { "blank lines, no line end at the end",
            with_line_ends(oldest_first, "\r\n\r\n").substr(0, oldest_first.size() * 2 / 3) },
        { "line breaks in quotes", broken_names },
        { "a late amount that does not read", late_problem },
        { "empty balances",
            export_of(activity_titles,
                { payment("3/1/2024", "A", "EUR", "1.00", "1.00", "Credit"),
                    payment("3/2/2024", "B", "EUR", "2.00", "", "Credit"),
                    payment("3/3/2024", "C", "EUR", "3.00", "", "Credit"),
                    payment("3/4/2024", "D", "EUR", "4.00", "10.00", "Credit") }) },
    };
    // The moment a file is made is no part of what is compared.
    const auto without_creation_time = [](const std::string& text) {
        // Static, so that the pattern is compiled once for the many comparisons below. The
        // replacement keeps the tag and drops the moment after it; two conversions a second apart
        // would otherwise differ.
        static const std::regex moment("(<CreDtTm>|<MsgId>|<DTSERVER>)[0-9T:-]+");
        return std::regex_replace(text, moment, "$1");
    };
    for (const auto& c : cases)
        for (const std::int32_t order : { 0, 1 })
            for (const std::int32_t format : { output_mt940, output_camt053, output_ofx }) {
                ConversionSettings settings = settings_for("EUR", order);
                settings.output_format = format;
                // A part size of 0 reads the rows in turn; this result is the measure for the
                // sizes below.
                StringSink in_turn;
                const ConversionOutcome expected = convert_export(text_opener(c.csv), in_turn,
                    settings, kavrel::testing::english(), ColumnChoice {}, 0);
                // Sizes 1 to 80 are tried one by one, then 117, 154 and so on in steps of 37 up to
                // about the export's own size, so the borders fall at many places in a row without
                // trying each size.
                for (std::size_t part = 1; part <= c.csv.size() + 1; part += part < 80 ? 1 : 37) {
                    StringSink in_parts;
                    const ConversionOutcome outcome = convert_export(text_opener(c.csv), in_parts,
                        settings, kavrel::testing::english(), ColumnChoice {}, part);
                    // ASSERT, since one difference would otherwise be repeated for a long run of
                    // part sizes. The report is compared before the text because it tells more
                    // about where the two parted.
                    ASSERT_EQ(report_of(outcome), report_of(expected))
                        << c.what << ", order " << order << ", format " << format << ", parts of "
                        << part;
                    ASSERT_EQ(
                        without_creation_time(in_parts.text), without_creation_time(in_turn.text))
                        << c.what << ", order " << order << ", format " << format << ", parts of "
                        << part;
                }
            }
    // The cases reach what they are about.
    std::string mt940;
    EXPECT_EQ(convert(late_problem, settings_for("EUR", 0), mt940).problem->line, 7u);
    // From here mt940 holds the statement of broken_names, which the next two searches read.
    EXPECT_EQ(convert(broken_names, settings_for("EUR", 0), mt940).result.records_taken, 4u);
    // Line breaks from a field or from the settings become blanks; other lines keep none.
    EXPECT_NE(mt940.find("    Al ice\r\n"), std::string::npos);
    // The CR, LF and LF after Bob make three blanks, one for each character.
    EXPECT_NE(mt940.find("    Bob   \r\n"), std::string::npos);
    // This line break comes from the settings, not from the export; its CR and LF turn into two
    // blanks between IN and V.
    ConversionSettings broken_prefix = settings_for("EUR", 0);
    broken_prefix.invoice_prefix = "IN\r\nV";
    convert(oldest_first, broken_prefix, mt940);
    EXPECT_NE(mt940.find(":86:IN  V INV-A1    Alice\r\n"), std::string::npos);
    // Looks at each CR or LF in the text. Stepping on by 2 passes over the LF of a good pair; a
    // lone CR, a lone LF or a pair the wrong way round fails the comparison.
    for (std::size_t at = mt940.find_first_of("\r\n"); at != std::string::npos;
         at = mt940.find_first_of("\r\n", at + 2))
        ASSERT_EQ(mt940.compare(at, 2, "\r\n"), 0) << at;
}

namespace {

// A booked row that the lines of the statement name by id.
Row booking(std::string date, std::string time, std::string zone, std::string id, std::string gross,
    std::string balance)
{
    // The sign of gross decides the type and the Balance Impact, so gross must not be empty; a row
    // of 0.00 counts as a credit. The balance may be empty, which many cases need.
    const bool debit = gross.front() == '-';
    // The id is also given as the name, which ends the entry's line, and that is where entry_ids
    // finds it.
    Row row = activity(std::move(date), std::move(time), id,
        debit ? "Express Checkout Payment" : "General Card Deposit", "Completed", "EUR", gross,
        "0.00", gross, std::move(balance), debit ? "Debit" : "Credit", id);
    row["TimeZone"] = std::move(zone);
    return row;
}

// A dollar row is skipped by a euro conversion, yet its date, time and balance still stand in the
// file. The cases use it to give the first and last line a balance when the euro rows there have
// none.
Row other_currency(std::string date, std::string time, std::string balance)
{
    Row row = booking(std::move(date), std::move(time), "CET", "U", "1.00", std::move(balance));
    row["Currency"] = "USD";
    return row;
}

// A line ends in the name, which booking sets to the id, so the text after the last blank is the
// id; an id with a blank in it would be cut. Fee entries start otherwise and are left out.
std::vector<std::string> entry_ids(const std::string& mt940)
{
    std::vector<std::string> ids;
    for (const std::string& line : lines_starting(mt940, ":86:INVOICE INV-"))
        ids.push_back(line.substr(line.rfind(' ') + 1));
    return ids;
}

// One booked row a day, oldest first, in one zone and currency; each adds 1.00 to the balance.
std::vector<Row> dated_rows(
    const std::vector<std::string>& dates, const std::string& zone, const std::string& currency)
{
    // Row i has gross 1.00 and balance i + 1, so the last closing equals the number of rows and
    // shows if one was lost.
    std::vector<Row> rows;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const std::string count = std::to_string(i + 1);
        Row row = activity(dates[i], "10:00:00", "A", "Payment", "Completed", currency, "1.00",
            "0.00", "1.00", count + ".00", "Credit", count);
        row["TimeZone"] = zone;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Gives 01/03/2026 to 12/03/2026. Each reads as a day of March or as the 3rd of a month, so
// nothing in the dates themselves tells which part comes first.
std::vector<std::string> first_of_march()
{
    std::vector<std::string> dates;
    for (int day = 1; day <= 12; ++day)
        dates.push_back((day < 10 ? "0" : "") + std::to_string(day) + "/03/2026");
    return dates;
}

} // namespace

// Each case is converted four times, from the export oldest first and newest first and into both
// statement orders. The two exports must give equal text; for ascending output the entries and the
// last closing are compared with the case as well. This keeps the order within one date from
// depending on the way a file happens to run.
TEST(export_conversion,
    rows_of_one_date_keep_their_listed_order_unless_times_or_balances_prove_another)
{
    // A row of the day before fixes which way each file runs and the balance before the day.
    const Row day_before = booking("3/13/2024", "08:00:00", "CET", "O", "100.00", "100.00");
    std::vector<Row> long_day;
    std::vector<std::string> long_day_ids;
    for (int n = 0; n < 20000; ++n) {
        // Four seconds apart, the 20000 rows run from 00:00:00 to 79996 seconds, 22:13:16, so they
        // stay within one day and each time reads.
        const int second = 4 * n;
        const auto two = [](int value) { return std::to_string(100 + value).substr(1); };
        long_day.push_back(booking("3/14/2024",
            two(second / 3600) + ":" + two(second / 60 % 60) + ":" + two(second % 60), "CET",
            std::to_string(n), "1.00", std::to_string(n + 1) + ".00"));
        long_day_ids.push_back(std::to_string(n));
    }
    // 29:18:53 and 24:00:00 do not read as times, and that date then keeps its listed order. With
    // a known zone, moments are compared rather than clock times: 02:30 at +02:00 is 00:30 UTC and
    // 02:10 at GMT+01:00 is 01:10 UTC, so A comes before B although it is listed after it. Zone
    // names that are not known leave the listed order.
    const struct {
        const char* what;
        std::vector<Row> rows; // oldest first
        // Rows of one second follow their balances: from 100.00, F's 25.00 makes 125.00, Z leaves
        // it and P's -15.00 makes 110.00, so F, Z, P though listed the other way. In the card case
        // both ways round hold, and with nothing before the rows to tell, the deposit F goes
        // first. Where two dates meet, the 13th ends at 0.00 with B, so D, which makes 25.00, must
        // open the 14th.
        std::vector<std::string> ids; // the entries oldest first
        // Where balances are empty the closing is added up from those that exist: after B's
        // 115.00, C's -7.00 and D's 2.00 make D's own 110.00, and E's -20.00 gives 90.00. It works
        // backwards too: 18.00 less 1.00, 0.00 and 12.00 opens the earlier date at 5.00. A
        // currency with no balance at all starts at 0.00, so 12.00 - 2.00 = 10.00.
        std::string closing; // the last :62F: line
        // The number of breaks the balance check must report. The one case with a break goes
        // 100.00, 114.99, 100.00 and would then reach 85.01, but X says 1045.00.
        std::uint64_t findings = 0;
        // How the dates are to be read, if the caller chooses. Only the last case sets it, since
        // 3/1 and 3/2 read both ways and no day above 12 settles it.
        DateOrder chosen = DateOrder::unknown;
    } cases[] = {
        { "times that do not read leave the listed order",
            { day_before, booking("3/14/2024", "10:00:00", "CET", "A", "1.00", ""),
                booking("3/14/2024", "29:18:53", "CET", "B", "2.00", ""),
                booking("3/14/2024", "09:00:00", "CET", "C", "3.00", ""),
                booking("3/14/2024", "24:00:00", "CET", "D", "4.00", ""),
                booking("3/14/2024", "", "CET", "E", "5.00", "115.00") },
            { "O", "A", "B", "C", "D", "E" }, ":62F:C240314EUR000000000115,00" },
        { "the night clocks go back, listed in order",
            { day_before, booking("10/27/2024", "02:30:00", "CEST", "A", "1.00", ""),
                booking("10/27/2024", "02:10:00", "CET", "B", "2.00", ""),
                booking("10/27/2024", "02:20:00", "CET", "C", "3.00", "106.00") },
            { "O", "A", "B", "C" }, ":62F:C241027EUR000000000106,00" },
        { "the night clocks go back, listed out of order, zones as offsets",
            { day_before, booking("10/27/2024", "02:10:00", "GMT+01:00", "B", "2.00", ""),
                booking("10/27/2024", "02:30:00", "+02:00", "A", "1.00", "101.00") },
            { "O", "A", "B" }, ":62F:C241027EUR000000000103,00" },
        { "times of different unknown zones do not compare",
            { day_before, booking("3/14/2024", "11:00:00", "Europe/Berlin", "A", "1.00", ""),
                booking("3/14/2024", "10:00:00", "America/Los_Angeles", "B", "2.00", "103.00") },
            { "O", "A", "B" }, ":62F:C240314EUR000000000103,00" },
        { "a row of 0.00 inside a chain of one second",
            { day_before, booking("3/14/2024", "12:00:00", "CET", "P", "-15.00", "110.00"),
                booking("3/14/2024", "12:00:00", "CET", "Z", "0.00", "125.00"),
                booking("3/14/2024", "12:00:00", "CET", "F", "25.00", "125.00") },
            { "O", "F", "Z", "P" }, ":62F:C240314EUR000000000110,00" },
        { "a chain broken inside a second is followed as far as it goes",
            { day_before, booking("3/14/2024", "12:00:00", "CET", "P", "-14.99", "100.00"),
                booking("3/14/2024", "12:00:00", "CET", "F", "14.99", "114.99"),
                booking("3/14/2024", "12:00:00", "CET", "X", "-14.99", "1045.00") },
            { "O", "F", "P", "X" }, ":62F:C240314EUR000000001045,00", 1 },
        { "a moment after one whose start nothing told starts where that one ends",
            { booking("3/14/2024", "08:05:10", "CET", "A", "15.00", "15.00"),
                booking("3/14/2024", "08:06:41", "CET", "B", "-15.00", "0.00"),
                booking("3/14/2024", "08:06:41", "CET", "C", "15.00", "15.00") },
            { "A", "B", "C" }, ":62F:C240314EUR000000000015,00" },
        { "two dates meet where the newer one's chain must start",
            { booking("3/13/2024", "08:00:00", "CET", "A", "-5.00", "20.00"),
                booking("3/13/2024", "08:00:00", "CET", "Z", "0.00", "20.00"),
                booking("3/13/2024", "08:00:00", "CET", "B", "-20.00", "0.00"),
                booking("3/13/2024", "08:00:00", "CET", "C", "25.00", "25.00"),
                booking("3/14/2024", "08:00:00", "CET", "D", "25.00", "25.00"),
                booking("3/14/2024", "08:00:00", "CET", "E", "25.00", "45.00"),
                booking("3/14/2024", "08:00:00", "CET", "F", "-5.00", "20.00") },
            { "C", "A", "Z", "B", "D", "F", "E" }, ":62F:C240314EUR000000000045,00" },
        { "a card charge before the payment it funds",
            { booking("3/14/2024", "12:00:00", "CET", "P", "-25.00", "12.10"),
                booking("3/14/2024", "12:00:00", "CET", "F", "25.00", "37.10") },
            { "F", "P" }, ":62F:C240314EUR000000000012,10" },
        // The first line of either file must have a balance: rows of another currency there.
        { "empty balances at both ends and between",
            { other_currency("3/13/2024", "07:00:00", "1.00"),
                booking("3/13/2024", "08:00:00", "CET", "A", "10.00", ""),
                booking("3/13/2024", "09:00:00", "CET", "B", "5.00", "115.00"),
                booking("3/14/2024", "09:00:00", "CET", "C", "-7.00", ""),
                booking("3/14/2024", "10:00:00", "CET", "D", "2.00", "110.00"),
                booking("3/15/2024", "11:00:00", "CET", "E", "-20.00", ""),
                other_currency("3/15/2024", "12:00:00", "2.00") },
            { "A", "B", "C", "D", "E" }, ":62F:C240315EUR000000000090,00" },
        { "a date without balances before one whose first row has none",
            { other_currency("3/13/2024", "07:00:00", "1.00"),
                booking("3/13/2024", "08:00:00", "CET", "A", "12.00", ""),
                booking("3/14/2024", "09:00:00", "CET", "B", "0.00", ""),
                booking("3/14/2024", "10:00:00", "CET", "C", "1.00", "18.00"),
                other_currency("3/14/2024", "12:00:00", "2.00") },
            { "A", "B", "C" }, ":62F:C240314EUR000000000018,00" },
        { "a date without balances after one whose last row has none",
            { other_currency("3/13/2024", "07:00:00", "1.00"),
                booking("3/13/2024", "08:00:00", "CET", "A", "12.00", "17.00"),
                booking("3/13/2024", "09:00:00", "CET", "B", "1.00", ""),
                booking("3/14/2024", "10:00:00", "CET", "C", "2.00", ""),
                other_currency("3/14/2024", "12:00:00", "2.00") },
            { "A", "B", "C" }, ":62F:C240314EUR000000000020,00" },
        { "dates without balances until a row of a later date",
            { other_currency("3/13/2024", "07:00:00", "1.00"),
                booking("3/13/2024", "08:00:00", "CET", "A", "12.00", ""),
                booking("3/14/2024", "09:00:00", "CET", "B", "0.00", ""),
                booking("3/15/2024", "10:00:00", "CET", "C", "1.00", "18.00"),
                other_currency("3/15/2024", "12:00:00", "2.00") },
            { "A", "B", "C" }, ":62F:C240315EUR000000000018,00" },
        { "a currency without a single balance starts at 0.00",
            { other_currency("3/13/2024", "07:00:00", "1.00"),
                booking("3/13/2024", "08:00:00", "CET", "A", "12.00", ""),
                booking("3/14/2024", "09:00:00", "CET", "B", "-2.00", ""),
                other_currency("3/14/2024", "12:00:00", "2.00") },
            { "A", "B" }, ":62F:C240314EUR000000000010,00" },
        { "a file of one date whose booked rows share a second: the other rows' times tell",
            { other_currency("3/14/2024", "10:00:00", "1.00"),
                booking("3/14/2024", "10:10:03", "CET", "A", "14.00", "14.00"),
                booking("3/14/2024", "10:10:03", "CET", "B", "-17.00", ""),
                booking("3/14/2024", "10:10:03", "CET", "C", "11.00", "8.00") },
            { "A", "B", "C" }, ":62F:C240314EUR000000000008,00" },
        { "one date of more rows than are ordered at once", long_day, long_day_ids,
            ":62F:C240314EUR000000020000,00" },
        // Only the other currency's row, of the day before, tells which way each file runs.
        { "the currency's one date in dates that read both ways",
            { other_currency("3/1/2024", "09:00:00", "1.00"),
                booking("3/2/2024", "10:00:00", "CET", "F", "11.00", "11.00"),
                booking("3/2/2024", "10:00:00", "CET", "Y", "0.00", "11.00"),
                booking("3/2/2024", "10:00:00", "CET", "Z", "0.00", "11.00"),
                booking("3/2/2024", "10:00:00", "CET", "P", "-11.00", "0.00") },
            { "F", "Y", "Z", "P" }, ":62F:C240302EUR000000000000,00", 0,
            DateOrder::month_day_year },
    };
    for (const auto& c : cases) {
        const std::string oldest_first = export_of(activity_titles, c.rows);
        const std::string newest_first = export_of(activity_titles, reversed(c.rows));
        ColumnChoice choice;
        choice.date_order = c.chosen;
        for (const std::int32_t order : { 0, 1 }) {
            std::string from_oldest;
            std::string from_newest;
            const ConversionOutcome outcome
                = convert(oldest_first, settings_for("EUR", order), from_oldest, choice);
            convert(newest_first, settings_for("EUR", order), from_newest, choice);
            ASSERT_TRUE(outcome.written) << c.what;
            EXPECT_EQ(outcome.balance.count, c.findings) << c.what;
            // Compared inside EXPECT_TRUE, so that a failure in the case of 20000 rows does not
            // print both texts.
            EXPECT_TRUE(from_oldest == from_newest) << c.what << ", order " << order;
            // Descending output lists entries and closings the other way round, so the expected
            // ids and closing apply to order 0 only; order 1 is held by the comparison above.
            if (order == 1)
                continue;
            EXPECT_TRUE(entry_ids(from_oldest) == c.ids) << c.what;
            EXPECT_EQ(lines_starting(from_oldest, ":62F:").back(), c.closing) << c.what;
        }
    }
}

TEST(export_conversion, dates_that_read_both_ways_follow_the_file_or_are_refused)
{
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::string currency;
        DateOrder chosen;
        std::uint64_t statements; // 0: refused
        std::string last_closing;
    };
    // GMT with pounds and PDT with dollars each tell how the dates read: twelve days of March make
    // one statement, the 3rd of twelve months makes twelve, the last on 3 December. CET with euros
    // tells neither, so the export is refused unless the caller chooses. In the last case 13
    // cannot be a month, which settles month first even under GMT.
    const Case cases[] = {
        { "a British export of 1-12 March is one March statement",
            dated_rows(first_of_march(), "GMT", "GBP"), "GBP", DateOrder::unknown, 1,
            ":62F:C260312GBP000000000012,00" },
        { "the same dates in a US zone are the 3rd of twelve months",
            dated_rows(first_of_march(), "PDT", "USD"), "USD", DateOrder::unknown, 12,
            ":62F:C261203USD000000000012,00" },
        { "an English export with CET and euros proves nothing",
            dated_rows(first_of_march(), "CET", "EUR"), "EUR", DateOrder::unknown, 0, "" },
        { "the order chosen converts it", dated_rows(first_of_march(), "CET", "EUR"), "EUR",
            DateOrder::day_month_year, 1, ":62F:C260312EUR000000000012,00" },
        { "a day above 12 decides as before, whatever the zone",
            dated_rows({ "1/12/2026", "1/13/2026" }, "GMT", "EUR"), "EUR", DateOrder::unknown, 1,
            ":62F:C260113EUR000000000002,00" },
    };
    for (const Case& c : cases) {
        ColumnChoice choice;
        choice.date_order = c.chosen;
        std::string mt940;
        const ConversionOutcome outcome = convert(
            export_of(activity_titles, c.rows), settings_for(c.currency, 0), mt940, choice);
        if (c.statements == 0) {
            EXPECT_FALSE(outcome.written) << c.what;
            ASSERT_TRUE(outcome.problem) << c.what;
            EXPECT_EQ(outcome.problem->kind, InputProblem::Kind::date_order) << c.what;
            EXPECT_EQ(outcome.problem->line, 2u) << c.what;
            EXPECT_EQ(outcome.problem->title, "Date") << c.what;
            EXPECT_EQ(outcome.problem->text, "01/03/2026") << c.what;
            continue;
        }
        EXPECT_TRUE(outcome.written) << c.what;
        EXPECT_EQ(outcome.result.statements, c.statements) << c.what;
        EXPECT_EQ(lines_starting(mt940, ":62F:").back(), c.last_closing) << c.what;
    }
}

TEST(export_conversion, balances_that_cannot_be_checked_are_named)
{
    // Only the title is taken out; export_of then drops the Balance cells of the rows, as it lays
    // out listed titles only.
    std::vector<std::string> without_balance = activity_titles;
    without_balance.erase(std::find(without_balance.begin(), without_balance.end(), "Balance"));
    std::string mt940;
    const ConversionOutcome no_column
        = convert(export_of(without_balance, two_currencies), settings_for("EUR", 0), mt940);
    EXPECT_TRUE(no_column.written);
    EXPECT_TRUE(no_column.unchecked.no_balance_column);
    // A missing column is told apart from empty cells: the flag is set and the count of empty
    // balances stays 0.
    EXPECT_EQ(no_column.unchecked.empty, 0u);

    // The withdrawal: CSV line 5 oldest first, 7 newest first.
    std::vector<Row> rows = two_currencies;
    // The booked withdrawal loses its balance, but the chain can be followed across it: 96.80 -
    // 50.00 = 46.80, and Carol's -9.70 then gives her own 37.10, hence no finding below.
    rows[3]["Balance"] = "";
    for (const bool newest_first : { false, true }) {
        const ConversionOutcome outcome
            = convert(export_of(activity_titles, newest_first ? reversed(rows) : rows),
                settings_for("EUR", 0), mt940);
        EXPECT_TRUE(outcome.written);
        EXPECT_FALSE(outcome.unchecked.no_balance_column);
        EXPECT_EQ(outcome.unchecked.empty, 1u);
        EXPECT_EQ(outcome.unchecked.first_empty_lines,
            std::vector<std::uint64_t> { newest_first ? 7u : 5u });
        EXPECT_EQ(outcome.balance.count, 0u);
        EXPECT_EQ(lines_starting(mt940, ":62F:").back(), ":62F:C240413EUR000000000037,10");
    }
}

TEST(export_conversion, an_opening_date_that_does_not_read_is_refused)
{
    // Newest first, the oldest opening is dated by the last row: here one in another currency
    // that is never booked, so nothing else reads its date.
    std::vector<Row> rows = two_currencies;
    rows.insert(rows.begin(),
        activity("2/30/2024", "08:00:00", "Zed", "Website Payment", "Completed", "USD", "1.00",
            "0.00", "1.00", "1.00", "Credit", "Z1"));
    const std::string csv = export_of(activity_titles, reversed(rows));
    // Rows read in turn, in parts shorter than a row and in parts of the default size must all
    // find the bad date and name the same line.
    for (const std::size_t part_bytes : { std::size_t(0), std::size_t(64), default_part_bytes }) {
        StringSink output;
        const ConversionOutcome outcome = convert_export(text_opener(csv), output,
            settings_for("EUR", 0), kavrel::testing::english(), {}, part_bytes);
        EXPECT_FALSE(outcome.written) << part_bytes;
        ASSERT_TRUE(outcome.problem) << part_bytes;
        EXPECT_EQ(outcome.problem->kind, InputProblem::Kind::date) << part_bytes;
        EXPECT_EQ(outcome.problem->line, 11u) << part_bytes;
        EXPECT_EQ(outcome.problem->title, "Date") << part_bytes;
        EXPECT_EQ(outcome.problem->text, "2/30/2024") << part_bytes;
    }
}
