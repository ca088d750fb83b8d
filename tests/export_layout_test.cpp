/*
 * Checks how the title line of a PayPal CSV download is turned into an export layout: its family,
 * its language, and the column that holds each value. A test passes a raw line through header(),
 * which splits it into fields, and hands those to recognise_export(); the resulting layout either
 * names its columns or gives a reason for refusal. The long title strings below serve as inputs,
 * whole or as altered copies, and expect_columns() compares one layout with a row of expected
 * positions. normalise_title() and balance_impact_of() are called directly. The tests share only
 * constants, so they can run in any order.
 */
#include "csv/records.h"
#include "export_rows.h"
#include "paypal/export_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kavrel;

namespace {

// Header lines as the files write them, split by the project's own CSV splitter so that BOM,
// quotes, blanks and trailing commas reach the recogniser the way they do in a conversion.
std::vector<std::string> header(std::string_view line) { return split_fields(line); }

// Wraps every comma-separated title in quotes, as the 2016+ downloads do.
std::string all_quoted(std::string_view titles)
{
    // The opening quote is set here and the closing one after the loop; each comma in between
    // becomes quote, comma, quote. Date,Gross thus becomes "Date","Gross". A title that itself
    // contains a comma would be cut in two, so such a title can't be passed in.
    std::string line = "\"";
    for (const char c : titles)
        line += c == ',' ? std::string("\",\"") : std::string(1, c);
    return line + "\"";
}

// Bound as a const reference, so a test that needs a changed header must take its own std::string
// copy first, as the tests with a renamed fee and with swapped titles do.
const std::string& english_activity = kavrel::testing::english_activity_titles;

// Fee, Net, Item Title, Sales Tax, Reference Txn ID and a few more stay English in this header.
// They must still be found as columns (Fee at 9, Net at 10) without turning the detected language
// to English.
const std::string dutch_activity
    = "Datum,Tijd,Tijdzone,Naam,Type,Status,Valuta,Bruto,Fee,Net,Van e-mailadres,"
      "Naar e-mailadres,Transactiereferentie,Verzendadres,Status adres,Item Title,"
      "Objectreferentie,Verzendkosten,Verzekeringsbedrag,Sales Tax,Naam optie 1,Waarde optie 1,"
      "Naam optie 2,Waarde optie 2,Reference Txn ID,Factuurnummer,Custom Number,Hoeveelheid,"
      "Ontvangstbewijsreferentie,Saldo,Adresregel 1,Adresregel 2/regio/omgeving,Plaats,"
      "Staat/Provincie/Regio/Gebied,Zip/Postal Code,Land,Telefoonnummer contactpersoon,"
      "Onderwerp,Note,Landcode,Effect op saldo";

// Holds pairs where one title is contained in another: Transaktionscode at 13 is the transaction,
// Zugehöriger Transaktionscode at 25 is not, and Adress-Status at 15 must not replace Status at 6.
// The fee is called Gebühr here but Entgelt in the German statement below.
const std::string german_activity
    = "Datum,Uhrzeit,Zeitzone,Name,Typ,Status,Währung,Brutto,Gebühr,Netto,"
      "Absender E-Mail-Adresse,Empfänger E-Mail-Adresse,Transaktionscode,Lieferadresse,"
      "Adress-Status,Artikelbezeichnung,Artikelnummer,Versand- und Bearbeitungsgebühr,"
      "Versicherungsbetrag,Umsatzsteuer,Option 1 Name,Option 1 Wert,Option 2 Name,"
      "Option 2 Wert,Zugehöriger Transaktionscode,Rechnungsnummer,Zollnummer,Anzahl,"
      "Empfangsnummer,Guthaben,Adresszeile 1,Adresszusatz,Ort,Bundesland,PLZ,Land,Telefon,"
      "Betreff,Hinweis,Ländervorwahl,Auswirkung auf Guthaben";

// Titles 21 and 23 carry a no-break space before the digit, as PayPal writes them.
const std::string french_activity_titles
    = "Date,Heure,Fuseau horaire,Nom,Type,État,Devise,Avant commission,Commission,Net,"
      "De l'adresse email,À l'adresse email,Numéro de transaction,Adresse de livraison,"
      "État de l'adresse,Titre de l'objet,Numéro de l'objet,"
      "Montant des frais d'expédition et de traitement,Montant de l'assurance,TVA,"
      "Nom de l'option\u00a01,Valeur de l'option 1,Nom de l'option\u00a02,"
      "Valeur de l'option 2,Numéro de la transaction de référence,Numéro de facture,"
      "Numéro de client,Quantité,Numéro de reçu,Solde,Adresse,"
      "Adresse (suite)/District/Quartier,Ville,"
      "État/Province/Région/Comté/Territoire/Préfecture/République,Code postal,Pays,"
      "Numéro de téléphone du contact,Objet,Remarque,Indicatif pays,";
// The titles above end in a comma so that the 41st title can be appended, here in French and in
// one test in English. They must stay defined before this line, because strings in one source file
// are initialised in the order of their definitions.
const std::string french_activity = french_activity_titles + "Impact sur le solde";

// The invoice column is N° ordine commerciante at 26, and the address is the bare Indirizzo at 31,
// not Indirizzo di spedizione at 14. Valuta and Saldo also occur in the Dutch header, so these two
// can't settle the language by themselves.
const std::string italian_activity
    = "Data,Orario,Fuso orario,Nome,Tipo,Stato,Valuta,Lordo,Tariffa,Netto,"
      "Indirizzo email mittente,Indirizzo email destinatario,Codice transazione,"
      "Indirizzo di spedizione,Stato dell'indirizzo,Titolo oggetto,Codice articolo,"
      "Importo spese di spedizione e imballaggio,Importo assicurazione,"
      "Imposte sulle vendite,Nome opzione 1,Valore opzione 1,Nome opzione 2,Valore opzione 2,"
      "Codice transazione di riferimento,N° ordine commerciante,Numero personalizzato,Quantità,"
      "Codice ricevuta,Saldo,Indirizzo,Indirizzo (continua),Città,Provincia,"
      "CAP/Codice postale,Paese,Telefono,Oggetto,Messaggio,Prefisso internazionale,"
      "Impatto sul saldo";

// 名前 at 4 is the name, although the same word ends the option titles at 21 and 23, and 合計 at 8 is
// the gross. A match on part of a title would therefore pick wrong columns.
const std::string japanese_activity
    = "日付,時間,タイムゾーン,名前,タイプ,ステータス,通貨,合計,手数料,正味,"
      "送信者メールアドレス,受信者メールアドレス,取引ID,配送先住所,住所ステータス,"
      "商品タイトル,商品ID,配送および手数料の額,保険金額,消費税,オプション1: 名前,"
      "オプション1: 金額,オプション2: 名前,オプション2: 金額,リファレンス トランザクションID,"
      "請求書番号,カスタム番号,数量,領収書ID,残高,住所1行目,住所2行目/地区/地域,市区町村,"
      "都道府県,郵便番号,国および地域,連絡先の電話番号,件名,備考,国コード,残高への影響";

// Old history downloads: unquoted, ", " between titles, a comma at the end.
const std::string english_history
    = "Date, Time, Time Zone, Name, Type, Status, Currency, Gross, Fee, Net, "
      "From Email Address, To Email Address, Transaction ID, Counterparty Status, "
      "Address Status, Item Title, Item ID, Shipping and Handling Amount, Insurance Amount, "
      "Sales Tax, Option 1 Name, Option 1 Value, Option 2 Name, Option 2 Value, Auction Site, "
      "Buyer ID, Item URL, Closing Date, Escrow Id, Invoice Id, Reference Txn ID, "
      "Invoice Number, Custom Number, Receipt ID, Balance, Address Line 1, "
      "Address Line 2/District/Neighborhood, Town/City, "
      "State/Province/Region/County/Territory/Prefecture/Republic, Zip/Postal Code, Country, "
      "Contact Phone Number, ";

// Estado occurs in four titles: alone at 6, for the other party at 14, for the address at 15, and
// as the region at 39. Only the first is the status. Id. de factura at 30 likewise has to give way
// to Número de factura at 32.
const std::string spanish_history
    = "Fecha, Hora, Zona horaria, Nombre, Tipo, Estado, Divisa, Bruto, Tarifa, Neto, "
      "Correo electrónico del remitente, Correo electrónico del destinatario, "
      "Id. de transacción, Estado de la otra parte, Estado de la dirección, "
      "Nombre del artículo, Id. de artículo, Gastos de envío y manipulación, "
      "Importe del seguro, Impuesto de ventas, Nombre de la opción 1, Valor de la opción 1, "
      "Nombre de la opción 2, Valor de la opción 2, Sitio de subastas, Id. del comprador, "
      "URL de artículo, Fecha de cierre, Id. depositario, Id. de factura, "
      "Id. de referencia de trans., Número de factura, Número personalizado, Id. del recibo, "
      "Saldo, Línea de dirección 1, Línea de dirección 2/Distrito/Barrio, Ciudad, "
      "Estado/Provincia/Región/Condado/Territorio/Prefectura/República, Código postal, País, "
      "Número de teléfono de contacto, ";

// Expected positions, counted from 1, with 0 for a value the header lacks. Rows are filled by
// position and the fields share one type, so reordering them would still compile while silently
// changing what each brace list below means.
struct Columns {
    std::int32_t date, name, currency, gross, fee, invoice, balance, address, reference, type, net,
        status, balance_impact;
};

// Activity titles stand in the same order in each language used here, so one row serves them all.
// The address is 31, the first address line, and not the shipping address at 14; the balance
// impact comes last, at 41.
constexpr Columns activity41 { 1, 4, 7, 8, 9, 26, 30, 31, 13, 5, 10, 6, 41 };
// Type is 4 because a statement has Description there instead of a Type title. Address, status and
// balance impact are 0, as none of the 18 titles gives them; a bank name or bank account is no
// substitute.
constexpr Columns statement18 { 1, 12, 5, 6, 7, 17, 9, 0, 10, 4, 8, 0, 0 };
// The first ten titles match the activity order, but the auction fields from 25 on push later ones
// back: invoice number to 32, balance to 35, first address line to 36. There is no balance impact
// title.
constexpr Columns history42 { 1, 4, 7, 8, 9, 32, 35, 36, 13, 5, 10, 6, 0 };

// Compares the layout with the expected row value by value. The checks are EXPECT, not ASSERT, so
// one wrong column doesn't hide the others.
void expect_columns(const ExportLayout& layout, const Columns& expected)
{
    // A field added to Columns needs its own row here, otherwise its expected number is never
    // compared. Time, time zone and transaction ID have no field and are checked separately.
    const std::pair<ExportValue, std::int32_t> checks[] = {
        { ExportValue::date, expected.date },
        { ExportValue::name, expected.name },
        { ExportValue::currency, expected.currency },
        { ExportValue::gross, expected.gross },
        { ExportValue::fee, expected.fee },
        { ExportValue::invoice, expected.invoice },
        { ExportValue::balance, expected.balance },
        { ExportValue::address, expected.address },
        { ExportValue::reference, expected.reference },
        { ExportValue::type, expected.type },
        { ExportValue::net, expected.net },
        { ExportValue::status, expected.status },
        { ExportValue::balance_impact, expected.balance_impact },
    };
    for (const auto& [value, column] : checks) {
        EXPECT_EQ(layout.column(value).column, column) << value_name(value);
        // has() and column() must agree: a value is present exactly when its column is above 0.
        // The value's name is printed on failure, since the line number would be the same for each
        // row.
        EXPECT_EQ(layout.has(value), column > 0) << value_name(value);
    }
    // Reference and transaction ID are two values read from one column, 13 in the activity export.
    // Where there is no transaction ID title both must be 0; a Receipt ID, as in the simple
    // download, doesn't count.
    EXPECT_EQ(layout.column(ExportValue::transaction_id).column, expected.reference);
}

} // namespace

// Runs complete headers through recognition and checks family, language, title count and columns
// together, so a change that helps one language or family but shifts another shows up here.
TEST(export_layout, recognises_family_language_and_columns_of_each_layout)
{
    struct Case {
        const char* what;
        std::string line;
        ExportFamily family;
        ExportLanguage language;
        std::size_t column_count;
        Columns columns;
    };
    // A line that ends in a comma yields an empty last title, which must not be counted: the
    // histories have 42 titles, not 43, and the simple download has 10. Amount stands in for the
    // gross in the simple and personal downloads, and Fees and Total give fee and net in the
    // personal one. In the Polish row the balance impact is at 26 of 27, so taking the last column
    // would fail.
    const Case cases[] = {
        { "English activity, BOM, quoted", "\xEF\xBB\xBF" + all_quoted(english_activity),
            ExportFamily::activity, ExportLanguage::english, 41, activity41 },
        { "Dutch activity, English titles kept", dutch_activity, ExportFamily::activity,
            ExportLanguage::dutch, 41, activity41 },
        { "German activity", "\xEF\xBB\xBF" + all_quoted(german_activity), ExportFamily::activity,
            ExportLanguage::german, 41, activity41 },
        { "French activity, NBSP in titles", all_quoted(french_activity), ExportFamily::activity,
            ExportLanguage::french, 41, activity41 },
        { "French activity ending in English Balance Impact",
            french_activity_titles + "Balance Impact", ExportFamily::activity,
            ExportLanguage::french, 41, activity41 },
        { "Italian activity", all_quoted(italian_activity), ExportFamily::activity,
            ExportLanguage::italian, 41, activity41 },
        { "Japanese activity", japanese_activity, ExportFamily::activity, ExportLanguage::japanese,
            41, activity41 },
        { "English statement, titles ending in blanks",
            "\"Date\",\"Time\",\"Time Zone\",\"Description\",\"Currency\",\"Gross \",\"Fee \","
            "\"Net\",\"Balance\",\"Transaction ID\",\"From Email Address\",\"Name\","
            "\"Bank Name\",\"Bank Account\",\"Shipping and Handling Amount\",\"Sales Tax\","
            "\"Invoice ID\",\"Reference Txn ID\"",
            ExportFamily::statement, ExportLanguage::english, 18, statement18 },
        { "German statement with Entgelt",
            "\xEF\xBB\xBF"
                + all_quoted("Datum,Uhrzeit,Zeitzone,Beschreibung,Währung,Brutto,Entgelt,"
                             "Netto,Guthaben,Transaktionscode,Absender E-Mail-Adresse,"
                             "Name,Name der Bank,Bankkonto,"
                             "Versand- und Bearbeitungsgebühr,Umsatzsteuer,"
                             "Rechnungsnummer,Zugehöriger Transaktionscode"),
            ExportFamily::statement, ExportLanguage::german, 18, statement18 },
        { "Spanish statement",
            all_quoted("Fecha,Hora,Zona horaria,Descripción,Divisa,Bruto ,Comisión ,Neto,Saldo,"
                       "Id. de transacción,Correo electrónico del remitente,Nombre,"
                       "Nombre del banco,Cuenta bancaria,Importe de envío y manipulación,"
                       "Impuesto de ventas,Id. de factura,Id. de referencia de trans."),
            ExportFamily::statement, ExportLanguage::spanish, 18, statement18 },
        { "English history, unquoted with trailing comma", english_history,
            ExportFamily::old_history, ExportLanguage::english, 42, history42 },
        { "Spanish history: Estado de la otra parte is no status", spanish_history,
            ExportFamily::old_history, ExportLanguage::spanish, 42, history42 },
        { "Polish chosen fields",
            all_quoted("Data,Godzina,Strefa czasowa,Nazwa,Typ,Status,Waluta,Brutto,Opłata,Netto,"
                       "Z adresu e-mail,Na adres e-mail,Numer transakcji,Nazwa przedmiotu,"
                       "Podatek od sprzedaży,Pomocniczy numer transakcji,Numer faktury,Ilość,"
                       "Numer potwierdzenia,Saldo,Temat,Uwaga,Źródło płatności,"
                       "Status analizy autoryzacji,Możliwość skorzystania z ochrony,Wpływ na saldo,"
                       "Filtr ryzyka"),
            ExportFamily::activity_custom, ExportLanguage::polish, 27,
            { 1, 4, 7, 8, 9, 17, 20, 0, 13, 5, 10, 6, 26 } },
        { "English chosen fields in another order, no Balance Impact",
            all_quoted("Date,Name,Balance,Type,Status,Currency,Gross,Fee,Net,Transaction ID,"
                       "Address Status,Reference Txn ID,Invoice Number,Receipt ID,Note"),
            ExportFamily::activity_custom, ExportLanguage::english, 15,
            { 1, 2, 6, 7, 8, 13, 3, 0, 10, 4, 9, 5, 0 } },
        { "simple 10-column download",
            "Date, Time, Time Zone, Name, Type, Status, Currency, Amount, Receipt ID, Balance,",
            ExportFamily::simple, ExportLanguage::english, 10,
            { 1, 4, 7, 8, 0, 0, 10, 0, 0, 5, 0, 6, 0 } },
        { "personal 15-column download",
            all_quoted(
                "Date,Time,TimeZone,Name,Type,Status,Currency,Amount,Fees,Total,Exchange Rate,"
                "Receipt ID,Balance,Transaction ID,Item Title"),
            ExportFamily::personal, ExportLanguage::english, 15,
            { 1, 4, 7, 8, 9, 0, 13, 0, 14, 5, 10, 6, 0 } },
        { "personal download written with Gross",
            all_quoted(
                "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fees,Total,Exchange Rate,"
                "Receipt ID,Balance,Transaction ID,Item Title"),
            ExportFamily::personal, ExportLanguage::english, 15,
            { 1, 4, 7, 8, 9, 0, 13, 0, 14, 5, 10, 6, 0 } },
    };
    for (const Case& c : cases) {
        // Adds the row's description to each failure below, including those raised inside
        // expect_columns(), which would otherwise not tell which header was being checked.
        SCOPED_TRACE(c.what);
        const ExportLayout layout = recognise_export(header(c.line));
        EXPECT_EQ(layout.not_recognised, NotRecognised::none);
        EXPECT_TRUE(layout.recognised());
        EXPECT_EQ(layout.family, c.family);
        EXPECT_EQ(layout.language, c.language);
        EXPECT_EQ(layout.column_count, c.column_count);
        expect_columns(layout, c.columns);
        // Every layout here that has times writes their zone beside them.
        EXPECT_EQ(
            layout.column(ExportValue::time_zone).column, layout.has(ExportValue::time) ? 3 : 0);
    }
}

// Titles are matched in normalised form but reported as the file has them: quotes and BOM are
// gone, while blanks inside the field stay.
TEST(export_layout, titles_are_reported_as_written_without_quotes_or_bom)
{
    // The vector from header() ends with this statement, while the titles are read in the lines
    // after it. What the layout returns must therefore not refer to those fields.
    const ExportLayout activity
        = recognise_export(header("\xEF\xBB\xBF" + all_quoted(english_activity)));
    EXPECT_EQ(activity.column(ExportValue::date).title, "Date");
    EXPECT_EQ(activity.column(ExportValue::balance_impact).title, "Balance Impact");

    const ExportLayout history = recognise_export(header(english_history));
    EXPECT_EQ(history.column(ExportValue::time).column, 2);
    // The blank after each comma in the old history belongs to the next field, so the second title
    // is reported with it, while the first, Date, would have none.
    EXPECT_EQ(history.column(ExportValue::time).title, " Time");
    EXPECT_EQ(history.column(ExportValue::invoice).title, " Invoice Number");

    const ExportLayout statement = recognise_export(header("Date,Description,Gross ,Fee \t"));
    EXPECT_EQ(statement.column(ExportValue::gross).title, "Gross ");
    EXPECT_EQ(statement.column(ExportValue::fee).title, "Fee \t");
    // A value without a column gives an empty title, so callers can ask for the title of any value
    // without checking has() first.
    EXPECT_TRUE(statement.column(ExportValue::currency).title.empty());
}

// Covers each reason for refusal and fixes which one wins when several apply. The RS row has Date,
// Name, Gross and Balance, yet is refused as record-typed, so that check comes before titles are
// weighed. The row starting with id also lacks a date, but reports too few titles, so counting
// comes before the search for a date.
TEST(export_layout, headers_that_are_no_usable_export)
{
    struct Case {
        const char* what;
        // Holds the split fields instead of a line, so that the first case can pass a list with no
        // fields at all without going through the splitter.
        std::vector<std::string> fields;
        NotRecognised reason;
    };
    // Blank titles count as none, whether they are spaces or an empty pair of quotes. To reach
    // no_date or no_amount a row must contain at least three known titles; with fewer it would
    // stop at too_few_titles and test the wrong thing.
    const Case cases[] = {
        { "no fields", {}, NotRecognised::empty },
        { "blank line", header(""), NotRecognised::empty },
        { "only empty titles", header(" , ,\"\""), NotRecognised::empty },
        { "settlement report", header("\"RH\",\"2011/03/04 02:31:16 -0800\",\"A\",\"011\""),
            NotRecognised::record_typed },
        { "old record-typed report", header("\"RS\",\"Date\",\"Name\",\"Gross\",\"Balance\""),
            NotRecognised::record_typed },
        { "some other CSV with a few common words", header("id,name,email,created_at,total"),
            NotRecognised::too_few_titles },
        { "two titles only", header("Date,Gross"), NotRecognised::too_few_titles },
        { "activity without a date",
            header(all_quoted("Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net,Balance")),
            NotRecognised::no_date },
        { "closing date is no date", header("Closing Date,Name,Type,Gross"),
            NotRecognised::no_date },
        { "no gross and no amount", header(all_quoted("Date,Time,Name,Currency,Fee,Net,Balance")),
            NotRecognised::no_amount },
        { "Total alone is no amount", header(all_quoted("Date,Name,Currency,Fees,Total")),
            NotRecognised::no_amount },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportLayout layout = recognise_export(c.fields);
        EXPECT_EQ(layout.not_recognised, c.reason);
        EXPECT_FALSE(layout.recognised());
        // A refused header must not keep a family guessed along the way, so code that looks only
        // at the family still sees that nothing was recognised.
        EXPECT_EQ(layout.family, ExportFamily::unknown);
    }
}

// Fixes the lower limit from both sides. Date, Gross and Balance are known while Remark and Code
// are not, so the first header has three and passes; without Balance only two are left and it is
// refused.
TEST(export_layout, three_known_titles_are_enough)
{
    const ExportLayout layout = recognise_export(header("Date,Gross,Balance,Remark,Code"));
    EXPECT_TRUE(layout.recognised());
    EXPECT_EQ(layout.column(ExportValue::balance).column, 3);
    EXPECT_FALSE(recognise_export(header("Date,Gross,Remark,Code")).recognised());
}

TEST(export_layout, missing_titles_are_never_filled_from_other_columns)
{
    // Every title here is one word away from a value it must not give.
    const ExportLayout near_misses = recognise_export(header(all_quoted(
        "Date,Bank Name,Item Title,Address Status,Counterparty Status,Gross,Reference Txn ID,"
        "Balance Impact,Shipping and Handling Amount,Payment Type,Invoice Number")));
    // ASSERT ends the test here, because comparing the columns of a refused layout would only add
    // misleading failures.
    ASSERT_TRUE(near_misses.recognised());
    // Only four titles give a value: Date at 1, Gross at 6, Balance Impact at 8 and Invoice Number
    // at 11. Bank Name must not become the name, Payment Type the type, Balance Impact the
    // balance, nor Reference Txn ID the reference.
    expect_columns(near_misses, { 1, 0, 0, 6, 0, 11, 0, 0, 0, 0, 0, 0, 8 });
    EXPECT_FALSE(near_misses.has(ExportValue::time));

    // The default activity header with the fee title renamed: no column stands in by position.
    std::string renamed = english_activity;
    // The commas on both sides make sure that a whole title is replaced and keep the title count
    // unchanged. If the fee title were ever missing from the source string, find() would return
    // npos and replace() would throw.
    renamed.replace(renamed.find(",Fee,"), 5, ",Tip,");
    const ExportLayout without_fee = recognise_export(header(renamed));
    ASSERT_TRUE(without_fee.recognised());
    // One unknown title is enough to lose the default family, even with the right number of
    // titles. The other columns must still be found at their usual places.
    EXPECT_EQ(without_fee.family, ExportFamily::activity_custom);
    Columns expected = activity41;
    expected.fee = 0;
    expect_columns(without_fee, expected);

    // Fees and Total only mean fee and net in the personal download.
    const ExportLayout custom = recognise_export(header("Date,Gross,Fees,Total,Net,Name"));
    // There is a Net title at 5, so Total at 4 must not be taken for it, and Fees at 3 leaves the
    // fee unset. The same two titles do count in the 15-column personal header.
    EXPECT_EQ(custom.family, ExportFamily::activity_custom);
    EXPECT_EQ(custom.column(ExportValue::fee).column, 0);
    EXPECT_EQ(custom.column(ExportValue::net).column, 5);
    // Amount is the gross only where there is no Gross column.
    const ExportLayout both = recognise_export(header("Date,Amount,Name,Gross"));
    // Amount stands first, at 2, yet Gross at 4 wins: the choice goes by title and not by which
    // column comes first.
    EXPECT_EQ(both.column(ExportValue::gross).column, 4);
}

// Two rules meet here. Between different titles for one value the preferred one wins wherever it
// stands: Invoice Number at 5 beats Invoice ID at 3. Between repeats of the same title the
// leftmost wins: of Numéro de facture at 4 and 6, column 4 is taken.
TEST(export_layout, preferred_titles_and_first_of_repeated_titles)
{
    struct Case {
        const char* what;
        std::string line;
        ExportValue value;
        std::int32_t column;
    };
    // Each line needs a date, a gross and at least three known titles, or recognition fails before
    // any preference is applied. Rows with only the lesser title, such as Invoice ID or Shipping
    // Address, show that it is still used when nothing better exists.
    const Case cases[] = {
        { "repeated invoice number: the first",
            "Date,Devise,Avant commission,Numéro de facture,"
            "Solde,Numéro de facture",
            ExportValue::invoice, 4 },
        { "invoice number before invoice ID", "Date,Gross,Invoice ID,Name,Invoice Number",
            ExportValue::invoice, 5 },
        { "invoice ID when nothing better", "Date,Gross,Invoice ID,Name", ExportValue::invoice, 3 },
        { "Dutch history: Adres over Verzendadres", "Datum,Naam,Bruto,Verzendadres,Adres",
            ExportValue::address, 5 },
        { "address line over shipping address", "Date,Shipping Address,Gross,Address Line 1",
            ExportValue::address, 4 },
        { "shipping address when nothing better", "Date,Shipping Address,Gross,Name",
            ExportValue::address, 2 },
        { "Type over Description", "Date,Description,Gross,Type", ExportValue::type, 4 },
        { "Description when there is no Type", "Date,Gross,Description,Name", ExportValue::type,
            3 },
        { "Estado de la dirección is no status", "Fecha,Estado de la dirección,Bruto,Estado",
            ExportValue::status, 4 },
        { "Dutch Valuta is the currency", "Datum,Valuta,Bruto,Saldo", ExportValue::currency, 2 },
        { "old Polish name title", "Data,Imię i nazwisko (nazwa),Brutto,Saldo", ExportValue::name,
            2 },
        { "old German transaction code", "Datum,Brutto,Transactionscode,Name",
            ExportValue::reference, 3 },
        { "Reference Txn ID is not the transaction", "Date,Gross,Reference Txn ID,Transaction ID",
            ExportValue::transaction_id, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportLayout layout = recognise_export(header(c.line));
        EXPECT_TRUE(layout.recognised());
        EXPECT_EQ(layout.column(c.value).column, c.column);
    }
}

// Shows which signs decide the family and which don't suffice alone. A statement needs both a
// Description at column 4 and a bank name; the first two rows each lack one of these.
TEST(export_layout, family_markers)
{
    struct Case {
        const char* what;
        std::string line;
        ExportFamily family;
    };
    // One history-only title or an empty last title is enough for the old history. The simple
    // download also ends in a comma but must stay simple, so its own titles take precedence over
    // that sign. The last row cuts the header at its final comma, which leaves 40 titles and so no
    // default export.
    const Case cases[] = {
        { "Description without a bank name is no statement",
            "Date,Time,Time Zone,Description,Currency,Gross,Fee,Net,Balance",
            ExportFamily::activity_custom },
        { "bank name without Description at 4 is no statement",
            "Date,Description,Time,Name,Currency,Gross,Bank Name", ExportFamily::activity_custom },
        { "one history field is enough", all_quoted("Date,Name,Gross,Fee,Net,Escrow Id"),
            ExportFamily::old_history },
        { "German history field", "Datum,Name,Brutto,Angebotsende", ExportFamily::old_history },
        { "trailing empty title", "Date, Name, Gross, Balance,", ExportFamily::old_history },
        { "default titles in another order",
            [] {
                // Works on a copy. The old and new text are both ten characters long, so the
                // titles from the third on stay exactly as they were.
                std::string swapped = english_activity;
                swapped.replace(0, 10, "Time,Date,"); // "Date,Time," swapped
                return swapped;
            }(),
            ExportFamily::activity_custom },
        { "default titles less one", english_activity.substr(0, english_activity.rfind(',')),
            ExportFamily::activity_custom },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recognise_export(header(c.line)).family, c.family);
    }
}

// A language is chosen by the titles that belong to it, not by a majority of the whole header. The
// first row has three Dutch titles against four English ones and is still Dutch.
TEST(export_layout, language_follows_the_localised_titles)
{
    struct Case {
        const char* what;
        std::string line;
        ExportLanguage language;
    };
    // Words shared by several languages count for each of them, so other titles must decide: Lordo
    // makes the Italian row Italian, and Waluta the Polish one Polish. Datum alone fits German and
    // Dutch equally, and such a tie falls back to English; adding Brutto breaks it in favour of
    // German.
    const Case cases[] = {
        { "English titles in a Dutch header", "Datum,Naam,Bruto,Fee,Net,Balance Impact,Sales Tax",
            ExportLanguage::dutch },
        { "words shared with other languages", "Date,Type,Status,Net,Gross",
            ExportLanguage::english },
        { "Italian and Dutch share Valuta and Saldo", "Data,Valuta,Lordo,Saldo",
            ExportLanguage::italian },
        { "German and Polish share Brutto and Netto", "Data,Waluta,Brutto,Netto",
            ExportLanguage::polish },
        { "German and Dutch tie on Datum: English", "Datum,Gross,Fee,Balance",
            ExportLanguage::english },
        { "Datum with German titles", "Datum,Brutto,Name", ExportLanguage::german },
        { "no localised title at all", "Date,Gross,Fee,Balance Impact", ExportLanguage::english },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recognise_export(header(c.line)).language, c.language);
    }
}

// Fixes the form in which titles are compared: no BOM or quotes, no blanks at the ends, single
// spaces inside, lower case.
TEST(export_layout, normalised_titles)
{
    const std::pair<std::string, std::string> cases[] = {
        { "\xEF\xBB\xBF\"Date\"", "date" },
        { " \t\"Gross \" ", "gross" },
        { "\u00a0Time\u202f", "time" },
        { "Nom de l'option\u00a01", "nom de l'option 1" },
        { "Address   Line\t 1", "address line 1" },
        { "ÉTAT DE L'ADRESSE", "état de l'adresse" },
        { "WÄHRUNG", "währung" },
        { "ŹRÓDŁO PŁATNOŚCI", "źródło płatności" },
        { "ŻĄĆĘŃ", "żąćęń" },
        { "ÇÀÈÌÒÙÑÜÖ", "çàèìòùñüö" },
        { "取引ID", "取引id" },
        { "N° de transaction", "n° de transaction" },
        { "", "" },
        { " \"\" ", "" },
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(normalise_title(title), expected) << title;
}

TEST(export_layout, names_for_describe)
{
    EXPECT_EQ(family_name(ExportFamily::activity), "activity export (default fields)");
    EXPECT_EQ(language_name(ExportLanguage::dutch), "Dutch");
    EXPECT_EQ(value_name(ExportValue::gross), "gross");
    // Every value needs its own name, or --describe would show two columns alike.
    std::vector<std::string_view> names;
    // Relies on the values being numbered from 0 without gaps up to export_value_count. The views
    // are kept after each call, so value_name() must return text that lives on, such as a literal.
    for (std::size_t value = 0; value < export_value_count; ++value)
        names.push_back(value_name(static_cast<ExportValue>(value)));
    // Sorting must come first, since adjacent_find() only compares neighbours and would miss equal
    // names that stand apart.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    // A single value left without a name would be no duplicate and would pass the check above, so
    // the fallback text is searched for as well.
    EXPECT_EQ(std::find(names.begin(), names.end(), "unknown value"), names.end());
}

// The whole text has to match a known word once blanks, quotes and case are set aside. Anything
// else is unknown, not an error.
TEST(balance_impact, words_of_every_language)
{
    // Afgerond begins with the Dutch debit word Af, and Credit card with Credit, so comparing only
    // the start of the text would give these a wrong sign. Empty text is unknown too, which keeps
    // a blank cell apart from a memo.
    const std::pair<const char*, BalanceImpact> cases[] = {
        { "Credit", BalanceImpact::credit },
        { "Debit", BalanceImpact::debit },
        { "Memo", BalanceImpact::memo },
        { "Haben", BalanceImpact::credit },
        { "Soll", BalanceImpact::debit },
        { "Bij", BalanceImpact::credit },
        { "Af", BalanceImpact::debit },
        { "Crédit", BalanceImpact::credit },
        { "Débit", BalanceImpact::debit },
        { "Accredito", BalanceImpact::credit },
        { "Addebito", BalanceImpact::debit },
        { "入金", BalanceImpact::credit },
        { "引落し", BalanceImpact::debit },
        { "備考", BalanceImpact::memo },
        { " CREDIT ", BalanceImpact::credit },
        { "\"DÉBIT\"", BalanceImpact::debit },
        { "memo\u00a0", BalanceImpact::memo },
        { "", BalanceImpact::unknown },
        { "Completed", BalanceImpact::unknown },
        { "Credit card", BalanceImpact::unknown },
        { "Debit Card Purchase", BalanceImpact::unknown },
        { "Afgerond", BalanceImpact::unknown },
    };
    for (const auto& [text, impact] : cases)
        EXPECT_EQ(balance_impact_of(text), impact) << text;
}
