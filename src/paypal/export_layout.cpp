/*
 * Recognises which kind of PayPal CSV export a header row belongs to and where its values stand.
 * recognise_export() normalises the titles, looks them up in a table built once from the constant
 * lists below, lets them vote on the language, derives the export family from the roles found, and
 * places the values by that family. Column numbers are 1-based throughout, with 0 for a missing
 * column. normalise_title() is the shared key function: table entries, header cells and
 * balance-impact words match only because they pass through it or are already written in its form.
 */
#include "paypal/export_layout.h"

#include <algorithm>
#include <unordered_map>

namespace kavrel {

namespace {

    using LanguageMask = std::uint16_t;

    // Enumerator value 1 gets bit 0, value 2 gets bit 1, and so on, so sixteen languages fit the
    // mask. An enumerator of value 0 must not be passed: the unsigned subtraction would wrap to a
    // shift count far beyond the width of the type.
    constexpr LanguageMask language_bit(ExportLanguage language)
    {
        return static_cast<LanguageMask>(1u << (static_cast<unsigned>(language) - 1u));
    }

    // Short names that keep the title tables readable. A title shared by several languages joins
    // them with |, as in de | nl for "Datum". The mask en on its own has a special meaning in
    // find_titles(): such a title casts no vote.
    constexpr LanguageMask en = language_bit(ExportLanguage::english);
    constexpr LanguageMask nl = language_bit(ExportLanguage::dutch);
    constexpr LanguageMask de = language_bit(ExportLanguage::german);
    constexpr LanguageMask fr = language_bit(ExportLanguage::french);
    constexpr LanguageMask it = language_bit(ExportLanguage::italian);
    constexpr LanguageMask pl = language_bit(ExportLanguage::polish);
    constexpr LanguageMask es = language_bit(ExportLanguage::spanish);
    constexpr LanguageMask ja = language_bit(ExportLanguage::japanese);
    constexpr LanguageMask pt = language_bit(ExportLanguage::portuguese);

    // The languages that can receive votes and win. One left out here would be ignored by
    // find_titles() and vote_language() even if the tables name it. The order does not influence
    // the outcome, because a tie at the top goes to English whichever language came first.
    constexpr ExportLanguage all_languages[]
        = { ExportLanguage::english, ExportLanguage::dutch, ExportLanguage::german,
              ExportLanguage::french, ExportLanguage::italian, ExportLanguage::polish,
              ExportLanguage::spanish, ExportLanguage::japanese, ExportLanguage::portuguese };

    // What a title tells: a value, a preference tier of one (invoice, address), or a family marker.
    enum class Role : std::uint8_t {
        other, // known, so it counts as evidence of a PayPal export, but read for nothing
        date,
        time,
        time_zone,
        name,
        type,
        description,
        status,
        currency,
        gross,
        amount,
        fee,
        fees,
        net,
        total,
        exchange_rate,
        transaction_id,
        invoice_number,
        invoice_id,
        address,
        address_line,
        shipping_address,
        balance,
        balance_impact,
        bank_name,
        // Has to stay the last enumerator, because role_count is computed from it.
        old_history_marker,
    };
    // Sizes the per-role array in TitleColumns. A role added after old_history_marker would fall
    // outside that array.
    constexpr std::size_t role_count = static_cast<std::size_t>(Role::old_history_marker) + 1;

    // One title as PayPal writes it, the role it plays, and the languages that use it. Case and
    // spacing follow the export, since title_tables() normalises the text before using it as a
    // key. Two titles that normalise alike share one entry: their languages add up, but the later
    // role replaces the earlier one.
    struct RoleTitle {
        std::string_view title;
        Role role;
        LanguageMask languages;
    };

    // Titles that PayPal left in English inside localised files (Fee, Net, Balance Impact ...) are
    // listed as English only, so they do not pull the language vote towards English.
    constexpr RoleTitle role_titles[] = {
        { "Date", Role::date, en | fr },
        { "Datum", Role::date, de | nl },
        { "Data", Role::date, it | pl },
        { "Fecha", Role::date, es },
        { "日付", Role::date, ja },

        { "Time", Role::time, en },
        { "Uhrzeit", Role::time, de },
        { "Zeit", Role::time, de },
        { "Tijd", Role::time, nl },
        { "Heure", Role::time, fr },
        { "Orario", Role::time, it },
        { "Ora", Role::time, it },
        { "Hora", Role::time, es },
        { "Godzina", Role::time, pl },
        { "時間", Role::time, ja },

        { "TimeZone", Role::time_zone, en },
        { "Time Zone", Role::time_zone, en },
        { "Zeitzone", Role::time_zone, de },
        { "Tijdzone", Role::time_zone, nl },
        { "Fuseau horaire", Role::time_zone, fr },
        { "Fuso orario", Role::time_zone, it },
        { "Zona horaria", Role::time_zone, es },
        { "Strefa czasowa", Role::time_zone, pl },
        { "タイムゾーン", Role::time_zone, ja },

        { "Name", Role::name, en | de },
        { "Naam", Role::name, nl },
        { "Nom", Role::name, fr },
        { "Nome", Role::name, it },
        { "Nombre", Role::name, es },
        { "Nazwa", Role::name, pl },
        { "Imię i nazwisko (nazwa)", Role::name, pl },
        { "名前", Role::name, ja },

        { "Type", Role::type, en | nl | fr },
        { "Typ", Role::type, de | pl },
        { "Tipo", Role::type, it | es },
        { "タイプ", Role::type, ja },

        { "Description", Role::description, en | fr },
        { "Beschreibung", Role::description, de },
        { "Omschrijving", Role::description, nl },
        { "Descripción", Role::description, es },
        { "Descrizione", Role::description, it },
        { "Opis", Role::description, pl },

        { "Status", Role::status, en | de | nl | pl },
        { "État", Role::status, fr },
        { "Stato", Role::status, it },
        { "Estado", Role::status, es },
        { "ステータス", Role::status, ja },

        { "Currency", Role::currency, en },
        { "Währung", Role::currency, de },
        { "Valuta", Role::currency, nl | it },
        { "Devise", Role::currency, fr },
        { "Divisa", Role::currency, es },
        { "Waluta", Role::currency, pl },
        { "通貨", Role::currency, ja },

        { "Gross", Role::gross, en },
        { "Brutto", Role::gross, de | pl },
        { "Bruto", Role::gross, nl | es },
        { "Avant commission", Role::gross, fr },
        { "Brut", Role::gross, fr },
        { "Lordo", Role::gross, it },
        { "合計", Role::gross, ja },
        { "Valor bruto", Role::gross, pt },
        { "Amount", Role::amount, en },
        { "Bedrag", Role::amount, nl },

        { "Fee", Role::fee, en },
        { "Gebühr", Role::fee, de },
        { "Entgelt", Role::fee, de },
        { "Kosten", Role::fee, nl },
        { "Commission", Role::fee, fr },
        { "Frais", Role::fee, fr },
        { "Tariffa", Role::fee, it },
        { "Tarifa", Role::fee, es | pt },
        { "Comisión", Role::fee, es },
        { "Opłata", Role::fee, pl },
        { "手数料", Role::fee, ja },
        { "Fees", Role::fees, en },

        { "Net", Role::net, en | fr },
        { "Netto", Role::net, de | it | pl },
        { "Neto", Role::net, es },
        { "正味", Role::net, ja },
        { "Líquido", Role::net, pt },
        { "Total", Role::total, en },
        { "Totaal", Role::total, nl },
        { "Exchange Rate", Role::exchange_rate, en },
        { "Wisselkoers", Role::exchange_rate, nl },

        { "Transaction ID", Role::transaction_id, en },
        { "Transaktionscode", Role::transaction_id, de },
        { "Transactionscode", Role::transaction_id, de },
        { "Transactiereferentie", Role::transaction_id, nl },
        { "Numéro de transaction", Role::transaction_id, fr },
        { "N° de transaction", Role::transaction_id, fr },
        { "Codice transazione", Role::transaction_id, it },
        { "Id. de transacción", Role::transaction_id, es },
        { "Numer transakcji", Role::transaction_id, pl },
        { "Numer identyfikacyjny transakcji", Role::transaction_id, pl },
        { "取引ID", Role::transaction_id, ja },

        { "Invoice Number", Role::invoice_number, en },
        { "Rechnungsnummer", Role::invoice_number, de },
        { "Factuurnummer", Role::invoice_number, nl },
        { "Numéro de facture", Role::invoice_number, fr },
        { "N° ordine commerciante", Role::invoice_number, it },
        { "Número de factura", Role::invoice_number, es },
        { "Numer faktury", Role::invoice_number, pl },
        { "請求書番号", Role::invoice_number, ja },
        { "Invoice ID", Role::invoice_id, en },
        { "Rechnungs-Nr.", Role::invoice_id, de },
        { "Factuurreferentie", Role::invoice_id, nl },
        { "Factuur ID", Role::invoice_id, nl },
        { "Identifiant de facture", Role::invoice_id, fr },
        { "N. fattura pro-forma", Role::invoice_id, it },
        { "Id. de factura", Role::invoice_id, es },

        { "Address", Role::address, en },
        { "Adres", Role::address, nl },
        { "Adresse", Role::address, fr },
        { "Indirizzo", Role::address, it },
        { "Address Line 1", Role::address_line, en },
        { "Adresszeile 1", Role::address_line, de },
        { "Adresregel 1", Role::address_line, nl },
        { "Línea de dirección 1", Role::address_line, es },
        { "住所1行目", Role::address_line, ja },
        { "Shipping Address", Role::shipping_address, en },
        { "Lieferadresse", Role::shipping_address, de },
        { "Verzendadres", Role::shipping_address, nl },
        { "Adresse de livraison", Role::shipping_address, fr },
        { "Indirizzo di spedizione", Role::shipping_address, it },
        { "配送先住所", Role::shipping_address, ja },

        { "Balance", Role::balance, en },
        { "Guthaben", Role::balance, de },
        { "Saldo", Role::balance, nl | es | it | pl | pt },
        { "Solde", Role::balance, fr },
        { "残高", Role::balance, ja },

        { "Balance Impact", Role::balance_impact, en },
        { "Auswirkung auf Guthaben", Role::balance_impact, de },
        { "Effect op saldo", Role::balance_impact, nl },
        { "Impact sur le solde", Role::balance_impact, fr },
        { "Impatto sul saldo", Role::balance_impact, it },
        { "Wpływ na saldo", Role::balance_impact, pl },
        { "残高への影響", Role::balance_impact, ja },

        { "Bank Name", Role::bank_name, en },
        { "Name der Bank", Role::bank_name, de },
        { "Naam bank", Role::bank_name, nl },
        { "Nom de la banque", Role::bank_name, fr },
        { "Nome banca", Role::bank_name, it },
        { "Nombre del banco", Role::bank_name, es },
        { "Nazwa banku", Role::bank_name, pl },

        // Fields the history download offered before 2018 and the activity download dropped.
        { "Counterparty Status", Role::old_history_marker, en },
        { "Status der Gegenpartei", Role::old_history_marker, de },
        { "État de l'autre partie", Role::old_history_marker, fr },
        { "Estado de la otra parte", Role::old_history_marker, es },
        { "Status kontrahenta", Role::old_history_marker, pl },
        { "Auction Site", Role::old_history_marker, en },
        { "Auktions-Site", Role::old_history_marker, de },
        { "Site d'enchère", Role::old_history_marker, fr },
        { "Sitio de subastas", Role::old_history_marker, es },
        { "Buyer ID", Role::old_history_marker, en },
        { "Käufer-ID", Role::old_history_marker, de },
        { "Identifiant de l'acheteur", Role::old_history_marker, fr },
        { "Id. del comprador", Role::old_history_marker, es },
        { "Item URL", Role::old_history_marker, en },
        { "Artikel-URL", Role::old_history_marker, de },
        { "URL de l'objet", Role::old_history_marker, fr },
        { "URL de artículo", Role::old_history_marker, es },
        { "Closing Date", Role::old_history_marker, en },
        { "Angebotsende", Role::old_history_marker, de },
        { "Date de clôture", Role::old_history_marker, fr },
        { "Fecha de cierre", Role::old_history_marker, es },
        { "Escrow Id", Role::old_history_marker, en },
        { "Vorgangs-Nr.", Role::old_history_marker, de },
        { "Numéro de tiers de confiance", Role::old_history_marker, fr },
        { "Id. depositario", Role::old_history_marker, es },
    };

    // is_default_activity() demands exactly this many titles, counted after empty ones at the end
    // have been removed. The title arrays below must fill all the slots: the compiler rejects a
    // surplus title, but a forgotten one silently leaves an empty last slot.
    constexpr std::size_t activity_columns = 41;

    // The position in titles carries meaning: one slot must stand for the same field in every
    // language. Both the table building and the comparison with a header look up the English title
    // by slot, so a shifted entry would credit titles to the wrong language and stop genuine
    // headers from matching.
    struct DefaultActivity {
        ExportLanguage language;
        std::array<std::string_view, activity_columns> titles;
    };

    // The default selection of the activity download, English first: a localised file may keep
    // the English title in any slot.
    constexpr DefaultActivity default_activities[] = {
        { ExportLanguage::english,
            { "Date", "Time", "TimeZone", "Name", "Type", "Status", "Currency", "Gross", "Fee",
                "Net", "From Email Address", "To Email Address", "Transaction ID",
                "Shipping Address", "Address Status", "Item Title", "Item ID",
                "Shipping and Handling Amount", "Insurance Amount", "Sales Tax", "Option 1 Name",
                "Option 1 Value", "Option 2 Name", "Option 2 Value", "Reference Txn ID",
                "Invoice Number", "Custom Number", "Quantity", "Receipt ID", "Balance",
                "Address Line 1", "Address Line 2/District/Neighborhood", "Town/City",
                "State/Province/Region/County/Territory/Prefecture/Republic", "Zip/Postal Code",
                "Country", "Contact Phone Number", "Subject", "Note", "Country Code",
                "Balance Impact" } },
        { ExportLanguage::dutch,
            { "Datum", "Tijd", "Tijdzone", "Naam", "Type", "Status", "Valuta", "Bruto", "Fee",
                "Net", "Van e-mailadres", "Naar e-mailadres", "Transactiereferentie",
                "Verzendadres", "Status adres", "Item Title", "Objectreferentie", "Verzendkosten",
                "Verzekeringsbedrag", "Sales Tax", "Naam optie 1", "Waarde optie 1", "Naam optie 2",
                "Waarde optie 2", "Reference Txn ID", "Factuurnummer", "Custom Number",
                "Hoeveelheid", "Ontvangstbewijsreferentie", "Saldo", "Adresregel 1",
                "Adresregel 2/regio/omgeving", "Plaats", "Staat/Provincie/Regio/Gebied",
                "Zip/Postal Code", "Land", "Telefoonnummer contactpersoon", "Onderwerp", "Note",
                "Landcode", "Effect op saldo" } },
        { ExportLanguage::german,
            { "Datum", "Uhrzeit", "Zeitzone", "Name", "Typ", "Status", "Währung", "Brutto",
                "Gebühr", "Netto", "Absender E-Mail-Adresse", "Empfänger E-Mail-Adresse",
                "Transaktionscode", "Lieferadresse", "Adress-Status", "Artikelbezeichnung",
                "Artikelnummer", "Versand- und Bearbeitungsgebühr", "Versicherungsbetrag",
                "Umsatzsteuer", "Option 1 Name", "Option 1 Wert", "Option 2 Name", "Option 2 Wert",
                "Zugehöriger Transaktionscode", "Rechnungsnummer", "Zollnummer", "Anzahl",
                "Empfangsnummer", "Guthaben", "Adresszeile 1", "Adresszusatz", "Ort", "Bundesland",
                "PLZ", "Land", "Telefon", "Betreff", "Hinweis", "Ländervorwahl",
                "Auswirkung auf Guthaben" } },
        { ExportLanguage::french,
            { "Date", "Heure", "Fuseau horaire", "Nom", "Type", "État", "Devise",
                "Avant commission", "Commission", "Net", "De l'adresse email", "À l'adresse email",
                "Numéro de transaction", "Adresse de livraison", "État de l'adresse",
                "Titre de l'objet", "Numéro de l'objet",
                "Montant des frais d'expédition et de traitement", "Montant de l'assurance", "TVA",
                "Nom de l'option 1", "Valeur de l'option 1", "Nom de l'option 2",
                "Valeur de l'option 2", "Numéro de la transaction de référence",
                "Numéro de facture", "Numéro de client", "Quantité", "Numéro de reçu", "Solde",
                "Adresse", "Adresse (suite)/District/Quartier", "Ville",
                "État/Province/Région/Comté/Territoire/Préfecture/République", "Code postal",
                "Pays", "Numéro de téléphone du contact", "Objet", "Remarque", "Indicatif pays",
                "Impact sur le solde" } },
        { ExportLanguage::italian,
            { "Data", "Orario", "Fuso orario", "Nome", "Tipo", "Stato", "Valuta", "Lordo",
                "Tariffa", "Netto", "Indirizzo email mittente", "Indirizzo email destinatario",
                "Codice transazione", "Indirizzo di spedizione", "Stato dell'indirizzo",
                "Titolo oggetto", "Codice articolo", "Importo spese di spedizione e imballaggio",
                "Importo assicurazione", "Imposte sulle vendite", "Nome opzione 1",
                "Valore opzione 1", "Nome opzione 2", "Valore opzione 2",
                "Codice transazione di riferimento", "N° ordine commerciante",
                "Numero personalizzato", "Quantità", "Codice ricevuta", "Saldo", "Indirizzo",
                "Indirizzo (continua)", "Città", "Provincia", "CAP/Codice postale", "Paese",
                "Telefono", "Oggetto", "Messaggio", "Prefisso internazionale",
                "Impatto sul saldo" } },
        { ExportLanguage::japanese,
            { "日付", "時間", "タイムゾーン", "名前", "タイプ", "ステータス", "通貨", "合計",
                "手数料", "正味", "送信者メールアドレス", "受信者メールアドレス", "取引ID",
                "配送先住所", "住所ステータス", "商品タイトル", "商品ID", "配送および手数料の額",
                "保険金額", "消費税", "オプション1: 名前", "オプション1: 金額", "オプション2: 名前",
                "オプション2: 金額", "リファレンス トランザクションID", "請求書番号",
                "カスタム番号", "数量", "領収書ID", "残高", "住所1行目", "住所2行目/地区/地域",
                "市区町村", "都道府県", "郵便番号", "国および地域", "連絡先の電話番号", "件名",
                "備考", "国コード", "残高への影響" } },
    };

    // Carries no role, so title_tables() only adds language bits for it. A title that also has a
    // role elsewhere keeps that role; the others stay Role::other and count merely as known
    // titles.
    struct OtherTitle {
        std::string_view title;
        LanguageMask languages;
    };

    // Titles outside the default activity selection that read as nothing but still show that a
    // header is PayPal's and in which language: statement, history and customised fields.
    constexpr OtherTitle other_titles[] = {
        { "Payment Type", en },
        { "Zahlungsart", de },
        { "Bank Account", en },
        { "Bankkonto", de },
        { "Bankrekening", nl },
        { "Compte bancaire", fr },
        { "Conto bancario", it },
        { "Cuenta bancaria", es },
        { "Rachunek bankowy", pl },
        { "Adresse email de l'expéditeur", fr },
        { "Importe de envío y manipulación", es },
        { "Importo per spedizione e imballaggio", it },
        { "Montant des frais de livraison et de traitement", fr },
        { "Koszt wysyłki oraz koszty manipulacyjne", pl },
        { "Impuesto de ventas", es },
        { "IVA", it },
        { "BTW", nl },
        { "Kwota podatku", pl },
        { "Id. de referencia de trans.", es },
        { "Pomocniczy numer transakcji", pl },
        { "Von E-Mail-Adresse", de },
        { "An E-Mail-Adresse", de },
        { "Adressstatus", de },
        { "Txn-Referenzkennung", de },
        { "Individuelle Nummer", de },
        { "Belegnummer", de },
        { "Zusätzliche Angaben", de },
        { "Telefonnummer", de },
        { "Correo electrónico del remitente", es },
        { "Correo electrónico del destinatario", es },
        { "Estado de la dirección", es },
        { "Nombre del artículo", es },
        { "Id. de artículo", es },
        { "Gastos de envío y manipulación", es },
        { "Importe del seguro", es },
        { "Nombre de la opción 1", es },
        { "Valor de la opción 1", es },
        { "Nombre de la opción 2", es },
        { "Valor de la opción 2", es },
        { "Número personalizado", es },
        { "Id. del recibo", es },
        { "Línea de dirección 2/Distrito/Barrio", es },
        { "Ciudad", es },
        { "Estado/Provincia/Región/Condado/Territorio/Prefectura/República", es },
        { "Código postal", es },
        { "País", es },
        { "Número de teléfono de contacto", es },
        { "Asunto", es },
        { "Nota", es },
        { "Z adresu e-mail", pl },
        { "Na adres e-mail", pl },
        { "Nazwa przedmiotu", pl },
        { "Podatek od sprzedaży", pl },
        { "Ilość", pl },
        { "Numer potwierdzenia", pl },
        { "Temat", pl },
        { "Uwaga", pl },
        { "Źródło płatności", pl },
        { "Status analizy autoryzacji", pl },
        { "Możliwość skorzystania z ochrony", pl },
        { "Filtr ryzyka", pl },
    };

    // First cells of the record-typed transaction detail and settlement reports.
    constexpr std::string_view record_codes[]
        = { "rh", "fh", "sh", "ch", "sb", "sf", "sc", "rf", "rc", "ff", "rs", "rd" };

    // The defaults matter because entries are created by operator[] on the map: a title first met
    // in an activity or in other_titles starts as Role::other with an empty mask, to which
    // language bits are then added.
    struct KnownTitle {
        Role role = Role::other;
        LanguageMask languages = 0;
    };

    // The constant lists in searchable form. The keys of known and the titles in
    // default_activities are normalised, so header titles must be normalised before they are
    // compared. default_activities keeps the order of the constant array, and
    // is_default_activity() relies on its first entry being English.
    struct TitleTables {
        std::unordered_map<std::string, KnownTitle> known;
        std::vector<std::pair<ExportLanguage, std::vector<std::string>>> default_activities;
    };

    // Builds the tables on the first call and returns the same object afterwards. A function-local
    // static is initialised once even when threads call at the same time, and the reference stays
    // valid until the program's static objects are destroyed.
    const TitleTables& title_tables()
    {
        static const TitleTables tables = [] {
            TitleTables built;
            for (const RoleTitle& entry : role_titles) {
                // "TimeZone" and "Time Zone" become "timezone" and "time zone", two separate keys,
                // which is why both spellings are listed. Normalising folds case and blank runs
                // but never removes a blank between words.
                KnownTitle& known = built.known[normalise_title(entry.title)];
                known.role = entry.role;
                known.languages |= entry.languages;
            }
            const auto& english = default_activities[0].titles;
            for (const DefaultActivity& activity : default_activities) {
                std::vector<std::string> normalised;
                for (std::size_t slot = 0; slot < activity_columns; ++slot) {
                    const std::string_view title = activity.titles[slot];
                    normalised.push_back(normalise_title(title));
                    // Compared as written, slot by slot. The Dutch activity keeps "Item Title", so
                    // that slot adds the English bit and not the Dutch one; its "Tijd" differs
                    // from "Time" and adds Dutch. Crediting kept English titles to Dutch would
                    // make them vote Dutch in any file that contains them.
                    const bool english_kept = title == english[slot];
                    // Adds bits without touching the role, so "Datum" remains a date while a title
                    // without a role gets a new entry as Role::other.
                    built.known[normalised.back()].languages
                        |= english_kept ? en : language_bit(activity.language);
                }
                built.default_activities.emplace_back(activity.language, std::move(normalised));
            }
            for (const OtherTitle& entry : other_titles)
                built.known[normalise_title(entry.title)].languages |= entry.languages;
            return built;
        }();
        return tables;
    }

    // True when the header is one language's default selection, in order and without additions.
    // Each slot may hold either that language's title or the English one, so a partly translated
    // file still matches. Titles from two localised languages do not combine, because one activity
    // has to fit in all slots.
    bool is_default_activity(const TitleTables& tables, const std::vector<std::string>& titles)
    {
        // Also guards the loop below, which indexes titles up to activity_columns without a
        // further check.
        if (titles.size() != activity_columns)
            return false;
        const std::vector<std::string>& english = tables.default_activities.front().second;
        return std::any_of(tables.default_activities.begin(), tables.default_activities.end(),
            [&](const auto& activity) {
                for (std::size_t slot = 0; slot < activity_columns; ++slot)
                    if (titles[slot] != activity.second[slot] && titles[slot] != english[slot])
                        return false;
                return true;
            });
    }

    // The language most of the non-English-only titles belong to; English titles turn up in every
    // language's files, so they alone decide nothing.
    ExportLanguage vote_language(const std::array<int, 10>& votes)
    {
        // Votes are indexed by the enumerator's own value, not by its position in all_languages.
        const auto count
            = [&](ExportLanguage language) { return votes[static_cast<std::size_t>(language)]; };
        // English starts as the leader, so another language has to beat it outright. With no votes
        // at all, the others tie with English at 0 and the result is English.
        ExportLanguage best = ExportLanguage::english;
        bool tied = false;
        for (const ExportLanguage language : all_languages) {
            if (count(language) > count(best)) {
                best = language;
                // A new leader ends any earlier tie, which was for a lower count. With counts 2,
                // 2, 3 the tie at 2 is forgotten and the third language wins.
                tied = false;
            } else if (language != best && count(language) == count(best)) {
                // The test language != best above keeps the leader from tying with itself when the
                // walk reaches English first.
                tied = true;
            }
        }
        // "Datum" alone gives German and Dutch one vote each, a tie, and so English. Adding "Typ"
        // and "Währung" brings German to 3 against 1 for Dutch and 1 for Polish, and German wins.
        if (tied || count(best) == count(ExportLanguage::english))
            return ExportLanguage::english;
        return best;
    }

    bool starts_with_bytes(std::string_view text, std::string_view prefix)
    {
        // substr() shortens the count to what is there, so a text shorter than the prefix simply
        // compares unequal.
        return text.substr(0, prefix.size()) == prefix;
    }

    bool ends_with_bytes(std::string_view text, std::string_view suffix)
    {
        // The size test must come first: for a shorter text the unsigned subtraction would wrap
        // and substr() would throw std::out_of_range.
        return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
    }

    // These are UTF-8 byte sequences of two or three bytes, so code that skips them has to advance
    // by their size and not by one character.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    constexpr std::string_view nbsp = "\xC2\xA0";
    constexpr std::string_view narrow_nbsp = "\xE2\x80\xAF";

    // Length of the blank (space, tab, NBSP, narrow NBSP) at the start of text, 0 when none.
    std::size_t blank_at(std::string_view text)
    {
        if (text.empty())
            return 0;
        // Line breaks count as blanks as well, so a quoted title broken across two lines,
        // "Transaction" and "ID", normalises like the one-line title.
        if (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'
            || text.front() == '\n')
            return 1;
        if (starts_with_bytes(text, nbsp))
            return nbsp.size();
        if (starts_with_bytes(text, narrow_nbsp))
            return narrow_nbsp.size();
        return 0;
    }

    // The counterpart of blank_at() for the end of the text: the byte length of one trailing
    // blank, or 0. The multi-byte blanks are compared as whole sequences, since their last byte
    // alone can also end an ordinary character.
    std::size_t blank_before_end(std::string_view text)
    {
        if (text.empty())
            return 0;
        if (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')
            return 1;
        if (ends_with_bytes(text, nbsp))
            return nbsp.size();
        if (ends_with_bytes(text, narrow_nbsp))
            return narrow_nbsp.size();
        return 0;
    }

    // Lower case of the Latin-1 and Latin Extended-A capitals (all two-byte code points).
    std::uint32_t fold_latin(std::uint32_t code)
    {
        // In Latin-1 the small letter stands 0x20 above its capital: É, 0xC9, becomes é, 0xE9. The
        // multiplication sign 0xD7 lies within the range but is no letter and has no small form.
        if (code >= 0xC0 && code <= 0xDE && code != 0xD7)
            return code + 0x20;
        // In these ranges capital and small letter alternate with the capital on the even code: Ę,
        // 0x118, becomes ę, 0x119. The gaps are deliberate: 0x130 and 0x131 are the dotted capital
        // and dotless small i, which do not form such a pair, and 0x138 has no capital beside it.
        const bool even_capitals = (code >= 0x100 && code <= 0x12F)
            || (code >= 0x132 && code <= 0x137) || (code >= 0x14A && code <= 0x177);
        if (even_capitals)
            return code % 2 == 0 ? code + 1 : code;
        // Here the capitals sit on the odd codes instead: Ł, 0x141, becomes ł, 0x142, and Ź,
        // 0x179, becomes ź, 0x17A. Using the even rule here would turn small letters into the next
        // capital.
        const bool odd_capitals
            = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
        if (odd_capitals)
            return code % 2 == 1 ? code + 1 : code;
        // Ÿ is the exception whose small form lies back in Latin-1, so neither pairing rule fits
        // it.
        if (code == 0x178)
            return 0xFF;
        return code;
    }

    // The raw title without a BOM and the quotes the reader could not remove because of it.
} // namespace

const ExportColumn& ExportLayout::column(ExportValue value) const
{
    // Indexed by the enumerator's value without a range check, the same way assign_columns() fills
    // the array; the argument has to be a real ExportValue.
    return columns[static_cast<std::size_t>(value)];
}

// Makes the key under which titles are compared: the ends are stripped first, then letters are
// lowered and inner blanks unified in one pass. The result serves only for comparison; raw_title()
// supplies the text in the file's own spelling.
std::string normalise_title(std::string_view title)
{
    // Repeats until a pass removes nothing, because the wrappings can be nested in any order. For
    // a BOM, a quote, a blank, Date and a quote, the first pass takes the BOM and both quotes, the
    // second the blank, and the third ends the loop. Each removal shortens the view, so the loop
    // terminates, at the latest on an empty title.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        if (starts_with_bytes(title, bom)) {
            title.remove_prefix(bom.size());
            trimmed = true;
        }
        if (const std::size_t blank = blank_at(title); blank > 0) {
            title.remove_prefix(blank);
            trimmed = true;
        }
        if (const std::size_t blank = blank_before_end(title); blank > 0) {
            title.remove_suffix(blank);
            trimmed = true;
        }
        // Each end is handled on its own, so an unpaired quote disappears too. The empty() tests
        // are needed because an earlier step in the same pass may have consumed the last
        // character.
        if (!title.empty() && title.front() == '"') {
            title.remove_prefix(1);
            trimmed = true;
        }
        if (!title.empty() && title.back() == '"') {
            title.remove_suffix(1);
            trimmed = true;
        }
    }

    std::string normalised;
    normalised.reserve(title.size());
    // A run of blanks is only remembered here and written as one space before the next character.
    // "Time", two blanks and "Zone" thus give "time zone", and an NBSP matches a plain space.
    bool blank_pending = false;
    for (std::size_t at = 0; at < title.size();) {
        if (const std::size_t blank = blank_at(title.substr(at)); blank > 0) {
            blank_pending = true;
            at += blank;
            continue;
        }
        if (blank_pending) {
            normalised.push_back(' ');
            blank_pending = false;
        }
        // Converted to unsigned because plain char may be signed, in which case bytes from 0x80 up
        // would be negative and fail the range tests below.
        const auto lead = static_cast<unsigned char>(title[at]);
        if (lead >= 'A' && lead <= 'Z') {
            normalised.push_back(static_cast<char>(lead + ('a' - 'A')));
            ++at;
            continue;
        }
        // 0xC2 to 0xDF are the lead bytes of valid two-byte UTF-8. The length test comes before
        // the continuation byte is read, so a sequence cut off at the end of the title is copied
        // as a stray byte and nothing is read past the end.
        const bool two_byte = lead >= 0xC2 && lead <= 0xDF && at + 1 < title.size()
            && (static_cast<unsigned char>(title[at + 1]) & 0xC0) == 0x80;
        if (!two_byte) {
            // ASCII, longer sequences (no case in the scripts we meet) and stray bytes as they are.
            normalised.push_back(title[at]);
            // Advancing a single byte is enough for longer sequences too: their continuation
            // bytes, 0x80 to 0xBF, are neither ASCII capitals nor two-byte leads, so the following
            // rounds copy them unchanged.
            ++at;
            continue;
        }
        const auto trail = static_cast<unsigned char>(title[at + 1]);
        // É arrives as C3 89: 3 shifted left by 6, plus 9, is 0xC9, which folds to 0xE9 and is
        // written back as C3 A9. Folding never leaves the two-byte range, so the two bytes written
        // below always suffice.
        const std::uint32_t code = fold_latin(((lead & 0x1Fu) << 6) | (trail & 0x3Fu));
        normalised.push_back(static_cast<char>(0xC0 | (code >> 6)));
        normalised.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        at += 2;
    }
    return normalised;
}

// Keeps the title's case, accents and inner blanks. Unlike normalise_title() it takes off at most
// one BOM and one enclosing pair of quotes, in that order, since a BOM in front hides the opening
// quote.
std::string raw_title(std::string_view field)
{
    if (starts_with_bytes(field, bom))
        field.remove_prefix(bom.size());
    // The size test keeps a field that is a single quote character from being taken for both ends
    // of a pair, which would make size() - 2 wrap.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    return std::string(field);
}

namespace {

    // The first column of each role the header's known titles name, and how many are known.
    struct TitleColumns {
        // Indexed by Role and holding 1-based columns, so the zeros set here mean "not in the
        // header". has() and operator[] depend on that convention.
        std::array<std::int32_t, role_count> first {};
        std::size_t known = 0;
        ExportLanguage language = ExportLanguage::unknown;

        std::int32_t operator[](Role role) const { return first[static_cast<std::size_t>(role)]; }
        bool has(Role role) const { return (*this)[role] > 0; }
        // The column of the first role of preferred the header has; 0 when it has none.
        std::int32_t first_of(std::initializer_list<Role> preferred) const
        {
            for (const Role role : preferred)
                if (has(role))
                    return (*this)[role];
            return 0;
        }
    };

    // Looks up the normalised titles one by one, noting the first column of each role, counting
    // known titles and collecting language votes. Unknown titles are skipped without effect, so
    // customised or unfamiliar fields do no harm here.
    TitleColumns find_titles(const TitleTables& tables, const std::vector<std::string>& titles)
    {
        TitleColumns columns;
        // Ten slots, because the votes are indexed by enumerator value and the nine languages
        // begin above 0.
        std::array<int, 10> votes {};
        for (std::size_t at = 0; at < titles.size(); ++at) {
            const auto found = tables.known.find(titles[at]);
            if (found == tables.known.end())
                continue;
            // Counts columns, not distinct titles: a known title that appears twice counts twice,
            // and one with Role::other counts as well.
            ++columns.known;
            std::int32_t& first = columns.first[static_cast<std::size_t>(found->second.role)];
            // The leftmost column wins when several titles share a role, as with "Uhrzeit" and
            // "Zeit" in one header. Later ones do not overwrite it.
            if (first == 0)
                first = static_cast<std::int32_t>(at + 1);
            // Skips only titles that are English and nothing else. "Date" is marked en | fr and
            // votes for both; a French-only title such as "Heure" then puts French ahead, 2 to 1.
            if (found->second.languages == en)
                continue;
            for (const ExportLanguage language : all_languages)
                if (found->second.languages & language_bit(language))
                    ++votes[static_cast<std::size_t>(language)];
        }
        columns.language = vote_language(votes);
        return columns;
    }

    // Tells the families apart by which roles occur and, for the statement, where. The tests run
    // from specific to general and the first match wins, so moving one changes the result for
    // headers that satisfy several.
    ExportFamily family_of(const TitleColumns& columns, const TitleTables& tables,
        const std::vector<std::string>& titles, bool trailing_empty)
    {
        const bool personal_markers = columns.has(Role::fees) || columns.has(Role::total)
            || columns.has(Role::exchange_rate);
        // The statement report has its Description in the fourth column, after date, time and time
        // zone, along with a bank name. The position is part of the test because a customised
        // activity export could contain both titles elsewhere.
        if (columns[Role::description] == 4 && columns.has(Role::bank_name))
            return ExportFamily::statement;
        // Amount without Gross marks the personal downloads; any one of Fees, Total or Exchange
        // Rate separates the fuller one from the simple one.
        if (!columns.has(Role::gross) && columns.has(Role::amount))
            return personal_markers ? ExportFamily::personal : ExportFamily::simple;
        if (columns.has(Role::gross) && personal_markers && !columns.has(Role::fee)
            && !columns.has(Role::net))
            return ExportFamily::personal; // a variant writes Gross in place of Amount
        // Tested before the default selection, so a header with all 41 default titles and an empty
        // title after them counts as old history and not as activity.
        if (columns.has(Role::old_history_marker) || trailing_empty)
            return ExportFamily::old_history;
        if (is_default_activity(tables, titles))
            return ExportFamily::activity;
        return ExportFamily::activity_custom;
    }

    // Places each value at the column of the title that names it in a header of family.
    void assign_columns(ExportLayout& layout, const std::vector<std::string>& header_fields,
        const TitleColumns& columns, ExportFamily family)
    {
        // Only these families may use Amount in place of Gross. Elsewhere an Amount column is not
        // taken for the gross value, even when Gross is missing.
        const bool personal_download
            = family == ExportFamily::simple || family == ExportFamily::personal;
        const bool personal = family == ExportFamily::personal;
        // A role the header lacks has column 0 and leaves the target as it was constructed. The
        // title is taken from the original field, so it keeps the file's spelling.
        const auto assign = [&](ExportValue value, std::int32_t column) {
            if (column == 0)
                return;
            ExportColumn& target = layout.columns[static_cast<std::size_t>(value)];
            target.column = column;
            // Columns were counted in the trimmed title list, but they index the full header
            // safely: recognise_export() drops empty titles only from the end, which shifts
            // nothing before them.
            target.title = raw_title(header_fields[static_cast<std::size_t>(column - 1)]);
        };
        assign(ExportValue::date, columns[Role::date]);
        assign(ExportValue::time, columns[Role::time]);
        assign(ExportValue::time_zone, columns[Role::time_zone]);
        assign(ExportValue::name, columns[Role::name]);
        assign(ExportValue::currency, columns[Role::currency]);
        assign(ExportValue::gross,
            personal_download ? columns.first_of({ Role::gross, Role::amount })
                              : columns[Role::gross]);
        // Fees and Total stand in for Fee and Net only in the personal family. The order inside
        // first_of() is one of preference, not of position, so an actual Fee or Net column is used
        // even when the substitute stands further left.
        assign(ExportValue::fee,
            personal ? columns.first_of({ Role::fee, Role::fees }) : columns[Role::fee]);
        assign(ExportValue::net,
            personal ? columns.first_of({ Role::net, Role::total }) : columns[Role::net]);
        assign(ExportValue::invoice, columns.first_of({ Role::invoice_number, Role::invoice_id }));
        assign(ExportValue::balance, columns[Role::balance]);
        assign(ExportValue::address,
            columns.first_of({ Role::address, Role::address_line, Role::shipping_address }));
        // Reference and transaction ID are two values read from one column.
        assign(ExportValue::reference, columns[Role::transaction_id]);
        assign(ExportValue::transaction_id, columns[Role::transaction_id]);
        // The statement report has no Type column, so its Description supplies the type. When both
        // exist, Type is used.
        assign(ExportValue::type, columns.first_of({ Role::type, Role::description }));
        assign(ExportValue::status, columns[Role::status]);
        assign(ExportValue::balance_impact, columns[Role::balance_impact]);
    }

} // namespace

// Runs the whole recognition for one header row. Failure is reported in the result: not_recognised
// holds the reason, and language, columns and titles_family are still filled in when the header
// got as far as the title lookup.
ExportLayout recognise_export(const std::vector<std::string>& header_fields)
{
    ExportLayout layout;
    std::vector<std::string> titles;
    titles.reserve(header_fields.size());
    for (const std::string& field : header_fields)
        titles.push_back(normalise_title(field));
    // Old downloads end every line with a comma, which leaves an empty last title.
    const std::size_t field_count = titles.size();
    // Removes all the empty titles at the end, not just one, so column_count ends at the last
    // named column. Empty titles between named ones stay, because removing them would shift the
    // columns after them.
    while (!titles.empty() && titles.back().empty())
        titles.pop_back();
    const bool trailing_empty = titles.size() < field_count;
    layout.column_count = titles.size();
    // An empty header, or one of nothing but empty fields, returns the layout as constructed. The
    // return also protects the titles.front() below.
    if (titles.empty())
        return layout;
    // The titles are already normalised, so a first cell "RH" matches the code "rh". Only the
    // first cell is examined, and a match ends recognition before any language or column is set.
    if (std::find(std::begin(record_codes), std::end(record_codes), titles.front())
        != std::end(record_codes)) {
        layout.not_recognised = NotRecognised::record_typed;
        return layout;
    }
    const TitleTables& tables = title_tables();
    const TitleColumns columns = find_titles(tables, titles);
    layout.language = columns.language;
    // The family has to be known before the columns are assigned, since it decides whether Amount,
    // Fees and Total may stand in for Gross, Fee and Net.
    const ExportFamily family = family_of(columns, tables, titles, trailing_empty);
    assign_columns(layout, header_fields, columns, family);
    // Only the first failing test is reported. "Date", "Amount" and one unfamiliar title have 2
    // known titles and give too_few_titles, although both the date and the amount were found.
    if (columns.known < 3)
        layout.not_recognised = NotRecognised::too_few_titles;
    else if (!layout.has(ExportValue::date))
        layout.not_recognised = NotRecognised::no_date;
    else if (!layout.has(ExportValue::gross))
        layout.not_recognised = NotRecognised::no_amount;
    else
        layout.not_recognised = NotRecognised::none;
    // family stays unknown for a rejected header, while titles_family keeps what the titles
    // suggested, so a caller can still tell what the file resembled.
    layout.family = layout.recognised() ? family : ExportFamily::unknown;
    layout.titles_family = family;
    return layout;
}

// Model layouts for headers in the default English activity, statement, simple and personal forms,
// in that order. They are produced by recognise_export() itself, so a change to the titles or
// rules above carries over to them. Built on the first call and shared afterwards.
const std::array<ExportLayout, 4>& usual_layouts()
{
    static const std::array<ExportLayout, 4> layouts {
        recognise_export(title_tables().default_activities.front().second),
        recognise_export({ "Date", "Time", "Time Zone", "Description", "Currency", "Gross", "Fee",
            "Net", "Balance", "Transaction ID", "From Email Address", "Name", "Bank Name",
            "Bank Account", "Shipping and Handling Amount", "Sales Tax", "Invoice ID",
            "Reference Txn ID" }),
        recognise_export({ "Date", "Time", "Time Zone", "Name", "Type", "Status", "Currency",
            "Amount", "Receipt ID", "Balance" }),
        recognise_export({ "Date", "Time", "TimeZone", "Name", "Type", "Status", "Currency",
            "Amount", "Fees", "Total", "Exchange Rate", "Receipt ID", "Balance", "Transaction ID",
            "Item Title" }),
    };
    return layouts;
}

// Reads a balance-impact cell in the languages listed, regardless of case, outer blanks and
// quotes: "CRÉDIT" matches "crédit". The whole cell has to match; an empty cell, an unlisted word
// or extra text gives unknown, not a guess.
BalanceImpact balance_impact_of(std::string_view value)
{
    struct Word {
        // Words added here must already be in the form normalise_title() produces, because only
        // the cell is normalised before comparing. An entry with a capital letter such as "Credit"
        // would never match.
        std::string_view text; // already normalised
        BalanceImpact impact;
    };
    // "Mémo" has only been seen in a made-up French file; no other word could mean it.
    static constexpr Word words[] = {
        { "credit", BalanceImpact::credit },
        { "haben", BalanceImpact::credit },
        { "bij", BalanceImpact::credit },
        { "crédit", BalanceImpact::credit },
        { "accredito", BalanceImpact::credit },
        { "入金", BalanceImpact::credit },
        { "debit", BalanceImpact::debit },
        { "soll", BalanceImpact::debit },
        { "af", BalanceImpact::debit },
        { "débit", BalanceImpact::debit },
        { "addebito", BalanceImpact::debit },
        { "引落し", BalanceImpact::debit },
        { "memo", BalanceImpact::memo },
        { "mémo", BalanceImpact::memo },
        { "備考", BalanceImpact::memo },
    };
    const std::string normalised = normalise_title(value);
    for (const Word& word : words)
        if (normalised == word.text)
            return word.impact;
    return BalanceImpact::unknown;
}

std::string_view family_name(ExportFamily family)
{
    // Without a default label, compilers that check enum switches can warn when a new family has
    // no name. The return after the switch covers values outside the enumerators. The views point
    // to string literals, so they stay valid for the whole run.
    switch (family) {
    case ExportFamily::unknown:
        return "unknown export";
    case ExportFamily::activity:
        return "activity export (default fields)";
    case ExportFamily::activity_custom:
        return "activity export (chosen fields)";
    case ExportFamily::statement:
        return "statement report";
    case ExportFamily::old_history:
        return "history download (2017 or older)";
    case ExportFamily::simple:
        return "simple personal download (one Amount column)";
    case ExportFamily::personal:
        return "personal activity download (Amount, Fees, Total)";
    }
    return "unknown export";
}

std::string_view language_name(ExportLanguage language)
{
    // These names are in English whatever the language of the export, and differ from the titles
    // used for matching.
    switch (language) {
    case ExportLanguage::unknown:
        return "unknown language";
    case ExportLanguage::english:
        return "English";
    case ExportLanguage::dutch:
        return "Dutch";
    case ExportLanguage::german:
        return "German";
    case ExportLanguage::french:
        return "French";
    case ExportLanguage::italian:
        return "Italian";
    case ExportLanguage::polish:
        return "Polish";
    case ExportLanguage::spanish:
        return "Spanish";
    case ExportLanguage::japanese:
        return "Japanese";
    case ExportLanguage::portuguese:
        return "Portuguese";
    }
    return "unknown language";
}

std::string_view value_name(ExportValue value)
{
    // Names the value and not the column it was found in: "gross" is returned even where an Amount
    // column supplied it. The file's own wording is in the title stored with the column.
    switch (value) {
    case ExportValue::date:
        return "date";
    case ExportValue::name:
        return "name";
    case ExportValue::currency:
        return "currency";
    case ExportValue::gross:
        return "gross";
    case ExportValue::fee:
        return "fee";
    case ExportValue::invoice:
        return "invoice";
    case ExportValue::balance:
        return "balance";
    case ExportValue::address:
        return "address";
    case ExportValue::reference:
        return "reference";
    case ExportValue::type:
        return "type";
    case ExportValue::net:
        return "net";
    case ExportValue::status:
        return "status";
    case ExportValue::transaction_id:
        return "transaction ID";
    case ExportValue::balance_impact:
        return "balance impact";
    case ExportValue::time:
        return "time";
    case ExportValue::time_zone:
        return "time zone";
    }
    return "unknown value";
}

} // namespace kavrel
