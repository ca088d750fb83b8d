#include "convert/outcome_messages.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace kavrel {

namespace {

    // Plural forms: English and the Romance and Germanic languages use one and many; Polish also
    // has a form for 2-4 (except 12-14) and their tens (22-24, 32-34 ...).
    struct Plural {
        std::string_view one;
        std::string_view few;
        std::string_view many;
    };

    struct OutcomeTexts {
        // By ExportFamily, unknown first.
        std::array<std::string_view, 7> families;
        Plural columns;
        // By ExportLanguage, english first (unknown is not named).
        std::array<std::string_view, 9> header_languages;
        std::string_view dates;
        std::string_view newest_first;
        std::string_view oldest_first;
        std::string_view by_values; // some columns were found by their values, not their titles
        std::string_view not_recognised;
        // By NotRecognised, empty first (none has no reason).
        std::array<std::string_view, 5> reasons;
        std::string_view columns_as_set;
        // {count} and {lines} are filled in.
        Plural balance;
        std::string_view currencies;
        // {line}, {text}, {column} and {form} are filled in; {column} by in_column or nothing.
        std::string_view problem_date;
        std::string_view problem_date_any_form;
        std::string_view problem_amount;
        std::string_view problem_mixed;
        std::string_view in_column; // {title}
    };

    // In language order: 1 English, 2 Nederlands, 3 Deutsch, 4 Français, 5 Polski, 6 Italiano,
    // 7 Español.
    constexpr std::array<OutcomeTexts, language_count> outcome_texts { {
        // English
        {
            { "PayPal export", "PayPal activity export", "PayPal activity export (customised)",
                "PayPal statement report", "PayPal history download", "PayPal simple download",
                "PayPal personal activity download" },
            { "column", "columns", "columns" },
            { "English", "Dutch", "German", "French", "Italian", "Polish", "Spanish", "Japanese",
                "Portuguese" },
            "dates",
            "newest first",
            "oldest first",
            "columns found by their values",
            "Not recognised as a PayPal activity or statement export: ",
            { "the file has no header line", "it is a transaction detail or settlement report",
                "no column holds the date", "no column holds the amount",
                "the column titles are not PayPal's" },
            "The column numbers as set are used.",
            { "{count} booked row does not follow from the balance before it (CSV line {lines}). "
              "The MT940 file was written; compare this row with PayPal.",
                "{count} booked rows do not follow from the balance before them (CSV lines "
                "{lines}). The MT940 file was written; compare these rows with PayPal.",
                "{count} booked rows do not follow from the balance before them (CSV lines "
                "{lines}). The MT940 file was written; compare these rows with PayPal." },
            "Rows per currency in the file: ",
            "Line {line}: the date \"{text}\"{column} does not read as {form}",
            "Line {line}: the date \"{text}\"{column} does not read as a date",
            "Line {line}: the value \"{text}\"{column} is not an amount",
            "Line {line}: the amount \"{text}\"{column} uses another decimal mark than the amounts "
            "before it",
            " in column \"{title}\"",
        },
        // Nederlands
        {
            { "PayPal-export", "PayPal-activiteitenexport", "PayPal-activiteitenexport (aangepast)",
                "PayPal-afschriftenrapport", "PayPal-geschiedenisdownload",
                "Eenvoudige PayPal-download", "PayPal-download van persoonlijke activiteit" },
            { "kolom", "kolommen", "kolommen" },
            { "Engels", "Nederlands", "Duits", "Frans", "Italiaans", "Pools", "Spaans", "Japans",
                "Portugees" },
            "datums",
            "nieuwste eerst",
            "oudste eerst",
            "kolommen herkend aan hun waarden",
            "Niet herkend als PayPal-activiteitenexport of -afschrift: ",
            { "het bestand heeft geen kopregel",
                "het is een transactiedetail- of afrekeningsrapport", "geen kolom bevat de datum",
                "geen kolom bevat het bedrag", "de kolomtitels zijn niet die van PayPal" },
            "De ingestelde kolomnummers worden gebruikt.",
            { "{count} geboekte regel sluit niet aan op het saldo ervoor (CSV-regel {lines}). "
              "Het MT940-bestand is geschreven; vergelijk deze regel met PayPal.",
                "{count} geboekte regels sluiten niet aan op het saldo ervoor (CSV-regels "
                "{lines}). Het MT940-bestand is geschreven; vergelijk deze regels met PayPal.",
                "{count} geboekte regels sluiten niet aan op het saldo ervoor (CSV-regels "
                "{lines}). Het MT940-bestand is geschreven; vergelijk deze regels met PayPal." },
            "Regels per valuta in het bestand: ",
            "Regel {line}: de datum \"{text}\"{column} is geen datum in de vorm {form}",
            "Regel {line}: de datum \"{text}\"{column} is geen geldige datum",
            "Regel {line}: de waarde \"{text}\"{column} is geen bedrag",
            "Regel {line}: het bedrag \"{text}\"{column} gebruikt een ander decimaalteken dan de "
            "bedragen ervoor",
            " in kolom \"{title}\"",
        },
        // Deutsch
        {
            { "PayPal-Export", "PayPal-Aktivitätenexport", "PayPal-Aktivitätenexport (angepasst)",
                "PayPal-Kontoauszugsbericht", "PayPal-Verlaufsdownload",
                "Einfacher PayPal-Download", "PayPal-Download persönlicher Aktivitäten" },
            { "Spalte", "Spalten", "Spalten" },
            { "Englisch", "Niederländisch", "Deutsch", "Französisch", "Italienisch", "Polnisch",
                "Spanisch", "Japanisch", "Portugiesisch" },
            "Datumsformat",
            "neueste zuerst",
            "älteste zuerst",
            "Spalten an ihren Werten erkannt",
            "Nicht als PayPal-Aktivitätenexport oder -Kontoauszug erkannt: ",
            { "die Datei hat keine Kopfzeile",
                "es ist ein Transaktionsdetail- oder Abrechnungsbericht",
                "keine Spalte enthält das Datum", "keine Spalte enthält den Betrag",
                "die Spaltentitel stammen nicht von PayPal" },
            "Die eingestellten Spaltennummern werden verwendet.",
            { "{count} gebuchte Zeile schließt nicht an den vorherigen Saldo an (CSV-Zeile "
              "{lines}). Die MT940-Datei wurde geschrieben; vergleichen Sie diese Zeile mit "
              "PayPal.",
                "{count} gebuchte Zeilen schließen nicht an den jeweils vorherigen Saldo an "
                "(CSV-Zeilen {lines}). Die MT940-Datei wurde geschrieben; vergleichen Sie diese "
                "Zeilen mit PayPal.",
                "{count} gebuchte Zeilen schließen nicht an den jeweils vorherigen Saldo an "
                "(CSV-Zeilen {lines}). Die MT940-Datei wurde geschrieben; vergleichen Sie diese "
                "Zeilen mit PayPal." },
            "Zeilen je Währung in der Datei: ",
            "Zeile {line}: Das Datum „{text}“{column} entspricht nicht der Form {form}",
            "Zeile {line}: Das Datum „{text}“{column} ist kein gültiges Datum",
            "Zeile {line}: Der Wert „{text}“{column} ist kein Betrag",
            "Zeile {line}: Der Betrag „{text}“{column} verwendet ein anderes Dezimalzeichen als "
            "die Beträge davor",
            " in Spalte „{title}“",
        },
        // Français
        {
            { "Export PayPal", "Export d’activité PayPal",
                "Export d’activité PayPal (personnalisé)", "Rapport de relevé PayPal",
                "Téléchargement de l’historique PayPal", "Téléchargement simple PayPal",
                "Téléchargement d’activité personnelle PayPal" },
            { "colonne", "colonnes", "colonnes" },
            { "anglais", "néerlandais", "allemand", "français", "italien", "polonais", "espagnol",
                "japonais", "portugais" },
            "dates",
            "plus récentes d’abord",
            "plus anciennes d’abord",
            "colonnes reconnues à leurs valeurs",
            "Non reconnu comme export d’activité ou relevé PayPal : ",
            { "le fichier n’a pas de ligne d’en-tête",
                "c’est un rapport de détail des transactions ou de règlement",
                "aucune colonne ne contient la date", "aucune colonne ne contient le montant",
                "les titres de colonne ne sont pas ceux de PayPal" },
            "Les numéros de colonne définis sont utilisés.",
            { "{count} ligne comptabilisée ne découle pas du solde qui la précède (ligne CSV "
              "{lines}). Le fichier MT940 a été écrit ; comparez cette ligne avec PayPal.",
                "{count} lignes comptabilisées ne découlent pas du solde qui les précède (lignes "
                "CSV {lines}). Le fichier MT940 a été écrit ; comparez ces lignes avec PayPal.",
                "{count} lignes comptabilisées ne découlent pas du solde qui les précède (lignes "
                "CSV {lines}). Le fichier MT940 a été écrit ; comparez ces lignes avec PayPal." },
            "Lignes par devise dans le fichier : ",
            "Ligne {line} : la date « {text} »{column} n’est pas au format {form}",
            "Ligne {line} : la date « {text} »{column} n’est pas une date valide",
            "Ligne {line} : la valeur « {text} »{column} n’est pas un montant",
            "Ligne {line} : le montant « {text} »{column} utilise un autre séparateur décimal que "
            "les montants précédents",
            " dans la colonne « {title} »",
        },
        // Polski
        {
            { "Eksport PayPal", "Eksport aktywności PayPal",
                "Eksport aktywności PayPal (dostosowany)", "Raport wyciągu PayPal",
                "Plik historii PayPal", "Prosty plik PayPal", "Plik aktywności osobistej PayPal" },
            { "kolumna", "kolumny", "kolumn" },
            { "język angielski", "język niderlandzki", "język niemiecki", "język francuski",
                "język włoski", "język polski", "język hiszpański", "język japoński",
                "język portugalski" },
            "daty",
            "od najnowszych",
            "od najstarszych",
            "kolumny rozpoznane po wartościach",
            "Nie rozpoznano eksportu aktywności ani wyciągu PayPal: ",
            { "plik nie ma wiersza nagłówka", "to raport szczegółów transakcji lub rozliczeń",
                "żadna kolumna nie zawiera daty", "żadna kolumna nie zawiera kwoty",
                "tytuły kolumn nie pochodzą z PayPal" },
            "Używane są ustawione numery kolumn.",
            { "{count} zaksięgowany wiersz nie wynika z poprzedniego salda (wiersz CSV {lines}). "
              "Plik MT940 został zapisany; porównaj ten wiersz z danymi w PayPal.",
                "{count} zaksięgowane wiersze nie wynikają z poprzedniego salda (wiersze CSV "
                "{lines}). Plik MT940 został zapisany; porównaj te wiersze z danymi w PayPal.",
                "{count} zaksięgowanych wierszy nie wynika z poprzedniego salda (wiersze CSV "
                "{lines}). Plik MT940 został zapisany; porównaj te wiersze z danymi w PayPal." },
            "Wiersze według waluty w pliku: ",
            "Wiersz {line}: data „{text}”{column} nie ma postaci {form}",
            "Wiersz {line}: data „{text}”{column} nie jest prawidłową datą",
            "Wiersz {line}: wartość „{text}”{column} nie jest kwotą",
            "Wiersz {line}: kwota „{text}”{column} ma inny znak dziesiętny niż wcześniejsze kwoty",
            " w kolumnie „{title}”",
        },
        // Italiano
        {
            { "Esportazione PayPal", "Esportazione attività PayPal",
                "Esportazione attività PayPal (personalizzata)", "Rapporto estratto conto PayPal",
                "Download cronologia PayPal", "Download semplice PayPal",
                "Download attività personale PayPal" },
            { "colonna", "colonne", "colonne" },
            { "inglese", "olandese", "tedesco", "francese", "italiano", "polacco", "spagnolo",
                "giapponese", "portoghese" },
            "date",
            "prima le più recenti",
            "prima le meno recenti",
            "colonne riconosciute dai valori",
            "Non riconosciuto come esportazione attività o estratto conto PayPal: ",
            { "il file non ha una riga di intestazione",
                "è un rapporto dettagli transazioni o di liquidazione",
                "nessuna colonna contiene la data", "nessuna colonna contiene l’importo",
                "i titoli delle colonne non sono quelli di PayPal" },
            "Vengono usati i numeri di colonna impostati.",
            { "{count} riga contabilizzata non è coerente con il saldo precedente (riga CSV "
              "{lines}). Il file MT940 è stato scritto; confronta questa riga con PayPal.",
                "{count} righe contabilizzate non sono coerenti con il saldo precedente (righe "
                "CSV {lines}). Il file MT940 è stato scritto; confronta queste righe con PayPal.",
                "{count} righe contabilizzate non sono coerenti con il saldo precedente (righe "
                "CSV {lines}). Il file MT940 è stato scritto; confronta queste righe con PayPal." },
            "Righe per valuta nel file: ",
            "Riga {line}: la data \"{text}\"{column} non è nel formato {form}",
            "Riga {line}: la data \"{text}\"{column} non è una data valida",
            "Riga {line}: il valore \"{text}\"{column} non è un importo",
            "Riga {line}: l’importo \"{text}\"{column} usa un separatore decimale diverso da "
            "quello degli importi precedenti",
            " nella colonna \"{title}\"",
        },
        // Español
        {
            { "Exportación de PayPal", "Exportación de actividad de PayPal",
                "Exportación de actividad de PayPal (personalizada)",
                "Informe de extracto de PayPal", "Descarga del historial de PayPal",
                "Descarga sencilla de PayPal", "Descarga de actividad personal de PayPal" },
            { "columna", "columnas", "columnas" },
            { "inglés", "neerlandés", "alemán", "francés", "italiano", "polaco", "español",
                "japonés", "portugués" },
            "fechas",
            "más recientes primero",
            "más antiguas primero",
            "columnas reconocidas por sus valores",
            "No reconocido como exportación de actividad o extracto de PayPal: ",
            { "el archivo no tiene fila de encabezado",
                "es un informe de detalles de transacciones o de liquidación",
                "ninguna columna contiene la fecha", "ninguna columna contiene el importe",
                "los títulos de las columnas no son de PayPal" },
            "Se usan los números de columna configurados.",
            { "{count} fila contabilizada no cuadra con el saldo anterior (línea CSV {lines}). "
              "El archivo MT940 se ha escrito; compare esta fila con PayPal.",
                "{count} filas contabilizadas no cuadran con el saldo anterior (líneas CSV "
                "{lines}). El archivo MT940 se ha escrito; compare estas filas con PayPal.",
                "{count} filas contabilizadas no cuadran con el saldo anterior (líneas CSV "
                "{lines}). El archivo MT940 se ha escrito; compare estas filas con PayPal." },
            "Filas por moneda en el archivo: ",
            "Línea {line}: la fecha \"{text}\"{column} no tiene el formato {form}",
            "Línea {line}: la fecha \"{text}\"{column} no es una fecha válida",
            "Línea {line}: el valor \"{text}\"{column} no es un importe",
            "Línea {line}: el importe \"{text}\"{column} usa un separador decimal distinto del de "
            "los importes anteriores",
            " en la columna \"{title}\"",
        },
    } };

    constexpr std::int32_t polish = 5;

    // What stops a file before any value is read, and an unreadable configuration file.
    struct LimitTexts {
        std::string_view record_too_long; // {line}
        std::string_view too_many_fields; // {line}
        std::string_view config_unreadable; // {reason}
        std::string_view cut_off; // {line}
    };

    constexpr std::array<LimitTexts, language_count> limit_texts { {
        { "Line {line}: a record longer than 1 MiB; this is not a PayPal export, nothing was "
          "converted",
            "Line {line}: the header has more than 1000 columns; this is not a PayPal export, "
            "nothing was converted",
            "Kavrel.cfg cannot be read ({reason}); the default settings are used",
            "Line {line}: the file ends in the middle of this row, as an interrupted download "
            "leaves it; download the export again, nothing was converted" },
        { "Regel {line}: een record langer dan 1 MiB; dit is geen PayPal-export, er is niets "
          "omgezet",
            "Regel {line}: de kopregel heeft meer dan 1000 kolommen; dit is geen PayPal-export, er "
            "is niets omgezet",
            "Kavrel.cfg kan niet worden gelezen ({reason}); de standaardinstellingen worden "
            "gebruikt",
            "Regel {line}: het bestand houdt midden in deze regel op, zoals bij een afgebroken "
            "download; download de export opnieuw, er is niets omgezet" },
        { "Zeile {line}: ein Datensatz länger als 1 MiB; dies ist kein PayPal-Export, es wurde "
          "nichts umgewandelt",
            "Zeile {line}: die Kopfzeile hat mehr als 1000 Spalten; dies ist kein PayPal-Export, "
            "es "
            "wurde nichts umgewandelt",
            "Kavrel.cfg kann nicht gelesen werden ({reason}); die Standardeinstellungen werden "
            "verwendet",
            "Zeile {line}: die Datei endet mitten in dieser Zeile, wie nach einem abgebrochenen "
            "Download; laden Sie den Export erneut herunter, es wurde nichts umgewandelt" },
        { "Ligne {line} : un enregistrement de plus de 1 Mio ; ce n'est pas un export PayPal, "
          "rien n'a été converti",
            "Ligne {line} : l'en-tête compte plus de 1000 colonnes ; ce n'est pas un export "
            "PayPal, "
            "rien n'a été converti",
            "Kavrel.cfg ne peut pas être lu ({reason}) ; les paramètres par défaut sont utilisés",
            "Ligne {line} : le fichier s'arrête au milieu de cette ligne, comme après un "
            "téléchargement interrompu ; téléchargez à nouveau l'export, rien n'a été converti" },
        { "Wiersz {line}: rekord dłuższy niż 1 MiB; to nie jest eksport PayPal, nic nie zostało "
          "przekonwertowane",
            "Wiersz {line}: nagłówek ma ponad 1000 kolumn; to nie jest eksport PayPal, nic nie "
            "zostało przekonwertowane",
            "Nie można odczytać pliku Kavrel.cfg ({reason}); używane są ustawienia domyślne",
            "Wiersz {line}: plik kończy się w połowie tego wiersza, jak po przerwanym pobieraniu; "
            "pobierz eksport ponownie, nic nie zostało przekonwertowane" },
        { "Riga {line}: un record più lungo di 1 MiB; questo non è un export PayPal, non è stato "
          "convertito nulla",
            "Riga {line}: l'intestazione ha più di 1000 colonne; questo non è un export PayPal, "
            "non "
            "è stato convertito nulla",
            "Impossibile leggere Kavrel.cfg ({reason}); vengono usate le impostazioni "
            "predefinite",
            "Riga {line}: il file termina a metà di questa riga, come dopo un download "
            "interrotto; scarica di nuovo l'export, non è stato convertito nulla" },
        { "Línea {line}: un registro de más de 1 MiB; esto no es una exportación de PayPal, no se "
          "ha convertido nada",
            "Línea {line}: el encabezado tiene más de 1000 columnas; esto no es una exportación de "
            "PayPal, no se ha convertido nada",
            "No se puede leer Kavrel.cfg ({reason}); se usan los ajustes predeterminados",
            "Línea {line}: el archivo termina a mitad de esta fila, como tras una descarga "
            "interrumpida; descargue de nuevo la exportación, no se ha convertido nada" },
    } };

    // The window's result line after Convert, and a Kavrel.cfg that could not be saved.
    struct ResultTexts {
        Plural records; // {n}
        Plural statements; // {n}
        std::string_view converted; // {records}, {statements}, {path}
        std::string_view balances_follow;
        Plural findings; // {count}
        std::string_view not_converted; // {reason}
        std::string_view config_not_saved; // {reason}
    };

    constexpr std::array<ResultTexts, language_count> result_texts { {
        { { "{n} record taken", "{n} records taken", "{n} records taken" },
            { "{n} statement written", "{n} statements written", "{n} statements written" },
            "Converted: {records}, {statements} to {path}.", "The balances follow from row to row.",
            { "{count} row does not follow from the balance before it.",
                "{count} rows do not follow from the balance before them.",
                "{count} rows do not follow from the balance before them." },
            "Not converted: {reason}",
            "Kavrel.cfg cannot be saved ({reason}); the settings of this session are not kept" },
        { { "{n} record verwerkt", "{n} records verwerkt", "{n} records verwerkt" },
            { "{n} afschrift geschreven", "{n} afschriften geschreven",
                "{n} afschriften geschreven" },
            "Omgezet: {records}, {statements} naar {path}.",
            "De saldi sluiten van regel tot regel op elkaar aan.",
            { "{count} regel sluit niet aan op het saldo ervoor.",
                "{count} regels sluiten niet aan op het saldo ervoor.",
                "{count} regels sluiten niet aan op het saldo ervoor." },
            "Niet omgezet: {reason}",
            "Kavrel.cfg kan niet worden opgeslagen ({reason}); de instellingen van deze sessie "
            "worden niet bewaard" },
        { { "{n} Datensatz", "{n} Datensätze", "{n} Datensätze" },
            { "{n} Kontoauszug", "{n} Kontoauszüge", "{n} Kontoauszüge" },
            "Umgewandelt: {records} übernommen, {statements} in {path} geschrieben.",
            "Die Salden schließen Zeile für Zeile aneinander an.",
            { "{count} Zeile schließt nicht an den vorherigen Saldo an.",
                "{count} Zeilen schließen nicht an den jeweils vorherigen Saldo an.",
                "{count} Zeilen schließen nicht an den jeweils vorherigen Saldo an." },
            "Nicht umgewandelt: {reason}",
            "Kavrel.cfg kann nicht gespeichert werden ({reason}); die Einstellungen dieser "
            "Sitzung gehen verloren" },
        { { "{n} enregistrement repris", "{n} enregistrements repris",
              "{n} enregistrements repris" },
            { "{n} relevé écrit", "{n} relevés écrits", "{n} relevés écrits" },
            "Converti : {records}, {statements} dans {path}.",
            "Les soldes se suivent d’une ligne à l’autre.",
            { "{count} ligne ne découle pas du solde qui la précède.",
                "{count} lignes ne découlent pas du solde qui les précède.",
                "{count} lignes ne découlent pas du solde qui les précède." },
            "Non converti : {reason}",
            "Kavrel.cfg ne peut pas être enregistré ({reason}) ; les paramètres de cette session "
            "ne sont pas conservés" },
        { { "{n} rekord przetworzony", "{n} rekordy przetworzone", "{n} rekordów przetworzonych" },
            { "{n} wyciąg zapisany", "{n} wyciągi zapisane", "{n} wyciągów zapisanych" },
            "Przekonwertowano: {records}, {statements} w pliku {path}.",
            "Salda zgadzają się wiersz po wierszu.",
            { "{count} wiersz nie wynika z poprzedniego salda.",
                "{count} wiersze nie wynikają z poprzedniego salda.",
                "{count} wierszy nie wynika z poprzedniego salda." },
            "Nie przekonwertowano: {reason}",
            "Nie można zapisać pliku Kavrel.cfg ({reason}); ustawienia tej sesji nie zostaną "
            "zachowane" },
        { { "{n} record elaborato", "{n} record elaborati", "{n} record elaborati" },
            { "{n} estratto conto scritto", "{n} estratti conto scritti",
                "{n} estratti conto scritti" },
            "Convertito: {records}, {statements} in {path}.",
            "I saldi sono coerenti riga per riga.",
            { "{count} riga non è coerente con il saldo precedente.",
                "{count} righe non sono coerenti con il saldo precedente.",
                "{count} righe non sono coerenti con il saldo precedente." },
            "Non convertito: {reason}",
            "Impossibile salvare Kavrel.cfg ({reason}); le impostazioni di questa sessione non "
            "vengono conservate" },
        { { "{n} registro procesado", "{n} registros procesados", "{n} registros procesados" },
            { "{n} extracto escrito", "{n} extractos escritos", "{n} extractos escritos" },
            "Convertido: {records}, {statements} en {path}.", "Los saldos cuadran fila a fila.",
            { "{count} fila no cuadra con el saldo anterior.",
                "{count} filas no cuadran con el saldo anterior.",
                "{count} filas no cuadran con el saldo anterior." },
            "No convertido: {reason}",
            "No se puede guardar Kavrel.cfg ({reason}); los ajustes de esta sesión no se "
            "conservan" },
    } };

    // Dates whose order the file does not tell, and balances that cannot be checked.
    struct UncertainTexts {
        std::string_view date_order; // {line}, {text}, {column}, {forms}
        std::string_view date_order_option;
        std::string_view either_form; // {first}, {second}
        std::string_view chosen_form; // {form}
        std::string_view no_balance_column;
        Plural empty_balances; // {count}, {lines}
    };

    constexpr std::array<UncertainTexts, language_count> uncertain_texts { {
        { "The order of day and month cannot be told from the file: the date \"{text}\"{column} "
          "on line {line} reads as {forms}. Choose how the file writes its dates.",
            "Run again with --date-order dmy (day first), mdy (month first) or ymd (year first).",
            "{first} or {second}", "{form} (chosen)",
            "No Balance column: opening balances start at 0.00 and are not checked.",
            { "{count} booked row has an empty Balance (CSV line {lines}): its balance follows "
              "from the rows before it, unchecked.",
                "{count} booked rows have an empty Balance (CSV lines {lines}): their balances "
                "follow from the rows before them, unchecked.",
                "{count} booked rows have an empty Balance (CSV lines {lines}): their balances "
                "follow from the rows before them, unchecked." } },
        { "De volgorde van dag en maand valt niet uit het bestand af te leiden: de datum "
          "\"{text}\"{column} op regel {line} kan {forms} zijn. Kies hoe het bestand zijn "
          "datums schrijft.",
            "Start opnieuw met --date-order dmy (dag eerst), mdy (maand eerst) of ymd (jaar "
            "eerst).",
            "{first} of {second}", "{form} (gekozen)",
            "Geen kolom Saldo: beginsaldi starten op 0,00 en worden niet gecontroleerd.",
            { "{count} geboekte regel heeft een leeg saldo (CSV-regel {lines}): het saldo volgt "
              "ongecontroleerd uit de regels ervoor.",
                "{count} geboekte regels hebben een leeg saldo (CSV-regels {lines}): hun saldi "
                "volgen ongecontroleerd uit de regels ervoor.",
                "{count} geboekte regels hebben een leeg saldo (CSV-regels {lines}): hun saldi "
                "volgen ongecontroleerd uit de regels ervoor." } },
        { "Die Reihenfolge von Tag und Monat lässt sich aus der Datei nicht ablesen: Das Datum "
          "„{text}“{column} in Zeile {line} kann {forms} sein. Wählen Sie, wie die Datei ihre "
          "Daten schreibt.",
            "Starten Sie erneut mit --date-order dmy (Tag zuerst), mdy (Monat zuerst) oder ymd "
            "(Jahr zuerst).",
            "{first} oder {second}", "{form} (gewählt)",
            "Keine Spalte Guthaben: Anfangssalden beginnen bei 0,00 und werden nicht geprüft.",
            { "{count} gebuchte Zeile hat ein leeres Guthaben (CSV-Zeile {lines}): Ihr Saldo "
              "folgt ungeprüft aus den Zeilen davor.",
                "{count} gebuchte Zeilen haben ein leeres Guthaben (CSV-Zeilen {lines}): Ihre "
                "Salden folgen ungeprüft aus den Zeilen davor.",
                "{count} gebuchte Zeilen haben ein leeres Guthaben (CSV-Zeilen {lines}): Ihre "
                "Salden folgen ungeprüft aus den Zeilen davor." } },
        { "L’ordre du jour et du mois ne se déduit pas du fichier : la date « {text} »{column} à "
          "la ligne {line} se lit {forms}. Choisissez comment le fichier écrit ses dates.",
            "Relancez avec --date-order dmy (jour d’abord), mdy (mois d’abord) ou ymd (année "
            "d’abord).",
            "{first} ou {second}", "{form} (choisi)",
            "Pas de colonne Solde : les soldes d’ouverture partent de 0,00 et ne sont pas "
            "vérifiés.",
            { "{count} ligne comptabilisée a un solde vide (ligne CSV {lines}) : son solde "
              "découle des lignes précédentes, sans vérification.",
                "{count} lignes comptabilisées ont un solde vide (lignes CSV {lines}) : leurs "
                "soldes découlent des lignes précédentes, sans vérification.",
                "{count} lignes comptabilisées ont un solde vide (lignes CSV {lines}) : leurs "
                "soldes découlent des lignes précédentes, sans vérification." } },
        { "Z pliku nie da się ustalić kolejności dnia i miesiąca: data „{text}”{column} w "
          "wierszu {line} może oznaczać {forms}. Wybierz, jak plik zapisuje daty.",
            "Uruchom ponownie z --date-order dmy (najpierw dzień), mdy (najpierw miesiąc) lub "
            "ymd (najpierw rok).",
            "{first} lub {second}", "{form} (wybrane)",
            "Brak kolumny Saldo: salda otwarcia zaczynają się od 0,00 i nie są sprawdzane.",
            { "{count} zaksięgowany wiersz ma puste saldo (wiersz CSV {lines}): jego saldo "
              "wynika z poprzednich wierszy, bez sprawdzenia.",
                "{count} zaksięgowane wiersze mają puste saldo (wiersze CSV {lines}): ich salda "
                "wynikają z poprzednich wierszy, bez sprawdzenia.",
                "{count} zaksięgowanych wierszy ma puste saldo (wiersze CSV {lines}): ich salda "
                "wynikają z poprzednich wierszy, bez sprawdzenia." } },
        { "L’ordine di giorno e mese non si ricava dal file: la data \"{text}\"{column} alla riga "
          "{line} si legge {forms}. Scegli come il file scrive le date.",
            "Riesegui con --date-order dmy (prima il giorno), mdy (prima il mese) o ymd (prima "
            "l’anno).",
            "{first} o {second}", "{form} (scelto)",
            "Nessuna colonna Saldo: i saldi iniziali partono da 0,00 e non vengono controllati.",
            { "{count} riga contabilizzata ha il saldo vuoto (riga CSV {lines}): il suo saldo "
              "deriva dalle righe precedenti, senza controllo.",
                "{count} righe contabilizzate hanno il saldo vuoto (righe CSV {lines}): i loro "
                "saldi derivano dalle righe precedenti, senza controllo.",
                "{count} righe contabilizzate hanno il saldo vuoto (righe CSV {lines}): i loro "
                "saldi derivano dalle righe precedenti, senza controllo." } },
        { "El orden de día y mes no se deduce del archivo: la fecha \"{text}\"{column} de la "
          "línea {line} se lee {forms}. Elija cómo escribe el archivo sus fechas.",
            "Vuelva a ejecutar con --date-order dmy (primero el día), mdy (primero el mes) o ymd "
            "(primero el año).",
            "{first} o {second}", "{form} (elegido)",
            "Sin columna Saldo: los saldos iniciales empiezan en 0,00 y no se comprueban.",
            { "{count} fila contabilizada tiene el saldo vacío (línea CSV {lines}): su saldo "
              "resulta de las filas anteriores, sin comprobar.",
                "{count} filas contabilizadas tienen el saldo vacío (líneas CSV {lines}): sus "
                "saldos resultan de las filas anteriores, sin comprobar.",
                "{count} filas contabilizadas tienen el saldo vacío (líneas CSV {lines}): sus "
                "saldos resultan de las filas anteriores, sin comprobar." } },
    } };

    const UncertainTexts& uncertain_texts_of(std::int32_t language_index)
    {
        return in_language(uncertain_texts, language_index);
    }

    const ResultTexts& result_texts_of(std::int32_t language_index)
    {
        return in_language(result_texts, language_index);
    }

    const LimitTexts& limit_texts_of(std::int32_t language_index)
    {
        return in_language(limit_texts, language_index);
    }

    const OutcomeTexts& texts_of(std::int32_t language_index)
    {
        return in_language(outcome_texts, language_index);
    }

    std::string_view plural(const Plural& forms, std::uint64_t count, std::int32_t language_index)
    {
        if (count == 1)
            return forms.one;
        if (language_index == polish) {
            const std::uint64_t units = count % 10;
            const std::uint64_t tens = count % 100;
            if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
                return forms.few;
        }
        return forms.many;
    }

    // A field as a one-line message quotes it: line breaks as blanks, and a long field cut
    // (between UTF-8 characters) so the message stays readable.
    std::string quoted_field(std::string_view text)
    {
        constexpr std::size_t longest = 60;
        std::string shown;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (shown.size() >= longest && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                shown += "…";
                break;
            }
            const char c = text[at];
            shown += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        }
        return shown;
    }

    // The two forms the file's dates read in, e.g. "D/M/YYYY or M/D/YYYY".
    std::string either_form(const DateForm& form, std::int32_t language_index)
    {
        DateForm day_first = form;
        day_first.order = DateOrder::day_month_year;
        DateForm month_first = form;
        month_first.order = DateOrder::month_day_year;
        return fill_placeholders(uncertain_texts_of(language_index).either_form,
            { { "{first}", describe_date_form(day_first) },
                { "{second}", describe_date_form(month_first) } });
    }

    // The date form as the recognition line shows it: chosen, or undecided between two.
    std::string shown_date_form(const ExportReading& reading, std::int32_t language_index)
    {
        if (reading.date_evidence == DateEvidence::undecided)
            return either_form(reading.date_form, language_index);
        const std::string form = describe_date_form(reading.date_form);
        if (reading.date_evidence == DateEvidence::chosen && !form.empty())
            return fill_placeholders(
                uncertain_texts_of(language_index).chosen_form, { { "{form}", form } });
        return form;
    }

    std::string lines_listed(const std::vector<std::uint64_t>& first_lines, std::uint64_t count)
    {
        std::string lines;
        for (const std::uint64_t line : first_lines) {
            if (!lines.empty())
                lines += ", ";
            lines += std::to_string(line);
        }
        if (count > first_lines.size())
            lines += lines.empty() ? "…" : ", …";
        return lines;
    }

    std::string recognised_line(
        const ExportReading& reading, const OutcomeTexts& texts, std::int32_t language_index)
    {
        const ExportLayout& layout = reading.layout;
        std::string line(texts.families[static_cast<std::size_t>(layout.family)]);
        const auto add = [&line](std::string_view part) {
            line += ", ";
            line += part;
        };
        add(std::to_string(layout.column_count) + ' '
            + std::string(plural(texts.columns, layout.column_count, language_index)));
        if (layout.language != ExportLanguage::unknown)
            add(texts.header_languages[static_cast<std::size_t>(layout.language) - 1]);
        if (const std::string form = shown_date_form(reading, language_index); !form.empty())
            add(std::string(texts.dates) + ' ' + form);
        // An order assumed for rows all of one date tells the user nothing about the file.
        if (!reading.row_order_assumed) {
            if (reading.row_order == RowOrder::newest_first)
                add(texts.newest_first);
            else if (reading.row_order == RowOrder::oldest_first)
                add(texts.oldest_first);
        }
        if (std::any_of(
                layout.columns.begin(), layout.columns.end(), [](const ExportColumn& column) {
                    return column.found_by != ExportColumn::FoundBy::title;
                }))
            add(texts.by_values);
        return line;
    }

} // namespace

std::string recognition_line(const ExportReading& reading, std::int32_t language_index)
{
    const OutcomeTexts& texts = texts_of(language_index);
    const ExportLayout& layout = reading.layout;
    if (layout.recognised()) {
        std::string line = recognised_line(reading, texts, language_index);
        if (!reading.columns_recognised)
            line += ". " + std::string(texts.columns_as_set);
        return line;
    }
    const auto reason = static_cast<std::size_t>(layout.not_recognised) - 1;
    return std::string(texts.not_recognised) + std::string(texts.reasons[reason]) + ". "
        + std::string(texts.columns_as_set);
}

std::string balance_message(const BalanceFindings& findings, std::int32_t language_index)
{
    if (findings.count == 0)
        return {};
    const std::string lines = lines_listed(findings.first_lines, findings.count);
    const std::string count = std::to_string(findings.count);
    return fill_placeholders(
        plural(texts_of(language_index).balance, findings.count, language_index),
        { { "{count}", count }, { "{lines}", lines } });
}

std::string no_records_message(const MessageTexts& texts,
    const std::vector<CurrencyCount>& currencies, std::int32_t language_index)
{
    std::string list;
    for (const CurrencyCount& currency : currencies) {
        // A row without a currency names none.
        if (currency.code.empty())
            continue;
        if (!list.empty())
            list += ", ";
        list += currency.code + ' ' + std::to_string(currency.rows);
    }
    std::string message = texts.msg_no_records;
    if (list.empty())
        return message;
    // The stored texts end without a full stop.
    if (!message.empty())
        message += ". ";
    return message + std::string(texts_of(language_index).currencies) + list + '.';
}

std::string problem_message(
    const InputProblem& problem, const ExportReading& reading, std::int32_t language_index)
{
    const OutcomeTexts& texts = texts_of(language_index);
    const std::string form = describe_date_form(reading.date_form);
    std::string_view pattern;
    switch (problem.kind) {
    case InputProblem::Kind::date:
        pattern = form.empty() ? texts.problem_date_any_form : texts.problem_date;
        break;
    case InputProblem::Kind::amount:
        pattern = texts.problem_amount;
        break;
    case InputProblem::Kind::mixed_decimal_marks:
        pattern = texts.problem_mixed;
        break;
    case InputProblem::Kind::date_order:
        pattern = uncertain_texts_of(language_index).date_order;
        break;
    case InputProblem::Kind::record_too_long:
        return fill_placeholders(limit_texts_of(language_index).record_too_long,
            { { "{line}", std::to_string(problem.line) } });
    case InputProblem::Kind::too_many_fields:
        return fill_placeholders(limit_texts_of(language_index).too_many_fields,
            { { "{line}", std::to_string(problem.line) } });
    case InputProblem::Kind::cut_off:
        return fill_placeholders(
            limit_texts_of(language_index).cut_off, { { "{line}", std::to_string(problem.line) } });
    }
    const std::string column = problem.title.empty()
        ? std::string()
        : fill_placeholders(texts.in_column, { { "{title}", quoted_field(problem.title) } });
    const std::string line = std::to_string(problem.line);
    const std::string text = quoted_field(problem.text);
    return fill_placeholders(pattern,
        { { "{line}", line }, { "{text}", text }, { "{column}", column }, { "{form}", form },
            { "{forms}", either_form(reading.date_form, language_index) } });
}

std::string recognition_date_form(const ExportReading& reading, std::int32_t language_index)
{
    return shown_date_form(reading, language_index);
}

std::string date_order_option_line(std::int32_t language_index)
{
    return std::string(uncertain_texts_of(language_index).date_order_option);
}

std::string unchecked_balances_message(
    const UncheckedBalances& unchecked, std::int32_t language_index)
{
    const UncertainTexts& texts = uncertain_texts_of(language_index);
    if (unchecked.no_balance_column)
        return std::string(texts.no_balance_column);
    if (unchecked.empty == 0)
        return {};
    return fill_placeholders(plural(texts.empty_balances, unchecked.empty, language_index),
        { { "{count}", std::to_string(unchecked.empty) },
            { "{lines}", lines_listed(unchecked.first_empty_lines, unchecked.empty) } });
}

std::string config_error_message(const IoError& error, std::int32_t language_index)
{
    return fill_placeholders(
        limit_texts_of(language_index).config_unreadable, { { "{reason}", error.reason } });
}

std::string config_save_error_message(const IoError& error, std::int32_t language_index)
{
    return fill_placeholders(
        result_texts_of(language_index).config_not_saved, { { "{reason}", error.reason } });
}

std::string conversion_summary(const ConversionResult& result, const BalanceFindings& balance,
    std::string_view output_path, std::int32_t language_index, const UncheckedBalances& unchecked)
{
    const ResultTexts& texts = result_texts_of(language_index);
    const auto counted
        = [language_index](const Plural& forms, std::string_view name, std::uint64_t count) {
              return fill_placeholders(
                  plural(forms, count, language_index), { { name, std::to_string(count) } });
          };
    std::string line = fill_placeholders(texts.converted,
        { { "{records}", counted(texts.records, "{n}", result.records_taken) },
            { "{statements}", counted(texts.statements, "{n}", result.statements) },
            { "{path}", output_path } });
    line += ' ';
    if (unchecked.no_balance_column)
        return line + unchecked_balances_message(unchecked, language_index);
    line += balance.count == 0 ? std::string(texts.balances_follow)
                               : counted(texts.findings, "{count}", balance.count);
    if (unchecked.empty > 0)
        line += ' ' + unchecked_balances_message(unchecked, language_index);
    return line;
}

std::string not_converted_line(std::string_view reason, std::int32_t language_index)
{
    return fill_placeholders(
        result_texts_of(language_index).not_converted, { { "{reason}", reason } });
}

std::string misfit_message(Misfit misfit, const MessageTexts& texts)
{
    // In the order of Misfit.
    constexpr std::array<std::string_view, 5> prefixes { prefix_date, prefix_currency, prefix_gross,
        prefix_fee, prefix_balance };
    static_assert(static_cast<std::size_t>(Misfit::balance) == prefixes.size() - 1);
    return std::string(prefixes[static_cast<std::size_t>(misfit)]) + texts.msg_column_mismatch;
}

std::string misfits_line(const std::vector<Misfit>& misfits, const MessageTexts& texts)
{
    if (misfits.empty())
        return {};
    // Each misfit's message is its field's name and ": " before the shared text.
    std::string names;
    for (const Misfit misfit : misfits) {
        std::string name = misfit_message(misfit, MessageTexts {});
        while (!name.empty() && (name.back() == ' ' || name.back() == ':'))
            name.pop_back();
        if (!names.empty())
            names += ", ";
        names += name;
    }
    return names + ": " + texts.msg_column_mismatch;
}

} // namespace kavrel
