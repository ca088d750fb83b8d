// The main window's languages and its Help menu: every text switches with the Language menu,
// and Help, Update and About lead to the pages of the language in use.

#include "recording_services.h"
#include "window_steps.h"
#include "workplace.h"

#include "../language_numbers.h"

#include "lang/captions.h"
#include "lang/messages.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <string>

namespace kavrel {
namespace {

    using namespace Qt::StringLiterals;
    using namespace testing;

} // namespace

// Switches the main window through its languages and checks the texts, the mark in the Language
// menu and the places Help, Update and About lead to. One test is driven by a table with a row per
// language; the others follow a single window through several menu choices. RecordingServices
// notes addresses and messages instead of opening a browser or a box, and it decides whether the
// browser is said to have opened. Each trigger changes the state of the window for the next, so
// the order of the menu choices within a test matters.
class WindowLanguagesTest final : public QObject {
    Q_OBJECT

private slots:
    void every_language_from_the_menu_data();
    void every_language_from_the_menu();
    void language_menu_checks_the_language_in_use();
    void help_without_a_browser_says_where_the_page_is();
    void help_update_and_about();
};

// Qt Test finds this function by its _data suffix and runs the test of the same name once for each
// row. The values of a row must follow the order of the columns added here.
void WindowLanguagesTest::every_language_from_the_menu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("settings_menu");
    QTest::addColumn<QString>("account_unstructured");
    QTest::addColumn<QString>("account_structured");
    QTest::addColumn<QString>("daily");
    QTest::addColumn<QString>("no_input_file");
    QTest::addColumn<QString>("help_path");
    // The texts are compared character by character with those in the window, spelling and line
    // breaks included. A change to a caption therefore has to be made here as well. The English
    // help pages are under "uk".
    QTest::newRow("English")
        << "MenuItem10"
        << "Settings"
        << "Account number,\nyour refference (min. 10 positions)"
        << "Account number,\nIBAN format (max. 30 positions)"
        << "Daily"
        << "No input file selected or input file is already open (in other program), please "
           "close first"
        << "/help/uk/";
    QTest::newRow("Nederlands")
        << "MenuItem11"
        << "Instellingen"
        << "Rekening nummer,\nUw referentie (max. 10 posities)"
        << "Rekening nummer,\nIBAN formaat (max. 30 posities)"
        << "Dagelijks"
        << "Geen CSV bestand geselecteerd of het bestand is nog geopend in een ander programma. "
           "Deze eerst sluiten a.u.b."
        << "/help/nl/";
    // Qt Test reads these literals as UTF-8, so the accented letters need the source file to be
    // stored in that encoding.
    QTest::newRow("Deutsch")
        << "MenuItem4"
        << "Einstellungen"
        << "Kontonummer,\nIhre Referenz (min. 10 Positionen)"
        << "Kontonummer,\nIBAN Format (max. 30 Positionen)"
        << "Täglich"
        << "Keine Eingabedatei ausgewählt oder Eingabedatei bereits geöffnet (mit anderen "
           "Programm), schließen Sie bitte zuerst"
        << "/help/de/";
    QTest::newRow("Français")
        << "MenuItem5"
        << "Paramètres"
        << "Numéro de compte,\nvotre Refference (min. 10 positions)"
        << "Numéro de compte,\nFormat IBAN (max. 30 positions)"
        << "Journalier"
        << "Aucun fichier d entrée sélectionné ou un fichier d entrée est déjà ouvert (dans un "
           "autre programme), s il vous plaît d abord fermer"
        << "/help/fr/";
    QTest::newRow("Polski")
        << "MenuItem6"
        << "Ustawienia"
        << "Numer rachunku,\nTwój refference (min. 10 pozycji)"
        << "Numer rachunku,\nFormacie IBAN (maks. 30 pozycji)"
        << "Codziennie"
        << "Nie wybrano pliku wejściowego lub plik wejściowy jest już otwarty (w innym "
           "programie), najpierw należy zamknąć"
        << "/help/pl/";
    QTest::newRow("Italiano")
        << "MenuItem7"
        << "Impostazionie"
        << "Numero di conto,\nil vostro riferimento (min. 10 posizioni)"
        << "Numero di conto,\nFormato IBAN (max. 30 posizioni)"
        << "Quotidianamente"
        << "Nessun file di input selezionata o file di input è già aperto (in altro "
           "programma), chiudere prima"
        << "/help/it/";
    // The numbers of the menu entries do not follow the order of the languages, so each row names
    // its own entry.
    QTest::newRow("Español")
        << "MenuItem15"
        << "Configuración"
        << "Número de cuenta,\nSu referencia (mínimo 10 posiciones)"
        << "Número de cuenta,\nFormato IBAN (máx. 30 posiciones)"
        << "Diario"
        << "Ningún archivo de entrada seleccionada o archivo de entrada ya está abierto (en otro "
           "programa), cierre por favor primero"
        << "/help/es/";
}

// Applies one language on top of another and checks that texts change while choices stay. It also
// covers the caption that depends on both the language and the account format, and the captions
// that are the same in every language.
void WindowLanguagesTest::every_language_from_the_menu()
{
    // QFETCH finds a value by the variable's name, so name and type must match the column added in
    // the data function.
    QFETCH(QString, entry);
    QFETCH(QString, settings_menu);
    QFETCH(QString, account_unstructured);
    QFETCH(QString, account_structured);
    QFETCH(QString, daily);
    QFETCH(QString, no_input_file);
    QFETCH(QString, help_path);

    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // Start from another language than the one applied, with the second items chosen.
    trigger(window, entry == QStringLiteral("MenuItem5") ? "MenuItem4" : "MenuItem5");
    // Index 1 is chosen in both boxes because a refill that lost the selection might fall back to
    // index 0 without being noticed.
    pick(box(window, "ComboBox9"), 1);
    pick(box(window, "ComboBox11"), 1);

    // The temporary byte array lives until the end of the full statement, so the pointer is valid
    // throughout the call.
    trigger(window, entry.toLatin1().constData());
    QCOMPARE(child<QMenu>(window, "MenuItem1")->title(), settings_menu);
    QCOMPARE(label(window, "Label2"), account_unstructured);
    // Still two items: the switch has to replace the texts, not add the new ones after the old.
    QCOMPARE(box(window, "ComboBox9")->count(), 2);
    QCOMPARE(box(window, "ComboBox9")->chosen(), 1);
    QCOMPARE(box(window, "ComboBox9")->currentText(), daily);
    QCOMPARE(box(window, "ComboBox11")->chosen(), 1);

    // The caption is set from two sides. Here the format changes under the new language, and it
    // has to bring up that language's text.
    pick(box(window, "ComboBox10"), format_structured);
    QCOMPARE(label(window, "Label2"), account_structured);
    pick(box(window, "ComboBox10"), format_unstructured);
    QCOMPARE(label(window, "Label2"), account_unstructured);

    // Texts that no language switches.
    QCOMPARE(label(window, "Label1"), QStringLiteral("MT940 format"));
    QCOMPARE(label(window, "Label25"), QStringLiteral("Column Nr."));
    QCOMPARE(label(window, "Label31"), QStringLiteral("/REMI/"));
    QCOMPARE(box(window, "ComboBox10")->itemText(0), QStringLiteral("Structured"));
    QCOMPARE(child<QAction>(window, "MenuItem5")->text(), QStringLiteral("Français"));
    QCOMPARE(child<QAction>(window, "MenuItem6")->text(), QStringLiteral("Polski"));

    click(window, "Button4");
    // No file has been chosen in this window, so loading the preview fails with the message in the
    // language just set.
    QCOMPARE(services.messages, QStringList { no_input_file });
    trigger(window, "MenuItem12");
    QCOMPARE(services.urls, QStringList { qt(site) + help_path });
}

// Exactly one entry may be checked at any time, and it has to be the language in use, whether that
// came from the configuration or from the menu.
void WindowLanguagesTest::language_menu_checks_the_language_in_use()
{
    const Workplace place;
    // Puts French, number 4, at index 18 before the window exists, since the window reads its
    // language on construction.
    place.write_stored_config({ { 18, "4" } });
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // Collects the names of the checked entries in menu order. An entry that cannot be checked
    // adds a note to the list, which makes the comparison fail and says why.
    const auto checked = [&window] {
        QStringList names;
        for (const LanguageMenuEntry& entry : language_menu) {
            // The copy into a std::string gives the lookup a text with a closing null, and it
            // lasts until the end of the statement.
            const auto* action = child<QAction>(window, std::string(entry.object_name).c_str());
            if (!action->isCheckable())
                names << QStringLiteral("not checkable: ") + action->objectName();
            if (action->isChecked())
                names << action->objectName();
        }
        return names;
    };
    // The language stored at the last close, as shown from the start.
    QCOMPARE(window.settings_from_controls().language_index, Language::french);
    QCOMPARE(checked(), QStringList { u"MenuItem5"_s });
    for (const LanguageMenuEntry& entry : language_menu) {
        trigger(window, std::string(entry.object_name).c_str());
        // The list must hold this one name, so an old check mark that was not removed fails just
        // like a missing new one.
        QCOMPARE(checked(), QStringList { qt(std::string(entry.object_name)) });
    }
    // Choosing the language in use again leaves it checked.
    trigger(window, "MenuItem15");
    // A checkable action normally flips its mark when it is triggered, which would leave no
    // language checked after the second choice.
    QCOMPARE(checked(), QStringList { u"MenuItem15"_s });
}

// Uses a local folder as the site and a browser that does not open. The message then has to give
// the user a path they can open by hand.
void WindowLanguagesTest::help_without_a_browser_says_where_the_page_is()
{
    const Workplace place;
    const QString help_folder = qt(place.folder.path().string()) + QStringLiteral("/help");
    RecordingServices services;
    services.browser_opens = false;
    TForm1 window(
        services, QUrl::fromLocalFile(help_folder).toString().toStdString(), place.config_path());
    trigger(window, "MenuItem11");
    trigger(window, "MenuItem12");
    const QString page = QDir::toNativeSeparators(help_folder + QStringLiteral("/nl/index.html"));
    // The address was tried even though it failed. For a local folder it ends in index.html, where
    // a web address ends at the language's folder.
    QCOMPARE(services.urls, QStringList { QUrl::fromLocalFile(page).toString() });
    // The text is built for language 2, Dutch, which was chosen before Help was triggered.
    QCOMPARE(services.messages,
        QStringList { qt(help_not_opened_message(page.toStdString(), as_language(2))) });
    QVERIFY(services.messages[0].endsWith(QStringLiteral(": ") + page));

    // About names the same pages, by their path.
    services.messages.clear();
    trigger(window, "MenuItem13");
    QCOMPARE(services.messages.size(), 1);
    // Only the last line is of interest. It names the start page of the help folder, not the page
    // of the current language.
    QCOMPARE(services.messages[0].split(QLatin1Char('\n')).last(),
        QStringLiteral(" Help: ")
            + QDir::toNativeSeparators(help_folder + QStringLiteral("/index.html")));

    // A browser that takes the page leaves nothing to say.
    services.messages.clear();
    services.browser_opens = true;
    trigger(window, "MenuItem12");
    QCOMPARE(services.messages, QStringList());
}

// Opens Help in two languages, then Update, then About. About adds a message and no address, which
// is why five menu choices leave three addresses and one message.
void WindowLanguagesTest::help_update_and_about()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    trigger(window, "MenuItem12");
    trigger(window, "MenuItem11");
    trigger(window, "MenuItem12");
    trigger(window, "MenuItem14");
    trigger(window, "MenuItem13");
    // The first address is the English page, as a new window starts in English. Update opens the
    // bare site without a language folder.
    QCOMPARE(services.urls,
        (QStringList { qt(site) + QStringLiteral("/help/uk/"),
            qt(site) + QStringLiteral("/help/nl/"), qt(site) }));
    // The menu caption is in Dutch, while the version line in the box below is English.
    QCOMPARE(child<QAction>(window, "MenuItem13")->text(), QStringLiteral("Versie"));
    QCOMPARE(services.messages.size(), 1);
    const QStringList about = services.messages[0].split(QLatin1Char('\n'));
    // Four lines must be there before indices 0 to 3 are used.
    QCOMPARE(about.size(), 4);
    QCOMPARE(about[2], QStringLiteral(" version 1.0"));
    QVERIFY(about[0].contains(QStringLiteral("the Kavrel developers"), Qt::CaseInsensitive));
    // The way to the project is where Help leads.
    QCOMPARE(about[3], QStringLiteral(" Help: ") + qt(site));
    for (const QString& line : about)
        QVERIFY(line.startsWith(QLatin1Char(' ')));
}

} // namespace kavrel

// As the class is declared in this .cpp file, its generated code comes in through the include
// below, which has to stay after the class.
QTEST_MAIN(kavrel::WindowLanguagesTest)
#include "window_languages_test.moc"
