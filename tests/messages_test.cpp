/*
 * Checks the wording shown to users in the seven languages, byte by byte for chosen texts and by
 * common rules for others. Languages are passed as numbers, 1 for English and 2 to 7 for the
 * translations, so that numbers outside the range can be tried as well. The reason of a file error
 * starts as the system's English text; one lookup translates it, and the sentence about the file
 * is built around the result. What a number without a language yields differs by function: empty
 * texts, the unchanged reason or English.
 */
#include "lang/messages.h"
#include "language_numbers.h"

#include "convert/convert_command.h"
#include "io/byte_stream.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kavrel {
namespace {

    // A web address without a closing slash; the help tests expect the language path, which starts
    // with one, directly behind it.
    constexpr std::string_view site = "https://help.example.test";

    struct TextCase {
        std::int32_t language;
        // A pointer to a member of MessageTexts, so that one loop can compare a different text for
        // each row of the table.
        std::string MessageTexts::*text;
        std::string bytes;
    };

    TEST(messages, texts_are_the_languages_own_bytes)
    {
        using M = MessageTexts;
        // Letters outside ASCII are written as UTF-8 bytes. A \x escape takes in every hex digit
        // that follows, so a literal is closed and reopened where the next letter is one of a to
        // f: "\xC3\xB6" "ffnet" is ö and then ffnet, while in a single literal the second escape
        // would read as B6ff.
        const TextCase cases[] = {
            { 1, &M::msg_no_input_file,
                "No input file selected or input file is already open (in other program), "
                "please close first" },
            { 1, &M::msg_column_mismatch,
                "This column number might not match with the ones in the CSV file" },
            { 1, &M::msg_fee_month, "Paypal fee month " },
            { 1, &M::msg_fee_day, "Paypal fee day " },
            { 1, &M::msg_month, " month " },
            { 2, &M::msg_no_records,
                "Er is geen mutatie gevonden met de ingestelde Valuta, controleer het kolom "
                "nummer en de inhoud ervan" },
            { 2, &M::msg_column_mismatch,
                "Een van de geslecteerde kolomnummers verwijst wellicht niet naar een juiste "
                "kolom in de CSV file" },
            { 2, &M::msg_fee_month, "Bankkosten maand " },
            { 2, &M::msg_month, " maand " },
            { 3, &M::msg_no_input_file,
                "Keine Eingabedatei ausgew\xC3\xA4hlt oder Eingabedatei bereits "
                "ge\xC3\xB6"
                "ffnet (mit anderen Programm), schlie\xC3\x9F"
                "en Sie bitte zuerst" },
            { 3, &M::msg_fee_month, "Paypal Geb\xC3\xBChr Monat " },
            { 3, &M::msg_fee_day, "Paypal Geb\xC3\xBChr Tag " },
            { 3, &M::msg_month, " Monat " },
            { 4, &M::msg_column_mismatch,
                "Ce num\xC3\xA9ro de la colonne peut ne pas correspondre avec celles du "
                "fichier CSV" },
            { 4, &M::msg_no_records,
                "Pas de documents trouv\xC3\xA9s \xC3\xA0 la devise "
                "s\xC3\xA9lectionn\xC3\xA9"
                "e, v\xC3\xA9rifier le num\xC3\xA9ro de colonne et de "
                "son contenu" },
            { 4, &M::msg_fee_day, "Jour de frais Paypal " },
            { 5, &M::msg_no_input_file,
                "Nie wybrano pliku wej\xC5\x9B"
                "ciowego lub plik wej\xC5\x9B"
                "ciowy jest "
                "ju\xC5\xBC otwarty (w innym programie), najpierw nale\xC5\xBCy "
                "zamkn\xC4\x85\xC4\x87" },
            { 5, &M::msg_column_mismatch,
                "Liczba ta kolumna mo\xC5\xBC"
                "e nie odpowiada\xC4\x87 z tymi w pliku CSV" },
            { 5, &M::msg_fee_month,
                "Paypal op\xC5\x82"
                "ata miesi\xC4\x99"
                "czna " },
            { 5, &M::msg_fee_day,
                "Op\xC5\x82"
                "ata za dzie\xC5\x84 paypal " },
            { 5, &M::msg_month,
                " miesi\xC4\x85"
                "c " },
            { 6, &M::msg_no_input_file,
                "Nessun file di input selezionata o file di input \xC3\xA8 gi\xC3\xA0 aperto "
                "(in altro programma), chiudere prima" },
            { 6, &M::msg_fee_day, "Giorno Supplemento Paypal " },
            { 6, &M::msg_month, " mese " },
            { 7, &M::msg_column_mismatch,
                "Este n\xC3\xBAmero de la columna puede no coincidir con los que est\xC3\xA1 "
                "en el archivo CSV" },
            { 7, &M::msg_fee_month, "Comisi\xC3\xB3n Mensual Paypal " },
            { 7, &M::msg_fee_day, "Comisi\xC3\xB3n Diarios Paypal " },
            { 7, &M::msg_month, " mensual " },
        };
        for (const TextCase& c : cases)
            EXPECT_EQ(message_texts(as_language(c.language), site).*c.text, c.bytes)
                << "language " << c.language;
    }

    TEST(messages, help_address_is_the_site_and_the_language_path)
    {
        // The path for English is uk; the folder of the shipped pages in the next test is en
        // instead.
        const std::pair<std::int32_t, std::string> cases[] = {
            { 1, "/help/uk/" },
            { 2, "/help/nl/" },
            { 3, "/help/de/" },
            { 4, "/help/fr/" },
            { 5, "/help/pl/" },
            { 6, "/help/it/" },
            { 7, "/help/es/" },
        };
        // The same path must come from help_path alone and at the end of help_url, where site and
        // path are joined without a further slash.
        for (const auto& [language, path] : cases) {
            EXPECT_EQ(help_path(as_language(language)), path);
            EXPECT_EQ(message_texts(as_language(language), site).help_url,
                "https://help.example.test" + path);
        }
    }

    TEST(messages, shipped_help_pages_are_addressed_as_files)
    {
        const std::string base = "file:///usr/share/kavrel/help";
        const std::pair<std::int32_t, std::string> cases[] = {
            { 1, "en" },
            { 2, "nl" },
            { 3, "de" },
            { 4, "fr" },
            { 5, "pl" },
            { 6, "it" },
            { 7, "es" },
        };
        for (const auto& [language, folder] : cases) {
            EXPECT_EQ(
                help_address(as_language(language), base), base + "/" + folder + "/index.html");
            EXPECT_EQ(message_texts(as_language(language), base).help_url,
                base + "/" + folder + "/index.html");
        }
        // A number without a language gives no address at all, not the bare base.
        EXPECT_EQ(help_address(as_language(8), base), "");
        // home_address makes the same distinction: index.html is added to a file base, and a web
        // site comes back unchanged.
        EXPECT_EQ(home_address(base), base + "/index.html");
        EXPECT_EQ(home_address(site), site);
    }

    // The expected English reasons rest on the C library's wording. strerror follows the locale of
    // the process, which is the C locale until setlocale is called.
    std::string reason_of(int error_number) { return std::strerror(error_number); }

    TEST(messages, system_reasons_in_the_language)
    {
        struct ReasonCase {
            int error_number;
            std::int32_t language;
            std::string text;
        };
        // Reasons are looked up by their English wording, so each row names an error number and
        // strerror supplies the key. Language 1 returns that text as it came.
        const ReasonCase cases[] = {
            { EISDIR, 1, "Is a directory" },
            { EISDIR, 2, "Dit is een map" },
            { EISDIR, 3, "Dies ist ein Ordner" },
            { EISDIR, 4, "C’est un dossier" },
            { EISDIR, 5, "To jest folder" },
            { EISDIR, 6, "È una cartella" },
            { EISDIR, 7, "Es una carpeta" },
            { ENOENT, 1, "No such file or directory" },
            { ENOENT, 3, "Die Datei oder der Ordner existiert nicht" },
            { ENOENT, 5, "Nie ma takiego pliku ani folderu" },
            { EACCES, 4, "Accès refusé (droits insuffisants)" },
            { ENOSPC, 7, "El disco está lleno" },
            { EROFS, 2, "De schijf is alleen-lezen" },
            { EFBIG, 6, "Il file è troppo grande" },
        };
        for (const ReasonCase& c : cases)
            EXPECT_EQ(system_reason(reason_of(c.error_number), as_language(c.language)), c.text)
                << reason_of(c.error_number) << ", language " << c.language;
    }

    TEST(messages, reasons_a_file_meets_are_known_in_every_language)
    {
        // Each of these reasons needs an entry in every translation. A missing one would fall back
        // to the English reason, which the comparison with english below catches.
        for (const int error_number : { EISDIR, ENOENT, EACCES, EPERM, ENOSPC, EFBIG, EROFS,
                 ENOTDIR, EINVAL, EIO, EEXIST, ENAMETOOLONG, EMFILE, EBUSY }) {
            const std::string english = reason_of(error_number);
            EXPECT_EQ(system_reason(english, as_language(1)), english);
            // Languages count from 1, so the loop includes language_count itself. English is left
            // out because its text equals the key.
            for (std::int32_t language = 2; language <= language_count; ++language) {
                const std::string translated = system_reason(english, as_language(language));
                EXPECT_FALSE(translated.empty());
                EXPECT_NE(translated, english) << "language " << language;
            }
        }
    }

    TEST(messages, unknown_reasons_and_languages_keep_the_reason)
    {
        // A reason without a translation is passed through, so the user still learns what the
        // system said; an empty one stays empty.
        EXPECT_EQ(system_reason("Disk on fire", as_language(3)), "Disk on fire");
        EXPECT_EQ(system_reason("", as_language(5)), "");
        for (const std::int32_t language : { 0, 8, -1 })
            EXPECT_EQ(system_reason(reason_of(ENOENT), as_language(language)), reason_of(ENOENT))
                << language;
    }

    // The io layer words some reasons itself; each must reach the user in the language too.
    TEST(messages, reasons_from_opening_files_are_translated)
    {
        const testing::TempDir folder;
        std::vector<std::string> paths { folder.file("missing.csv"), folder.path().string() };
#ifndef _WIN32
        // No writer opens this FIFO. A plain blocking open for reading would wait for one and hang
        // the test, so FileSource::open has to come back with an error.
        const std::string fifo = folder.file("pipe.csv");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        paths.push_back(fifo);
#endif
        for (const std::string& path : paths) {
            const auto opened = FileSource::open(path);
            ASSERT_FALSE(opened.has_value()) << path;
            const std::string& reason = opened.error().reason;
            for (std::int32_t language = 2; language <= language_count; ++language)
                EXPECT_NE(system_reason(reason, as_language(language)), reason)
                    << reason << ", language " << language;
        }
    }

    TEST(messages, file_errors_in_the_language)
    {
        using Kind = IoError::Kind;
        struct ErrorCase {
            Kind kind;
            std::int32_t language;
            std::string text;
        };
        const std::string path = "/data/paypal.txt";
        // The reason passed in is EISDIR in every row, yet the same_file row does not show it:
        // that sentence brings its own reason, that the output is the input and would be
        // destroyed. The quotes around the path follow the language, „…“ in German and « … » in
        // French.
        const ErrorCase cases[] = {
            { Kind::create_output, 1,
                "Unable to create file \"/data/paypal.txt\": Is a directory" },
            { Kind::open_input, 2,
                "Kan het bestand \"/data/paypal.txt\" niet openen: Dit is een map" },
            { Kind::write, 3,
                "Die Datei „/data/paypal.txt“ kann nicht geschrieben "
                "werden: Dies ist ein Ordner" },
            { Kind::read, 4,
                "Impossible de lire le fichier « /data/paypal.txt » : "
                "C’est un dossier" },
            { Kind::create_output, 5,
                "Nie można utworzyć pliku „/data/paypal.txt"
                "”: To jest folder" },
            { Kind::same_file, 6,
                "Impossibile creare il file \"/data/paypal.txt\": è il file di input "
                "stesso, che verrebbe distrutto" },
            { Kind::write, 7,
                "No se puede escribir el archivo \"/data/paypal.txt\": Es una carpeta" },
        };
        for (const ErrorCase& c : cases)
            EXPECT_EQ(
                describe(IoError { c.kind, path, reason_of(EISDIR) }, as_language(c.language)),
                c.text)
                << "language " << c.language;
    }

    TEST(messages, every_file_error_names_its_file_in_every_language)
    {
        using Kind = IoError::Kind;
        // A path that looks like a placeholder must be shown as it is.
        const std::string path = "C:/{reason}/paypal.txt";
        for (const Kind kind :
            { Kind::open_input, Kind::create_output, Kind::read, Kind::write, Kind::same_file }) {
            // The path holds {reason} and the error has a real reason to put there. Filling in the
            // placeholders one after the other, the path before the reason, would rewrite the path
            // itself.
            const IoError error { kind, path, reason_of(ENOSPC) };
            const std::string english = describe(error);
            // Leaving out the language is the same as asking for number 1.
            EXPECT_EQ(describe(error, as_language(1)), english);
            EXPECT_NE(english.find(path), std::string::npos) << english;
            for (std::int32_t language = 2; language <= language_count; ++language) {
                const std::string text = describe(error, as_language(language));
                EXPECT_NE(text, english);
                EXPECT_NE(text.find(path), std::string::npos) << text;
                // The sentence for same_file states its own reason, so the system's reason is
                // looked for in the other kinds only.
                if (kind != Kind::same_file) {
                    EXPECT_NE(text.find(system_reason(error.reason, as_language(language))),
                        std::string::npos)
                        << text;
                }
            }
        }
        // The English sentence of kavrel-convert keeps the system's own wording.
        EXPECT_EQ(describe(IoError { Kind::read, "a.csv", "Stale on Tuesdays" }),
            "Unable to read file \"a.csv\": Stale on Tuesdays");
    }

    TEST(messages, editor_that_cannot_start_names_the_file)
    {
        const std::string path = "/data/paypal.txt";
        EXPECT_EQ(editor_not_started_message(path, as_language(1)),
            "The text editor could not be started for /data/paypal.txt");
        EXPECT_EQ(editor_not_started_message(path, as_language(5)),
            "Nie można uruchomić edytora tekstu dla pliku /data/paypal.txt");
        // The path must be the very end of the sentence in each language: a full stop after it
        // would fail here.
        for (std::int32_t language = 2; language <= language_count; ++language) {
            const std::string text = editor_not_started_message(path, as_language(language));
            EXPECT_TRUE(text.ends_with(path)) << text;
            EXPECT_NE(text, editor_not_started_message(path, as_language(1)));
        }
        // Here a number without a language falls back to English, unlike message_texts, which
        // gives empty texts.
        EXPECT_EQ(editor_not_started_message(path, as_language(9)),
            editor_not_started_message(path, as_language(1)));
    }

    TEST(messages, fee_texts_leave_room_for_the_number_that_follows)
    {
        // msg_month needs a blank on both sides, the fee texts one at the end: trimming "Paypal
        // fee month " would join the word to the number behind it. back() and front() are
        // undefined on an empty string, so the loop must stay within the languages that have
        // texts.
        for (std::int32_t language = 1; language <= language_count; ++language) {
            const MessageTexts texts = message_texts(as_language(language), site);
            EXPECT_EQ(texts.msg_fee_month.back(), ' ') << language;
            EXPECT_EQ(texts.msg_fee_day.back(), ' ') << language;
            EXPECT_EQ(texts.msg_month.front(), ' ') << language;
            EXPECT_EQ(texts.msg_month.back(), ' ') << language;
        }
    }

    TEST(messages, languages_outside_the_seven_have_no_texts)
    {
        // 0 and 8 are the neighbours of the valid range 1 to 7, and 2147483647 is the largest
        // std::int32_t. The texts must be empty for them, not English.
        for (const std::int32_t language : { 0, 8, -1, 2147483647 }) {
            const MessageTexts texts = message_texts(as_language(language), site);
            EXPECT_EQ(texts.msg_no_input_file, "") << language;
            EXPECT_EQ(texts.msg_column_mismatch, "") << language;
            EXPECT_EQ(texts.msg_no_records, "") << language;
            EXPECT_EQ(texts.msg_fee_month, "") << language;
            EXPECT_EQ(texts.msg_fee_day, "") << language;
            EXPECT_EQ(texts.msg_month, "") << language;
            EXPECT_EQ(texts.help_url, "") << language;
            EXPECT_EQ(help_path(as_language(language)), "") << language;
        }
    }

} // namespace
} // namespace kavrel
