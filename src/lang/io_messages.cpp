#include "lang/io_messages.h"

#include "lang/messages.h"

#include <array>
#include <string_view>

namespace kavrel {

namespace {

    // By IoError::Kind: open_input, create_output, read, write, same_file, temporary. {path} and
    // {reason} are filled in; same_file says why in place of a reason.
    using ErrorTexts = std::array<std::string_view, 6>;

    static_assert(static_cast<std::size_t>(IoError::Kind::temporary) == 5, "one text per kind");

    // In language order: 1 English, 2 Nederlands, 3 Deutsch, 4 Français, 5 Polski, 6 Italiano,
    // 7 Español. Each language quotes the path as its other messages do.
    constexpr std::array<ErrorTexts, language_count> error_texts { {
        { "Unable to open file \"{path}\": {reason}", "Unable to create file \"{path}\": {reason}",
            "Unable to read file \"{path}\": {reason}", "Unable to write file \"{path}\": {reason}",
            "Unable to create file \"{path}\": it is the input file itself, which would be "
            "destroyed",
            "Unable to write a temporary file in the folder \"{path}\": {reason}" },
        { "Kan het bestand \"{path}\" niet openen: {reason}",
            "Kan het bestand \"{path}\" niet aanmaken: {reason}",
            "Kan het bestand \"{path}\" niet lezen: {reason}",
            "Kan niet naar het bestand \"{path}\" schrijven: {reason}",
            "Kan het bestand \"{path}\" niet aanmaken: het is het invoerbestand zelf, dat daarbij "
            "verloren zou gaan",
            "Kan geen tijdelijk bestand schrijven in de map \"{path}\": {reason}" },
        { "Die Datei „{path}“ kann nicht geöffnet werden: {reason}",
            "Die Datei „{path}“ kann nicht angelegt werden: {reason}",
            "Die Datei „{path}“ kann nicht gelesen werden: {reason}",
            "Die Datei „{path}“ kann nicht geschrieben werden: {reason}",
            "Die Datei „{path}“ kann nicht angelegt werden: Sie ist die Eingabedatei selbst, die "
            "dabei zerstört würde",
            "Im Ordner „{path}“ kann keine temporäre Datei geschrieben werden: {reason}" },
        { "Impossible d’ouvrir le fichier « {path} » : {reason}",
            "Impossible de créer le fichier « {path} » : {reason}",
            "Impossible de lire le fichier « {path} » : {reason}",
            "Impossible d’écrire dans le fichier « {path} » : {reason}",
            "Impossible de créer le fichier « {path} » : c’est le fichier d’entrée lui-même, qui "
            "serait détruit",
            "Impossible d’écrire un fichier temporaire dans le dossier « {path} » : {reason}" },
        { "Nie można otworzyć pliku „{path}”: {reason}",
            "Nie można utworzyć pliku „{path}”: {reason}",
            "Nie można odczytać pliku „{path}”: {reason}",
            "Nie można zapisać pliku „{path}”: {reason}",
            "Nie można utworzyć pliku „{path}”: to jest sam plik wejściowy, który zostałby "
            "zniszczony",
            "Nie można zapisać pliku tymczasowego w folderze „{path}”: {reason}" },
        { "Impossibile aprire il file \"{path}\": {reason}",
            "Impossibile creare il file \"{path}\": {reason}",
            "Impossibile leggere il file \"{path}\": {reason}",
            "Impossibile scrivere il file \"{path}\": {reason}",
            "Impossibile creare il file \"{path}\": è il file di input stesso, che verrebbe "
            "distrutto",
            "Impossibile scrivere un file temporaneo nella cartella \"{path}\": {reason}" },
        { "No se puede abrir el archivo \"{path}\": {reason}",
            "No se puede crear el archivo \"{path}\": {reason}",
            "No se puede leer el archivo \"{path}\": {reason}",
            "No se puede escribir el archivo \"{path}\": {reason}",
            "No se puede crear el archivo \"{path}\": es el propio archivo de entrada, que "
            "quedaría destruido",
            "No se puede escribir un archivo temporal en la carpeta \"{path}\": {reason}" },
    } };

    std::string sentence(const IoError& error, std::int32_t language_index, std::string_view reason)
    {
        const ErrorTexts& texts = in_language(error_texts, language_index);
        return fill_placeholders(texts[static_cast<std::size_t>(error.kind)],
            { { "{path}", error.path }, { "{reason}", reason } });
    }

    // Why a file in an encoding that is not read cannot be read, in language order.
    constexpr std::array<std::string_view, language_count> unread_encoding_texts {
        "it is written in {encoding}, which Kavrel does not read; save it as CSV (UTF-8)",
        "het is geschreven in {encoding}, dat Kavrel niet leest; sla het op als CSV (UTF-8)",
        "sie ist in {encoding} geschrieben, das Kavrel nicht liest; speichern Sie sie als CSV "
        "(UTF-8)",
        "il est écrit en {encoding}, que Kavrel ne lit pas ; enregistrez-le au format CSV (UTF-8)",
        "jest zapisany w kodowaniu {encoding}, którego Kavrel nie odczytuje; zapisz go jako CSV "
        "(UTF-8)",
        "è scritto in {encoding}, che Kavrel non legge; salvalo come CSV (UTF-8)",
        "está escrito en {encoding}, que Kavrel no lee; guárdelo como CSV (UTF-8)",
    };

    // The one encoding name that is words rather than a name, in language order.
    constexpr std::array<std::string_view, language_count> other_code_page {
        "an 8-bit code page other than Windows-1252",
        "een 8-bits codetabel anders dan Windows-1252",
        "einer anderen 8-Bit-Codepage als Windows-1252",
        "une page de codes 8 bits autre que Windows-1252",
        "8-bitowym innym niż Windows-1252",
        "una tabella codici a 8 bit diversa da Windows-1252",
        "una página de códigos de 8 bits distinta de Windows-1252",
    };

    std::string translated_reason(const IoError& error, std::int32_t language_index)
    {
        if (!error.encoding.empty() && valid_language(language_index)) {
            const std::string_view name = error.encoding == other_code_page[0]
                ? in_language(other_code_page, language_index)
                : std::string_view(error.encoding);
            return fill_placeholders(
                in_language(unread_encoding_texts, language_index), { { "{encoding}", name } });
        }
        return system_reason(error.reason, error.error_number, language_index);
    }

} // namespace

std::string describe(const IoError& error) { return sentence(error, 1, error.reason); }

std::string describe(const IoError& error, std::int32_t language_index)
{
    return sentence(error, language_index, translated_reason(error, language_index));
}

IoError with_reason_in(IoError error, std::int32_t language_index)
{
    error.reason = translated_reason(error, language_index);
    return error;
}

} // namespace kavrel
