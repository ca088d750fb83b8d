// What a user reads besides the window's own captions: Qt's dialogs, the file errors, the editor
// message and the help pages, in each of the seven languages.

#include "../language_numbers.h"
#include "form1.h"
#include "qt_platform_services.h"
#include "qt_text.h"
#include "recording_services.h"
#include "test_files.h"
#include "window_controls.h"
#include "workplace.h"

#include "lang/captions.h"
#include "lang/messages.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <string>

namespace kavrel {
namespace {

    using testing::click;
    using testing::data_file;
    using testing::qt;
    using testing::RecordingServices;
    using testing::TempDir;
    using testing::trigger;

    // For the windows whose test never opens a page; the help test builds a base address of its
    // own that leads to real files.
    const std::string site = "https://www.example.org";

    // The Language menu's entry of a language, 1 English ... 7 Español.
    const char* entry_of(std::int32_t language)
    {
        // The name is handed on as a C string, so the names in the menu table have to end in a
        // null character.
        for (const LanguageMenuEntry& entry : language_menu)
            if (language_number(entry.language_index) == language)
                return entry.object_name.data();
        // No control bears this name, so trigger() fails the test and names it in the message.
        return "no entry";
    }

    using testing::Workplace;

    // The texts of Qt's standard dialogs that every one of the seven languages translates ("No"
    // is the same word in Italian and Spanish).
    QStringList dialog_texts()
    {
        QStringList texts;
        // Both dialogs are made anew on each call and never shown, so their texts come from the
        // translations in force at that moment.
        QMessageBox box;
        // Cancel stands first because the callers compare the first text with the word expected
        // for it.
        const QList<QMessageBox::StandardButton> standard { QMessageBox::Cancel, QMessageBox::Yes,
            QMessageBox::Close, QMessageBox::Save, QMessageBox::Discard, QMessageBox::Apply };
        for (const QMessageBox::StandardButton button : standard)
            box.addButton(button);
        // Follows the list above and not the box's own buttons, whose order depends on the
        // platform; two calls can then be compared text by text.
        for (const QMessageBox::StandardButton button : standard)
            texts << box.button(button)->text();

        // Qt's own file dialog, as the window's Load CSV file shows it where the desktop has
        // none of its own.
        QFileDialog dialog;
        // The desktop's own dialog would have no Qt buttons or labels to look up, so Qt's is asked
        // for before any child is sought.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        texts << buttons->button(QDialogButtonBox::Open)->text()
              << buttons->button(QDialogButtonBox::Cancel)->text();
        // Object names inside Qt's own file dialog. With these three labels, the six message box
        // buttons and the two dialog buttons, the list has eleven texts.
        for (const char* name : { "lookInLabel", "fileNameLabel", "fileTypeLabel" })
            texts << dialog.findChild<QLabel*>(QString::fromLatin1(name))->text();
        return texts;
    }

    // The files the links of a page lead to, in-page anchors left out.
    QStringList linked_files(const QString& page)
    {
        QFile file(page);
        // A page that cannot be opened gives an empty list, which check_page reports as a page
        // without links.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString html = QString::fromUtf8(file.readAll());
        QStringList files;
        // The first character may be neither a quote nor #, which leaves out empty links and
        // anchors: href="#top" is passed over, src="a.png" gives a.png.
        const QRegularExpression link(QStringLiteral(R"re((?:href|src)="([^"#][^"]*)")re"));
        // next() in the body moves the match on, so the loop header has no step. Each link is
        // resolved against the folder of the page, not the working directory.
        for (auto match = link.globalMatch(html); match.hasNext();)
            files << QFileInfo(page).dir().filePath(match.next().captured(1));
        return files;
    }

    // The file an address of the window names; parsed strictly, as the window encodes them.
    QString local_file(const QString& address)
    {
        // An address that does not name a local file gives an empty string, which fails the checks
        // made on it.
        return QUrl(address, QUrl::StrictMode).toLocalFile();
    }

    QString read_text(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The help page of a language: an existing file in the language, whose links all lead to
    // existing files.
    void check_page(const QString& address, const QString& code)
    {
        // A failed check returns from this function only: the test is marked as failed, but a
        // caller's loop goes on to the next language.
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY2(url.isLocalFile(), qPrintable(address));
        const QString page = url.toLocalFile();
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
        const QString html = read_text(page);
        QVERIFY2(html.contains(QStringLiteral("<html lang=\"%1\">").arg(code)), qPrintable(page));
        const QStringList links = linked_files(page);
        // Without this a page with no links would pass, as the loop below would have nothing to
        // check.
        QVERIFY2(!links.isEmpty(), qPrintable(page));
        for (const QString& linked : links)
            QVERIFY2(
                QFileInfo(linked).isFile(), qPrintable(page + QStringLiteral(" -> ") + linked));
    }

} // namespace

// A slot ending in _data is no test itself: it supplies the rows for the slot of the same name,
// which Qt Test then runs once per row, each time with a new window.
class TextsTest final : public QObject {
    Q_OBJECT

private slots:
    void qt_dialogs_speak_the_language_data();
    void qt_dialogs_speak_the_language();
    void file_errors_and_the_editor_message_speak_the_language_data();
    void file_errors_and_the_editor_message_speak_the_language();
    void help_opens_a_page_of_the_language();
    void installed_pages_are_where_the_default_address_points();
};

// English has no row, because it is what each language is compared with. The number is the one
// entry_of() looks up.
void TextsTest::qt_dialogs_speak_the_language_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Nederlands") << 2 << QStringLiteral("Annuleren");
    QTest::newRow("Deutsch") << 3 << QStringLiteral("Abbrechen");
    QTest::newRow("Français") << 4 << QStringLiteral("Annuler");
    QTest::newRow("Polski") << 5 << QStringLiteral("Anuluj");
    QTest::newRow("Italiano") << 6 << QStringLiteral("Annulla");
    QTest::newRow("Español") << 7 << QStringLiteral("Cancelar");
}

void TextsTest::qt_dialogs_speak_the_language()
{
    QFETCH(int, language);
    QFETCH(QString, cancel);
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // Taken once the window is up but before the switch; the check below makes sure that a new
    // window really starts in English.
    const QStringList english = dialog_texts();
    QCOMPARE(english.first(), QStringLiteral("Cancel"));

    trigger(window, entry_of(language));
    const QStringList translated = dialog_texts();
    QCOMPARE(translated.first(), cancel);
    // The sizes are compared first, since the loop reads both lists by the same index.
    QCOMPARE(translated.size(), english.size());
    // A text that a language leaves untranslated would come back in English, so each one has to
    // differ, and the English text names the one that failed.
    for (qsizetype index = 0; index < english.size(); ++index)
        QVERIFY2(translated[index] != english[index], qPrintable(english[index]));

    // Back in English, Qt speaks English again.
    trigger(window, entry_of(1));
    // Translations belong to the application and not to the window, so one that was left installed
    // would show up in this comparison.
    QCOMPARE(dialog_texts(), english);
}

// English has a row here too, as its own messages are checked as well. The editor texts end in a
// space because the path follows them directly.
void TextsTest::file_errors_and_the_editor_message_speak_the_language_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("folder_reason");
    QTest::addColumn<QString>("editor_message");
    QTest::newRow("English") << 1 << QStringLiteral("Is a directory")
                             << QStringLiteral("The text editor could not be started for ");
    QTest::newRow("Nederlands") << 2 << QStringLiteral("Dit is een map")
                                << QStringLiteral("De teksteditor kon niet worden gestart voor "
                                                  "het bestand ");
    QTest::newRow("Deutsch") << 3 << QStringLiteral("Dies ist ein Ordner")
                             << QStringLiteral("Der Texteditor ließ sich nicht starten, um diese "
                                               "Datei zu öffnen: ");
    QTest::newRow("Français") << 4 << QStringLiteral("C’est un dossier")
                              << QStringLiteral("Impossible de lancer l’éditeur de texte pour le "
                                                "fichier ");
    QTest::newRow("Polski") << 5 << QStringLiteral("To jest folder")
                            << QStringLiteral("Nie można uruchomić edytora tekstu dla pliku ");
    QTest::newRow("Italiano") << 6 << QStringLiteral("È una cartella")
                              << QStringLiteral("Impossibile avviare l’editor di testo per il "
                                                "file ");
    QTest::newRow("Español") << 7 << QStringLiteral("Es una carpeta")
                             << QStringLiteral("No se pudo iniciar el editor de texto para el "
                                               "archivo ");
}

// Converts the same file twice: first where the output cannot be written, then where it can but
// the editor does not start. Each attempt must leave exactly one message.
void TextsTest::file_errors_and_the_editor_message_speak_the_language()
{
    QFETCH(int, language);
    QFETCH(QString, folder_reason);
    QFETCH(QString, editor_message);
    const Workplace place;
    // Written as export.csv, so the output takes the name export.txt beside it.
    const std::string csv = place.folder.write("export.csv", data_file("worked_example.csv"));
    const QString output = qt(place.folder.file("export.txt"));
    RecordingServices services;
    // Makes the later, successful conversion leave a message too, which is how the editor text is
    // reached.
    services.editor_starts = false;
    TForm1 window(services, site, place.config_path());
    trigger(window, entry_of(language));
    services.dialog_answers << qt(csv);
    click(window, "Button1");

    // Where the MT940 file should go there is a folder.
    std::filesystem::create_directory(place.folder.file("export.txt"));
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    // Takes the message out of the list, so that the comparison at the end sees only what the
    // second attempt adds.
    const QString refused = services.messages.takeFirst();
    QVERIFY2(refused.contains(output), qPrintable(refused));
    QVERIFY2(refused.endsWith(folder_reason), qPrintable(refused));
    // "Unable to" is English wording: in another language it would mean that part of the message
    // was left untranslated.
    if (language != 1)
        QVERIFY2(!refused.contains(QStringLiteral("Unable to")), qPrintable(refused));

    // This removes a folder only when it is empty, so the refused conversion must not have left
    // anything in it.
    std::filesystem::remove(place.folder.file("export.txt"));
    click(window, "Button2");
    // The file has to be there even though the editor did not start: the message is about opening
    // it, not about writing it.
    QVERIFY(QFileInfo(output).isFile());
    QCOMPARE(services.messages, QStringList { editor_message + output });
}

void TextsTest::help_opens_a_page_of_the_language()
{
    const Workplace place;
    // Nothing is installed where this base looks first, as in a run from the build folder.
    const QString base = help_base_address(QString(),
        { qt(place.folder.file("not-installed")), QStringLiteral(KAVREL_SOURCE_HELP_FOLDER) });
    RecordingServices services;
    TForm1 window(services, from_qt(base), place.config_path());
    for (std::int32_t language = 1; language <= language_count; ++language) {
        trigger(window, entry_of(language));
        trigger(window, "MenuItem12");
        // Help adds one address per language and the numbers start at 1, so the count equals the
        // language's number.
        QCOMPARE(services.urls.size(), language);
        check_page(services.urls.last(), qt(help_folder(as_language(language))));
    }

    // Update opens the language chooser, which leads to every page.
    trigger(window, "MenuItem14");
    const QString chooser = local_file(services.urls.last());
    QCOMPARE(QFileInfo(chooser).fileName(), QStringLiteral("index.html"));
    QVERIFY(QFileInfo(chooser).isFile());
    QStringList pages;
    // Canonical paths on both sides, so that links and addresses which spell the same file
    // differently, through .. or a symbolic link, still compare equal.
    for (const QString& linked : linked_files(chooser))
        pages << QFileInfo(linked).canonicalFilePath();
    for (std::int32_t language = 1; language <= language_count; ++language)
        QVERIFY2(pages.contains(
                     QFileInfo(local_file(qt(help_address(as_language(language), from_qt(base)))))
                         .canonicalFilePath()),
            help_folder(as_language(language)).data());

    // A web site, when one is configured, is used as it is.
    QCOMPARE(help_base_address(QStringLiteral("https://kavrel.example"),
                 { QStringLiteral(KAVREL_SOURCE_HELP_FOLDER) }),
        QStringLiteral("https://kavrel.example"));
}

// Installs the build into a temporary folder and looks for the pages there by both routes, which
// needs a finished build and CMake at hand.
void TextsTest::installed_pages_are_where_the_default_address_points()
{
    if (!QStringLiteral(KAVREL_SITE_URL).isEmpty())
        QSKIP("a web site is configured: Help and Update open it instead of the shipped pages");
    const QString prefix = QStringLiteral(KAVREL_INSTALL_PREFIX);
    const QString installed = QStringLiteral(KAVREL_HELP_FOLDER);
    // The slash keeps a folder that merely begins alike from matching: /opt/app is no prefix of
    // /opt/app-data/help. A folder outside the prefix would not move along with --prefix.
    if (!installed.startsWith(prefix + QLatin1Char('/')))
        QSKIP("the data folder lies outside the installation prefix");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcess install;
    // Errors and normal output arrive in one stream, so the failure message below shows both.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KAVREL_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(KAVREL_BUILD_FOLDER),
            QStringLiteral("--prefix"), root.path() });
    // Up to two minutes, given in milliseconds; the default of 30 seconds could be short for a
    // slow machine.
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
        install.readAll().constData());

    // The installed pages, where the configured folder lies under the temporary prefix and where
    // the program's own folder leads to them.
    const QString moved = root.path() + installed.mid(prefix.size());
    const QString program_folder
        = QDir(root.path()).filePath(QStringLiteral(KAVREL_INSTALL_BINDIR));
    // Checked before the routes, as the second one starts from this program's folder.
    QVERIFY(QFileInfo(QDir(program_folder).filePath(QStringLiteral("kavrel"))).isExecutable());
    const QString absent = QDir(root.path()).filePath(QStringLiteral("absent"));
    // Each route offers just one folder that exists: the configured one at first, then the one
    // reached from the program. The absent ones have to be passed over, wherever they stand in the
    // list.
    const QStringList routes[] = {
        { moved, absent },
        { absent, QDir(program_folder).filePath(QStringLiteral(KAVREL_HELP_FOLDER_FROM_PROGRAM)),
            absent },
    };
    for (const QStringList& folders : routes) {
        const QString base = help_base_address(QStringLiteral(KAVREL_SITE_URL), folders);
        // Both routes must end in the same folder, written without any .. left over from the way
        // there.
        QCOMPARE(local_file(base), QDir::cleanPath(moved));
        for (std::int32_t language = 1; language <= language_count; ++language)
            check_page(qt(help_address(as_language(language), from_qt(base))),
                qt(help_folder(as_language(language))));
        QVERIFY(QFileInfo(local_file(qt(home_address(from_qt(base))))).isFile());
    }
}

} // namespace kavrel

// Qt Test's main() with a QApplication; the class is named in full because this line stands
// outside its namespace.
QTEST_MAIN(kavrel::TextsTest)
#include "texts_test.moc"
