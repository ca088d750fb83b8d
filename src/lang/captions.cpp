#include "lang/captions.h"

#include "lang/messages.h"

#include "settings/conversion_settings.h"

#include <iterator>

namespace kavrel {

namespace {

    // One row per destination, in the order of Caption; columns: the designed text, then
    // English, Nederlands, Deutsch, Français, Polski, Italiano, Español.
    using CaptionRow = std::array<std::string_view, 8>;

    // clang-format off
    constexpr CaptionRow caption_table[] = {
    { // MenuItem1
        "Settings", "Settings", "Instellingen", "Einstellungen", "Paramètres", "Ustawienia", "Impostazionie", "Configuración" },
    { // MenuItem8
        "Default settings", "Default settings", "Standaard instellingen", "Standardeinstellungen", "Les paramètres par défaut", "Ustawienia domyślne", "Impostazioni predefinite", "Configuración predeterminada" },
    { // MenuItem3
        "Exit", "Exit", "Afsluiten", "Beënden", "Sortie", "Wyłaz", "Exit", "Salida" },
    { // MenuItem9
        "Language", "Language", "Taal", "Sprache", "Langue", "język", "Lingua", "Idioma" },
    { // MenuItem2
        "Help", "Help", "Help", "Hilfe", "Aider", "Pomoc", "Aiuto", "Ayudar" },
    { // MenuItem12
        "Help", "Help", "Help", "Hilfe", "Aider", "Pomoc", "Aiuto", "Ayudar" },
    { // MenuItem14
        "update", "Update", "Update", "Aktualisierung", "Réactualiser", "Aktualizacja", "Aggiornare", "Actualización" },
    { // MenuItem13
        "about", "About", "Versie", "über", "Sur", "O", "Riguardo a", "Acerca de" },
    { // Button1
        "Load CSV file", "Load CSV file", "Open CSV file", "CSV file Laden", "Chargez le fichier CSV", "Załaduj plik CSV", "Carica file CSV", "Archivo CSV de carga" },
    { // Button4
        "Layout check", "Layout check", "Layout controle", "Layout-Check", "Contrôle de mise en page", "Sprawdzanie układ", "controllo Layout", "Cheque Layout" },
    { // Button2
        "Convert", "Convert", "Converteer", "Konvertieren", "Convertir", "Konwertować", "Convertire", "Convertir" },
    { // Label3
        "Advanced settings", "Advanced settings", "Instellingen voor gevorderden", "Fortgeschritten Einstellungen", "Paramètres avancés", "Ustawienia zaawansowane", "Impostazioni avanzate", "Ajustes avanzados" },
    { // Label4
        "Date ", "Date", "Datum", "Datum", "Date", "Data", "Data", "Fecha" },
    { // Label5
        "Name", "Name", "Naam", "Name", "Nom", "Nazwa", "Nome", "Nombre" },
    { // Label6
        "Currency", "Currency", "Valuta", "Währung", "Monnaie", "Waluta", "Valuta", "Moneda" },
    { // Label7
        "Gross", "Gross", "Bruto", "Brutto", "Brut", "Brutto", "Lordo", "Bruto" },
    { // Label8
        "Paypal fee", "Paypal fee", "Paypal fee", "Paypal Gebühr", "Frais Paypal", "paypal opłaty", "pagamento paypal", "Comisión Paypal" },
    { // Label9
        "Invoice nr.", "Invoice nr.", "Factuur nr.", "Rechnung nr.", "Facture nr.", "Faktura nr.", "Fattura nr.", "Nr Factura." },
    { // Label10
        "Balance", "Balance", "Saldo", "Saldo", "Balance", "Bilans", "Saldo", "Saldar" },
    { // Label11
        "Type of transaction", "Type of transaction", "Soort transactie", "Art von Transaktion", "Type de transaction", "Rodzaj transakcji", "Tipo di transazione", "Tipo de la operación" },
    { // Label12
        "Transaction reference", "Transaction reference", "Transactie referentie", "Uberweisung reference", "Référence de la transaction", "Referencyjny transakcji", "Riferimento della transazione", "Referencia de la operación" },
    { // Label14
        "Invoice prefix", "Invoice prefix", "Factuur voorvoegsel", "Rechnung Präfix", "Préfixe facture", "Faktura prefiks", "Prefix fattura", "Prefijo factura" },
    { // Label15
        "For MT940 structured only", "For MT940 structured only", "Alleen voor MT940 structured", "Nur für MT940 structured", "Pour MT940 structuré seulement", "Zorganizowany tylko dla MT940", "Per MT940 strutturata solo", "Para MT940 estructurado sólo" },
    { // Label16
        "Address counterpart", "Address counterpart", "Adres tegenpartij", "Adresse Gegenpartei", "Adresse homologue", "Adres odpowiednik", "Indirizzo di controparte", "Dirección contraparte" },
    { // Label18
        "Column Nr.", "Column nr.", "Kolom nr.", "Kolumne nr.", "Colonne no.", "Kolumna nr.", "Colonna nr.", "Columna nr." },
    { // Label22
        "Currency that affacts the balance", "Currency that affacts the balance", "Valuta dat het saldo beinvloed", "Währung der das Saldo beeinflusst", "Devise qui elle affecte l équilibre", "Waluta że affacts równowagi", "Valuta che affacts la balance", "Moneda que affacts el equilibrio" },
    { // Label24
        "MT940 bank copy period", "MT940 bank copy period", "MT940 bank afschrift periode", "MT940 Konto Kopie Zeitabschnitt", "Période de copie de banque de MT940", "Okres kopia banku MT940", "Periodo copia banca MT940", "Período copia del banco MT940" },
    { // Label27
        "SEPA transaction code tag :61", "SEPA transaction code tag :61", "SEPA transactie code tag :61", "SEPA Transaction code tag :61", "SEPA code de transaction tag :61", "Tag SEPA kod transakcji: 61", "Tag codice di transazione SEPA: 61", "Tag SEPA código de transacción: 61" },
    { // Label28
        "Credit transactions", "Credit transactions", "Krediet overboekingen", "Kredit Uberweisungen", "Les opérations de crédit", "Transakcje kredytowe", "operazioni di credito", "Las operaciones de crédito" },
    { // Label30
        "Debit transactions", "Debit transactions", "Debit overboekingen", "Soll Uberweisungen", "Les opérations de débit", "transakcje debetowe", "operazioni di addebito", "`Transacciones de débito" },
    { // Label33
        "Transaction date order", "Transaction date ranking", "Transactie datum volgorde", "Transaktionsdatum Rangliste", "Classement de la date de la transaction", "Data transakcji rankingu", "Ranking data della transazione", "Clasificación Fecha de la transacción" },
    { // account_first_line
        "Account number, ", "Account number,", "Rekening nummer,", "Kontonummer,", "Numéro de compte,", "Numer rachunku,", "Numero di conto,", "Número de cuenta," },
    { // account_hint_structured
        "IBAN format (max. 30 positions)", "IBAN format (max. 30 positions)", "IBAN formaat (max. 30 posities)", "IBAN Format (max. 30 Positionen)", "Format IBAN (max. 30 positions)", "Formacie IBAN (maks. 30 pozycji)", "Formato IBAN (max. 30 posizioni)", "Formato IBAN (máx. 30 posiciones)" },
    { // account_hint_unstructured
        "your refference (10 positions)", "your refference (min. 10 positions)", "Uw referentie (max. 10 posities)", "Ihre Referenz (min. 10 Positionen)", "votre Refference (min. 10 positions)", "Twój refference (min. 10 pozycji)", "il vostro riferimento (min. 10 posizioni)", "Su referencia (mínimo 10 posiciones)" },
    { // period_monthly
        "Monthly", "Monthly", "Maandelijks", "Monatlich", "Mensuel", "Miesięcznie", "Mensilmente", "Mensual" },
    { // period_daily
        "Daily", "Daily", "Dagelijks", "Täglich", "Journalier", "Codziennie", "Quotidianamente", "Diario" },
    { // order_ascending
        "Ascending", "Ascending", "Oplopend", "Aufsteigend", "Ascendant", "Rosnąco", "Ascendente", "Ascendente" },
    { // order_descending
        "Decending", "Descending", "Aflopend", "Absteigend", "Descendant", "Malejąco", "Discendente", "Descendente" },
    { // grid_heading
        "Column nr.", "Column nr.", "Kolom nr.", "Kolumne nr.", "Colonne no.", "Kolumna nr.", "Colonna nr.", "Columna nr." },
    { // grid_header_row
        "Header CSV", "Column title", "Kolom titel", "Kolumne Name", "Colonne nom", "Kolumna tytul", "Colonna titolo", "Columna titulo" },
    { // grid_data_row
        "Data second row", "Data second row", "Data tweede regel", "Data zweiten Reihe", "Donnees deuxieme rangee", "Dane drugi rzad", "Dati seconda fila", "Segunda fila de datos" },
    { // Button1_hint
        "Download a CSV file of your Paypal history of all activities first.\r\n"
        "Do not edit or filter data in the CSV file!\r\n"
        "The result of the conversion will be stored in a *.txt \r\n"
        "file with the same name in the MT940 format.",
        "Download a CSV file of your Paypal history of all activities first.\r\n"
        "Do not edit or filter data in the CSV file!\r\n"
        "The result of the conversion will be stored in a *.txt\r\n"
        "file with the same name in the MT940 format.",
        "Download eerst een CSV bestand van uw Paypal historie van\r\n"
        "alle activiteiten. Verander niets aan dit CSV bestand!\r\n"
        "Het resultaat van de conversie zal opgeslagen worden in een\r\n"
        "*.txt bestand met dezelfde naam in het MT940 formaat.",
        "Unterladen Sie ein CSV file von der Paypal History von alle Aktivitäten erst.\r\n"
        "Bitte nicht die Inhalt ändern in der CSV file!\r\n"
        "Das Resultat von die übersetsung wird gespeichert in ein *.txt\r\n"
        "file mit den selbe Name sondern im MT940 Format.",
        "Télécharger un fichier CSV de votre histoire Paypal de toutes les activités en premier.\r\n"
        "Ne pas modifier ou filtrer les données dans le fichier CSV!\r\n"
        "Le résultat de la conversion sera stocké dans un fichier *. Txt\r\n"
        "avec le même nom dans le format MT940.",
        "Pobierz plik CSV z twojej Paypal historii wszystkich działań w pierwszej kolejności.\r\n"
        "Nie należy edytować lub filtrowanie danych w pliku CSV!\r\n"
        "Wynik przeliczenia zostanie zapisany w pliku txt *.txt\r\n"
        "O tej samej nazwie, w formacie MT940.",
        "Scaricare un file CSV della vostra storia Paypal di tutte le attività prima.\r\n"
        "Non modificare o filtrare i dati in file CSV!\r\n"
        "Il risultato della conversione viene memorizzato in un *. Txt\r\n"
        "file con lo stesso nome nel formato MT940.",
        "Descargar un archivo CSV de su historial de Paypal de todas las actividades de primera.\r\n"
        "No editar o filtrar los datos en el archivo CSV!\r\n"
        "El resultado de la conversión se almacena en un *. txt\r\n"
        "archivo con el mismo nombre en el formato MT940." },
    { // LabelDialect
        "MT940 dialect", "MT940 dialect", "MT940-dialect", "MT940-Dialekt", "Dialecte MT940", "Dialekt MT940", "Dialetto MT940", "Dialecto MT940" },
    { // dialect_item_designed
        "as designed (:940:)", "as designed (:940:)", "zoals ontworpen (:940:)", "wie entworfen (:940:)", "d’origine (:940:)", "pierwotny (:940:)", "originale (:940:)", "original (:940:)" },
    { // dialect_item_standard
        "standard (all readers)", "standard (all readers)", "standaard (alle programma's)", "Standard (alle Programme)", "standard (tous les logiciels)", "standardowy (każdy program)", "standard (tutti i programmi)", "estándar (todos los programas)" },
    { // LabelOutput
        "Output format", "Output format", "Uitvoerformaat", "Ausgabeformat", "Format de sortie", "Format wyjściowy", "Formato di output", "Formato de salida" },
    { // output_item_mt940
        "MT940 (.txt)", "MT940 (.txt)", "MT940 (.txt)", "MT940 (.txt)", "MT940 (.txt)", "MT940 (.txt)", "MT940 (.txt)", "MT940 (.txt)" },
    { // output_item_camt053
        "camt.053 (.xml)", "camt.053 (.xml)", "camt.053 (.xml)", "camt.053 (.xml)", "camt.053 (.xml)", "camt.053 (.xml)", "camt.053 (.xml)", "camt.053 (.xml)" },
    { // output_item_ofx
        "OFX (.ofx)", "OFX (.ofx)", "OFX (.ofx)", "OFX (.ofx)", "OFX (.ofx)", "OFX (.ofx)", "OFX (.ofx)", "OFX (.ofx)" },
    { // ComboBoxDateForm_hint
        "The order of day, month and year in the dates of the file chosen.\r\nIt is not saved.", "The order of day, month and year in the dates of the file chosen.\r\nIt is not saved.", "De volgorde van dag, maand en jaar in de datums van het gekozen bestand.\r\nDeze keuze wordt niet bewaard.", "Die Reihenfolge von Tag, Monat und Jahr in den Daten der gewählten Datei.\r\nDiese Wahl wird nicht gespeichert.", "L’ordre du jour, du mois et de l’année dans les dates du fichier choisi.\r\nCe choix n’est pas enregistré.", "Kolejność dnia, miesiąca i roku w datach wybranego pliku.\r\nTen wybór nie jest zapisywany.", "L’ordine di giorno, mese e anno nelle date del file scelto.\r\nQuesta scelta non viene salvata.", "El orden de día, mes y año en las fechas del archivo elegido.\r\nEsta elección no se guarda." },
    { // date_form_item_file
        "Dates: from the file", "Dates: from the file", "Datums: uit het bestand", "Daten: aus der Datei", "Dates : selon le fichier", "Daty: według pliku", "Date: dal file", "Fechas: según el archivo" },
    { // date_form_item_day_first
        "Dates: D/M/Y", "Dates: D/M/Y", "Datums: D/M/J", "Daten: T/M/J", "Dates : J/M/A", "Daty: D/M/R", "Date: G/M/A", "Fechas: D/M/A" },
    { // date_form_item_month_first
        "Dates: M/D/Y", "Dates: M/D/Y", "Datums: M/D/J", "Daten: M/T/J", "Dates : M/J/A", "Daty: M/D/R", "Date: M/G/A", "Fechas: M/D/A" },
    { // date_form_item_year_first
        "Dates: Y/M/D", "Dates: Y/M/D", "Datums: J/M/D", "Daten: J/M/T", "Dates : A/M/J", "Daty: R/M/D", "Date: A/M/G", "Fechas: A/M/D" },
    { // currency_all
        "All currencies", "All currencies", "Alle valuta's", "Alle Währungen", "Toutes les devises", "Wszystkie waluty", "Tutte le valute", "Todas las monedas" },
    { // preview_caption
        "Statement preview", "Statement preview", "Voorbeeld van de afschriften", "Vorschau der Kontoauszüge", "Aperçu des relevés", "Podgląd wyciągów", "Anteprima degli estratti conto", "Vista previa de los extractos" },
    { // preview_statements
        "Statements", "Statements", "Afschriften", "Auszüge", "Relevés", "Wyciągi", "Estratti", "Extractos" },
    { // preview_period
        "Period", "Period", "Periode", "Zeitraum", "Période", "Okres", "Periodo", "Período" },
    { // preview_entries
        "Entries", "Entries", "Boekingen", "Buchungen", "Écritures", "Pozycje", "Movimenti", "Movimientos" },
    { // preview_fees
        "Fees", "Fees", "Kosten", "Gebühren", "Frais", "Opłaty", "Commissioni", "Comisiones" },
    { // preview_opening
        "Opening balance", "Opening balance", "Beginsaldo", "Anfangssaldo", "Solde initial", "Saldo początkowe", "Saldo iniziale", "Saldo inicial" },
    { // preview_closing
        "Closing balance", "Closing balance", "Eindsaldo", "Endsaldo", "Solde final", "Saldo końcowe", "Saldo finale", "Saldo final" },
    { // preview_balances
        "Balances", "Balances", "Saldi", "Salden", "Soldes", "Salda", "Saldi", "Saldos" },
    { // preview_follow
        "follow", "follow", "sluiten aan", "schließen an", "se suivent", "zgodne", "coerenti", "cuadran" },
    { // preview_break
        "do not follow", "do not follow", "sluiten niet aan", "schließen nicht an", "ne se suivent pas", "niezgodne", "non coerenti", "no cuadran" },
    { // preview_lines
        "CSV lines", "CSV lines", "CSV-regels", "CSV-Zeilen", "lignes CSV", "wiersze CSV", "righe CSV", "líneas CSV" },
    { // preview_cancel
        "Cancel", "Cancel", "Annuleren", "Abbrechen", "Annuler", "Anuluj", "Annulla", "Cancelar" },
    { // preview_cancelled
        "Preview cancelled", "Preview cancelled", "Voorbeeld geannuleerd", "Vorschau abgebrochen", "Aperçu annulé", "Podgląd anulowany", "Anteprima annullata", "Vista previa cancelada" },
    };
    // clang-format on
    static_assert(std::size(caption_table) == caption_count, "one row per destination");

} // namespace

std::string_view caption(Caption destination, std::int32_t language_index)
{
    if (language_index < designed_texts || language_index > 7)
        return {};
    return caption_table[static_cast<std::size_t>(destination)]
                        [static_cast<std::size_t>(language_index)];
}

std::optional<std::string> account_label(std::int32_t language_index, std::int32_t mt940_format)
{
    if (language_index < designed_texts || language_index > 7)
        return std::nullopt;
    std::string_view hint;
    if (mt940_format == 0)
        hint = caption(Caption::account_hint_structured, language_index);
    else if (mt940_format == 1)
        hint = caption(Caption::account_hint_unstructured, language_index);
    else
        return std::nullopt;
    std::string label(caption(Caption::account_first_line, language_index));
    label += "\r\n";
    label += hint;
    return label;
}

namespace {

    // Digits in groups of three, for the currency box's row counts.
    std::string grouped(std::uint64_t number, std::string_view separator)
    {
        std::string digits = std::to_string(number);
        for (std::size_t end = digits.size(); end > 3; end -= 3)
            digits.insert(end - 3, separator);
        return digits;
    }

    struct RowWords {
        std::string_view separator;
        std::string_view one;
        std::string_view few; // Polish 2 to 4 (not 12 to 14), elsewhere the plural
        std::string_view many;
    };

    // In language order; French and Polish group digits by a no-break space.
    constexpr std::array<RowWords, language_count> row_words { {
        { ",", "row", "rows", "rows" },
        { ".", "rij", "rijen", "rijen" },
        { ".", "Zeile", "Zeilen", "Zeilen" },
        { "\u00A0", "ligne", "lignes", "lignes" },
        { "\u00A0", "wiersz", "wiersze", "wierszy" },
        { ".", "riga", "righe", "righe" },
        { ".", "fila", "filas", "filas" },
    } };

} // namespace

std::string currency_item(std::string_view code, std::uint64_t rows, std::int32_t language_index)
{
    const RowWords& words
        = row_words[static_cast<std::size_t>(valid_language(language_index) ? language_index : 1)
            - 1];
    const bool french_one = language_index == 4 && rows == 0;
    const bool few = rows % 10 >= 2 && rows % 10 <= 4 && (rows % 100 < 12 || rows % 100 > 14);
    const std::string_view noun = rows == 1 || french_one ? words.one
        : few                                             ? words.few
                                                          : words.many;
    return std::string(code) + " (" + grouped(rows, words.separator) + " " + std::string(noun)
        + ")";
}

std::string main_currency_line(
    std::string_view chosen, std::string_view main, std::int32_t language_index)
{
    // In language order.
    constexpr std::array<std::string_view, language_count> lines {
        "The file holds no {chosen}: {main}, its main currency, is chosen.",
        "Het bestand bevat geen {chosen}: {main}, de hoofdvaluta, is gekozen.",
        "Die Datei enthält kein {chosen}: {main}, ihre Hauptwährung, ist gewählt.",
        "Le fichier ne contient pas de {chosen} : {main}, sa devise principale, est choisie.",
        "Plik nie zawiera {chosen}: wybrano {main}, jego główną walutę.",
        "Il file non contiene {chosen}: è scelta {main}, la sua valuta principale.",
        "El archivo no contiene {chosen}: se elige {main}, su moneda principal.",
    };
    return fill_placeholders(
        in_language(lines, language_index), { { "{chosen}", chosen }, { "{main}", main } });
}

std::string about_text(std::string_view help_location)
{
    return " The Kavrel developers\r\n December 2026\r\n version 1.0\r\n Help: "
        + std::string(help_location);
}

} // namespace kavrel
