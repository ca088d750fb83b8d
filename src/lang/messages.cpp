#include "lang/messages.h"

#include <array>

namespace kavrel {

namespace {

    struct LanguageTexts {
        std::string_view no_input_file;
        std::string_view column_mismatch;
        std::string_view no_records;
        std::string_view fee_month;
        std::string_view fee_day;
        std::string_view month;
        std::string_view help_path;
    };

    // In language order: 1 English, 2 Nederlands, 3 Deutsch, 4 Français, 5 Polski, 6 Italiano,
    // 7 Español. The fee texts are followed directly by a number, hence their blanks at the ends.
    constexpr std::array<LanguageTexts, language_count> language_texts { {
        // English
        {
            "No input file selected or input file is already open (in other program), please close "
            "first",
            "This column number might not match with the ones in the CSV file",
            "No records found with the selected currency, check the column number and its contents",
            "Paypal fee month ",
            "Paypal fee day ",
            " month ",
            "/help/uk/",
        },
        // Nederlands
        {
            "Geen CSV bestand geselecteerd of het bestand is nog geopend in een ander programma. "
            "Deze eerst sluiten a.u.b.",
            "Een van de geslecteerde kolomnummers verwijst wellicht niet naar een juiste kolom in "
            "de CSV file",
            "Er is geen mutatie gevonden met de ingestelde Valuta, controleer het kolom nummer en "
            "de inhoud ervan",
            "Bankkosten maand ",
            "Bankkosten dag ",
            " maand ",
            "/help/nl/",
        },
        // Deutsch
        {
            "Keine Eingabedatei ausgewählt oder Eingabedatei bereits geöffnet (mit anderen "
            "Programm), schließen Sie bitte zuerst",
            "Diese Spaltennummer stimmt möglicherweise nicht mit den in der CSV-Datei",
            "Keine Datensätze mit der gewählten Währung gefunden, überprüfen Sie die Spaltennummer "
            "und seinen Inhalt",
            "Paypal Gebühr Monat ",
            "Paypal Gebühr Tag ",
            " Monat ",
            "/help/de/",
        },
        // Français
        {
            "Aucun fichier d entrée sélectionné ou un fichier d entrée est déjà ouvert (dans un "
            "autre programme), s il vous plaît d abord fermer",
            "Ce numéro de la colonne peut ne pas correspondre avec celles du fichier CSV",
            "Pas de documents trouvés à la devise sélectionnée, vérifier le numéro de colonne et "
            "de son contenu",
            "Frais Paypal mois ",
            "Jour de frais Paypal ",
            " mois ",
            "/help/fr/",
        },
        // Polski
        {
            "Nie wybrano pliku wejściowego lub plik wejściowy jest już otwarty (w innym "
            "programie), najpierw należy zamknąć",
            "Liczba ta kolumna może nie odpowiadać z tymi w pliku CSV",
            "Nie znaleziono w wybranej walucie rekordy, sprawdzić numer kolumny i jego zawartość",
            "Paypal opłata miesięczna ",
            "Opłata za dzień paypal ",
            " miesiąc ",
            "/help/pl/",
        },
        // Italiano
        {
            "Nessun file di input selezionata o file di input è già aperto (in altro programma), "
            "chiudere prima",
            "Questo numero di colonna potrebbe non corrispondere con quelli presenti nel file CSV",
            "Nessun record trovati con la valuta selezionata, controllare il numero di colonna e "
            "il suo contenuto",
            "Pagamento Paypal mese ",
            "Giorno Supplemento Paypal ",
            " mese ",
            "/help/it/",
        },
        // Español
        {
            "Ningún archivo de entrada seleccionada o archivo de entrada ya está abierto (en otro "
            "programa), cierre por favor primero",
            "Este número de la columna puede no coincidir con los que está en el archivo CSV",
            "No se han encontrado con la moneda seleccionada registros, compruebe el número de la "
            "columna y su contenido",
            "Comisión Mensual Paypal ",
            "Comisión Diarios Paypal ",
            " mensual ",
            "/help/es/",
        },
    } };

    const LanguageTexts* texts_of(std::int32_t language_index)
    {
        if (language_index < 1 || language_index > language_count)
            return nullptr;
        return &language_texts[static_cast<std::size_t>(language_index - 1)];
    }

} // namespace

MessageTexts message_texts(std::int32_t language_index, std::string_view site_url)
{
    const LanguageTexts* texts = texts_of(language_index);
    if (!texts)
        return {};
    MessageTexts result;
    result.msg_no_input_file = texts->no_input_file;
    result.msg_column_mismatch = texts->column_mismatch;
    result.msg_no_records = texts->no_records;
    result.msg_fee_month = texts->fee_month;
    result.msg_fee_day = texts->fee_day;
    result.msg_month = texts->month;
    result.help_url = std::string(site_url) + std::string(texts->help_path);
    return result;
}

std::string_view help_path(std::int32_t language_index)
{
    const LanguageTexts* texts = texts_of(language_index);
    return texts ? texts->help_path : std::string_view {};
}

} // namespace kavrel
