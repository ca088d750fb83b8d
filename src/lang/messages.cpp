#include "lang/messages.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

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

    // The shipped pages are in folders named by the languages' ISO codes, English's being "en".
    constexpr std::array<std::string_view, language_count> help_folders { "en", "nl", "de", "fr",
        "pl", "it", "es" };

    using SevenTexts = std::array<std::string_view, language_count>;

    // A reason the system gives as std::strerror's text, in the language order above; the
    // English is glibc's own wording.
    struct ErrnoReason {
        int error_number;
        SevenTexts texts;
    };

    // The failures a file can meet when it is opened, read, written or replaced. Values that not
    // every C library defines are left out where they are missing.
    constexpr ErrnoReason errno_reasons[] = {
        { ENOENT,
            { "No such file or directory", "Het bestand of de map bestaat niet",
                "Die Datei oder der Ordner existiert nicht", "Fichier ou dossier introuvable",
                "Nie ma takiego pliku ani folderu", "Il file o la cartella non esiste",
                "No existe el archivo o la carpeta" } },
        { EISDIR,
            { "Is a directory", "Dit is een map", "Dies ist ein Ordner", "C’est un dossier",
                "To jest folder", "È una cartella", "Es una carpeta" } },
        { ENOTDIR,
            { "Not a directory", "Een deel van het pad is geen map",
                "Ein Teil des Pfades ist kein Ordner", "Une partie du chemin n’est pas un dossier",
                "Część ścieżki nie jest folderem", "Una parte del percorso non è una cartella",
                "Una parte de la ruta no es una carpeta" } },
        { EACCES,
            { "Permission denied", "Geen toegang (onvoldoende rechten)",
                "Zugriff verweigert (keine Berechtigung)", "Accès refusé (droits insuffisants)",
                "Odmowa dostępu (brak uprawnień)", "Accesso negato (permessi insufficienti)",
                "Acceso denegado (permisos insuficientes)" } },
        { EPERM,
            { "Operation not permitted", "Deze handeling is niet toegestaan",
                "Dieser Vorgang ist nicht erlaubt", "Opération non autorisée",
                "Operacja niedozwolona", "Operazione non consentita", "Operación no permitida" } },
        { ENOSPC,
            { "No space left on device", "De schijf is vol", "Der Datenträger ist voll",
                "Le disque est plein", "Brak miejsca na dysku", "Il disco è pieno",
                "El disco está lleno" } },
#ifdef EDQUOT
        { EDQUOT,
            { "Disk quota exceeded", "Schijfquotum overschreden",
                "Speicherplatzkontingent überschritten", "Quota d’espace disque dépassé",
                "Przekroczono przydział miejsca na dysku", "Quota del disco superata",
                "Cuota de disco superada" } },
#endif
        { EFBIG,
            { "File too large", "Het bestand is te groot", "Die Datei ist zu groß",
                "Le fichier est trop volumineux", "Plik jest za duży", "Il file è troppo grande",
                "El archivo es demasiado grande" } },
        { EROFS,
            { "Read-only file system", "De schijf is alleen-lezen",
                "Der Datenträger ist schreibgeschützt", "Le disque est en lecture seule",
                "Dysk jest tylko do odczytu", "Il disco è di sola lettura",
                "El disco es de solo lectura" } },
        { EINVAL,
            { "Invalid argument", "Ongeldig argument", "Ungültiges Argument", "Argument non valide",
                "Nieprawidłowy argument", "Argomento non valido", "Argumento no válido" } },
        { EIO,
            { "Input/output error", "Lees- of schrijffout van de schijf",
                "Lese- oder Schreibfehler des Datenträgers",
                "Erreur de lecture ou d’écriture du disque", "Błąd odczytu lub zapisu dysku",
                "Errore di lettura o scrittura del disco",
                "Error de lectura o escritura del disco" } },
#ifdef ELOOP
        { ELOOP,
            { "Too many levels of symbolic links", "Te veel symbolische koppelingen na elkaar",
                "Zu viele symbolische Verknüpfungen hintereinander",
                "Trop de liens symboliques successifs",
                "Zbyt wiele kolejnych dowiązań symbolicznych",
                "Troppi collegamenti simbolici in sequenza",
                "Demasiados enlaces simbólicos encadenados" } },
#endif
        { ENAMETOOLONG,
            { "File name too long", "De bestandsnaam is te lang", "Der Dateiname ist zu lang",
                "Le nom du fichier est trop long", "Nazwa pliku jest za długa",
                "Il nome del file è troppo lungo", "El nombre del archivo es demasiado largo" } },
        { EEXIST,
            { "File exists", "Het bestand bestaat al", "Die Datei existiert bereits",
                "Le fichier existe déjà", "Plik już istnieje", "Il file esiste già",
                "El archivo ya existe" } },
        { EBUSY,
            { "Device or resource busy", "Het apparaat of bestand is bezet",
                "Das Gerät oder die Datei ist belegt", "Le périphérique ou le fichier est occupé",
                "Urządzenie lub plik jest zajęty", "Il dispositivo o il file è occupato",
                "El dispositivo o el archivo está ocupado" } },
#ifdef ETXTBSY
        { ETXTBSY,
            { "Text file busy", "Het bestand is in gebruik", "Die Datei wird gerade verwendet",
                "Le fichier est en cours d’utilisation", "Plik jest w użyciu", "Il file è in uso",
                "El archivo está en uso" } },
#endif
        { EMFILE,
            { "Too many open files", "Te veel geopende bestanden", "Zu viele geöffnete Dateien",
                "Trop de fichiers ouverts", "Zbyt wiele otwartych plików", "Troppi file aperti",
                "Demasiados archivos abiertos" } },
        { ENFILE,
            { "Too many open files in system", "Te veel geopende bestanden in het systeem",
                "Zu viele geöffnete Dateien im System", "Trop de fichiers ouverts dans le système",
                "Zbyt wiele otwartych plików w systemie", "Troppi file aperti nel sistema",
                "Demasiados archivos abiertos en el sistema" } },
        { ENOMEM,
            { "Cannot allocate memory", "Onvoldoende geheugen", "Nicht genügend Arbeitsspeicher",
                "Mémoire insuffisante", "Za mało pamięci", "Memoria insufficiente",
                "Memoria insuficiente" } },
        { EXDEV,
            { "Invalid cross-device link",
                "Koppeling tussen verschillende schijven is niet mogelijk",
                "Verknüpfung zwischen verschiedenen Datenträgern nicht möglich",
                "Lien impossible entre deux disques différents",
                "Dowiązanie między różnymi dyskami jest niemożliwe",
                "Collegamento tra dischi diversi non possibile",
                "No se puede enlazar entre discos distintos" } },
        { ENXIO,
            { "No such device or address", "Het apparaat of adres bestaat niet",
                "Das Gerät oder die Adresse existiert nicht", "Périphérique ou adresse introuvable",
                "Nie ma takiego urządzenia ani adresu", "Il dispositivo o l’indirizzo non esiste",
                "No existe el dispositivo o la dirección" } },
        { ENODEV,
            { "No such device", "Het apparaat bestaat niet", "Das Gerät existiert nicht",
                "Périphérique introuvable", "Nie ma takiego urządzenia",
                "Il dispositivo non esiste", "No existe el dispositivo" } },
        { EAGAIN,
            { "Resource temporarily unavailable", "Tijdelijk niet beschikbaar",
                "Vorübergehend nicht verfügbar", "Temporairement indisponible",
                "Chwilowo niedostępne", "Temporaneamente non disponibile",
                "No disponible temporalmente" } },
        { EINTR,
            { "Interrupted system call", "Onderbroken systeemaanroep", "Systemaufruf unterbrochen",
                "Appel système interrompu", "Przerwane wywołanie systemowe",
                "Chiamata di sistema interrotta", "Llamada al sistema interrumpida" } },
#ifdef EOVERFLOW
        { EOVERFLOW,
            { "Value too large for defined data type", "Het bestand is te groot voor dit systeem",
                "Die Datei ist zu groß für dieses System",
                "Le fichier est trop volumineux pour ce système",
                "Plik jest za duży dla tego systemu", "Il file è troppo grande per questo sistema",
                "El archivo es demasiado grande para este sistema" } },
#endif
#ifdef ESTALE
        { ESTALE,
            { "Stale file handle", "Het bestand op de netwerkschijf is niet meer bereikbaar",
                "Die Datei auf dem Netzlaufwerk ist nicht mehr erreichbar",
                "Le fichier sur le lecteur réseau n’est plus accessible",
                "Plik na dysku sieciowym nie jest już dostępny",
                "Il file sull’unità di rete non è più raggiungibile",
                "El archivo de la unidad de red ya no está accesible" } },
#endif
#ifdef ENOTSUP
        { ENOTSUP,
            { "Operation not supported", "Deze handeling wordt niet ondersteund",
                "Dieser Vorgang wird nicht unterstützt", "Opération non prise en charge",
                "Operacja nie jest obsługiwana", "Operazione non supportata",
                "Operación no admitida" } },
#endif
    };

    // What the io layer says of a path that names no regular file, which the system would open.
    constexpr SevenTexts not_regular_reasons[] = {
        { "Not a regular file (a FIFO)", "Geen gewoon bestand (een FIFO)",
            "Keine gewöhnliche Datei (eine FIFO)", "Pas un fichier ordinaire (une FIFO)",
            "To nie jest zwykły plik (FIFO)", "Non è un file normale (una FIFO)",
            "No es un archivo normal (una FIFO)" },
        { "Not a regular file (a character device)", "Geen gewoon bestand (een tekenapparaat)",
            "Keine gewöhnliche Datei (ein zeichenorientiertes Gerät)",
            "Pas un fichier ordinaire (un périphérique caractère)",
            "To nie jest zwykły plik (urządzenie znakowe)",
            "Non è un file normale (un dispositivo a caratteri)",
            "No es un archivo normal (un dispositivo de caracteres)" },
        { "Not a regular file (a block device)", "Geen gewoon bestand (een blokapparaat)",
            "Keine gewöhnliche Datei (ein blockorientiertes Gerät)",
            "Pas un fichier ordinaire (un périphérique bloc)",
            "To nie jest zwykły plik (urządzenie blokowe)",
            "Non è un file normale (un dispositivo a blocchi)",
            "No es un archivo normal (un dispositivo de bloques)" },
        { "Not a regular file (a socket)", "Geen gewoon bestand (een socket)",
            "Keine gewöhnliche Datei (ein Socket)", "Pas un fichier ordinaire (un socket)",
            "To nie jest zwykły plik (gniazdo)", "Non è un file normale (un socket)",
            "No es un archivo normal (un socket)" },
        { "Not a regular file", "Geen gewoon bestand", "Keine gewöhnliche Datei",
            "Pas un fichier ordinaire", "To nie jest zwykły plik", "Non è un file normale",
            "No es un archivo normal" },
    };

    constexpr SevenTexts editor_not_started { "The text editor could not be started for ",
        "De teksteditor kon niet worden gestart voor het bestand ",
        "Der Texteditor ließ sich nicht starten, um diese Datei zu öffnen: ",
        "Impossible de lancer l’éditeur de texte pour le fichier ",
        "Nie można uruchomić edytora tekstu dla pliku ",
        "Impossibile avviare l’editor di testo per il file ",
        "No se pudo iniciar el editor de texto para el archivo " };

    constexpr SevenTexts default_settings_asked {
        "Set every setting but the language back to its default? The columns recognised in the "
        "loaded file stay.",
        "Alle instellingen behalve de taal terugzetten naar hun standaardwaarde? De kolommen die "
        "in het geladen bestand zijn herkend blijven.",
        "Alle Einstellungen außer der Sprache auf ihre Standardwerte zurücksetzen? Die in der "
        "geladenen Datei erkannten Spalten bleiben.",
        "Remettre tous les réglages sauf la langue à leur valeur par défaut ? Les colonnes "
        "reconnues dans le fichier chargé sont conservées.",
        "Przywrócić wszystkie ustawienia oprócz języka do wartości domyślnych? Kolumny rozpoznane "
        "we wczytanym pliku pozostaną.",
        "Riportare tutte le impostazioni tranne la lingua ai valori predefiniti? Le colonne "
        "riconosciute nel file caricato restano.",
        "¿Restablecer todos los ajustes salvo el idioma a sus valores predeterminados? Las "
        "columnas reconocidas en el archivo cargado se mantienen."
    };

    constexpr SevenTexts help_not_opened {
        "No web browser could be opened. The help page is here: ",
        "Er kon geen webbrowser worden geopend. De helppagina staat hier: ",
        "Es ließ sich kein Webbrowser öffnen. Die Hilfeseite liegt hier: ",
        "Aucun navigateur web n’a pu être ouvert. La page d’aide se trouve ici : ",
        "Nie można otworzyć przeglądarki internetowej. Strona pomocy znajduje się tutaj: ",
        "Impossibile aprire un browser web. La pagina di aiuto si trova qui: ",
        "No se pudo abrir ningún navegador web. La página de ayuda está aquí: "
    };

    bool is_file_address(std::string_view base)
    {
        constexpr std::string_view scheme = "file:";
        if (base.size() < scheme.size())
            return false;
        for (std::size_t index = 0; index < scheme.size(); ++index)
            if (std::tolower(static_cast<unsigned char>(base[index])) != scheme[index])
                return false;
        return true;
    }

    const LanguageTexts* texts_of(std::int32_t language_index)
    {
        return valid_language(language_index) ? &in_language(language_texts, language_index)
                                              : nullptr;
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
    result.help_url = help_address(language_index, site_url);
    return result;
}

std::string_view help_path(std::int32_t language_index)
{
    const LanguageTexts* texts = texts_of(language_index);
    return texts ? texts->help_path : std::string_view {};
}

std::string_view help_folder(std::int32_t language_index)
{
    if (!texts_of(language_index))
        return {};
    return help_folders[static_cast<std::size_t>(language_index - 1)];
}

std::string help_address(std::int32_t language_index, std::string_view base)
{
    if (!texts_of(language_index))
        return {};
    if (is_file_address(base))
        return std::string(base) + "/" + std::string(help_folder(language_index)) + "/index.html";
    return std::string(base) + std::string(help_path(language_index));
}

std::string home_address(std::string_view base)
{
    if (is_file_address(base))
        return std::string(base) + "/index.html";
    return std::string(base);
}

std::string system_reason(std::string_view reason, std::int32_t language_index)
{
    return system_reason(reason, 0, language_index);
}

std::string system_reason(std::string_view reason, int error_number, std::int32_t language_index)
{
    if (!valid_language(language_index))
        return std::string(reason);
    // The system may give its reasons in the desktop's language, so both its own text and the
    // English one are recognised where the number is not known.
    for (const ErrnoReason& known : errno_reasons)
        if (error_number != 0
                ? error_number == known.error_number
                : (reason == known.texts[0] || reason == std::strerror(known.error_number)))
            return std::string(in_language(known.texts, language_index));
    for (const SevenTexts& known : not_regular_reasons)
        if (reason == known[0])
            return std::string(in_language(known, language_index));
    return std::string(reason);
}

std::string editor_not_started_message(std::string_view path, std::int32_t language_index)
{
    return std::string(in_language(editor_not_started, language_index)) + std::string(path);
}

std::string default_settings_question(std::int32_t language_index)
{
    return std::string(in_language(default_settings_asked, language_index));
}

std::string help_not_opened_message(std::string_view location, std::int32_t language_index)
{
    return std::string(in_language(help_not_opened, language_index)) + std::string(location);
}

std::string fill_placeholders(std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        if (text[at] == '{')
            for (const auto& [name, value] : values)
                if (text.substr(at, name.size()) == name) {
                    filled += value;
                    at += name.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            filled += text[at++];
    }
    return filled;
}

} // namespace kavrel
