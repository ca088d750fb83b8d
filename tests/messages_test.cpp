#include "lang/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace kavrel {
namespace {

    constexpr std::string_view site = "https://help.example.test";

    struct TextCase {
        std::int32_t language;
        std::string MessageTexts::*text;
        std::string bytes;
    };

    TEST(messages, texts_are_the_languages_own_bytes)
    {
        using M = MessageTexts;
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
            EXPECT_EQ(message_texts(c.language, site).*c.text, c.bytes)
                << "language " << c.language;
    }

    TEST(messages, help_address_is_the_site_and_the_language_path)
    {
        const std::pair<std::int32_t, std::string> cases[] = {
            { 1, "/help/uk/" },
            { 2, "/help/nl/" },
            { 3, "/help/de/" },
            { 4, "/help/fr/" },
            { 5, "/help/pl/" },
            { 6, "/help/it/" },
            { 7, "/help/es/" },
        };
        for (const auto& [language, path] : cases) {
            EXPECT_EQ(help_path(language), path);
            EXPECT_EQ(message_texts(language, site).help_url, "https://help.example.test" + path);
        }
    }

    TEST(messages, fee_texts_leave_room_for_the_number_that_follows)
    {
        for (std::int32_t language = 1; language <= language_count; ++language) {
            const MessageTexts texts = message_texts(language, site);
            EXPECT_EQ(texts.msg_fee_month.back(), ' ') << language;
            EXPECT_EQ(texts.msg_fee_day.back(), ' ') << language;
            EXPECT_EQ(texts.msg_month.front(), ' ') << language;
            EXPECT_EQ(texts.msg_month.back(), ' ') << language;
        }
    }

    TEST(messages, languages_outside_the_seven_have_no_texts)
    {
        for (const std::int32_t language : { 0, 8, -1, 2147483647 }) {
            const MessageTexts texts = message_texts(language, site);
            EXPECT_EQ(texts.msg_no_input_file, "") << language;
            EXPECT_EQ(texts.msg_column_mismatch, "") << language;
            EXPECT_EQ(texts.msg_no_records, "") << language;
            EXPECT_EQ(texts.msg_fee_month, "") << language;
            EXPECT_EQ(texts.msg_fee_day, "") << language;
            EXPECT_EQ(texts.msg_month, "") << language;
            EXPECT_EQ(texts.help_url, "") << language;
            EXPECT_EQ(help_path(language), "") << language;
        }
    }

} // namespace
} // namespace kavrel
