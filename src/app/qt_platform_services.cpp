/*
 * Carries out the window's requests to the desktop with Qt's dialogs, cursor and openers, and adds
 * two free functions, one for the language of Qt's own texts and one for the address of the help
 * pages. The service methods keep no state of their own; the dialogs take whichever window is
 * active as their parent. The toolkit translator is a named child of the application object, so a
 * later call finds and reuses it.
 */
#include "qt_platform_services.h"

#include "qt_text.h"

#include "lang/captions.h"
#include "lang/messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QTranslator>
#include <QUrl>

namespace kavrel {

void QtPlatformServices::show_message(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, to_qt(application_title), text, QMessageBox::Ok,
        QApplication::activeWindow());
    // Paths and CSV texts are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtPlatformServices::choose_open_file(
    const QString& filter, const QString& start_folder)
{
    // The filter's description already names its pattern, so Qt need not repeat it.
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
        start_folder, filter, nullptr, QFileDialog::HideNameFilterDetails);
    // An empty path is how Qt reports that the dialog was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Qt keeps override cursors on a stack, so each call with true needs one with false; nested pairs
// work.
void QtPlatformServices::set_busy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool QtPlatformServices::ask_yes_no(const QString& question)
{
    QMessageBox box(QMessageBox::Question, to_qt(application_title), question,
        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Enter alone must not throw the settings away.
    box.setDefaultButton(QMessageBox::No);
    // Leaving the box with Esc counts as No.
    return box.exec() == QMessageBox::Yes;
}

bool QtPlatformServices::open_url(const QString& url)
{
    return !url.isEmpty() && QDesktopServices::openUrl(QUrl(url));
}

bool QtPlatformServices::open_in_editor(const QString& path)
{
#ifdef Q_OS_WIN
    // The path is an argument of its own, so spaces in it need no quoting.
    return QProcess::startDetached(QStringLiteral("notepad"), { path });
#else
    // The desktop picks the program by the file's type. fromLocalFile keeps characters such as #
    // in the name from being read as parts of an address.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

void use_toolkit_language(Language language_index)
{
    QCoreApplication* application = QCoreApplication::instance();
    // The shipped help pages are filed by the languages' ISO codes, as Qt's translations are.
    const std::string_view code = help_folder(language_index);
    if (!application || code.empty())
        return;
    const QString name = QStringLiteral("KavrelToolkitTranslation");
    auto* translator = application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly);
    if (!translator) {
        translator = new QTranslator(application);
        translator->setObjectName(name);
    }
    // Every swap makes each widget retranslate, so the language already in use is left alone.
    const char* const in_use = "language_index";
    // A new translator lacks the property, which then reads as 0; languages count from 1, so the
    // first call always goes on.
    if (translator->property(in_use).toInt() == language_number(language_index))
        return;
    translator->setProperty(in_use, language_number(language_index));
    QCoreApplication::removeTranslator(translator);
    const QString qt_code = QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
    // Set before the translation is loaded, so dates and sizes follow the language even when no
    // translation file is found.
    QLocale::setDefault(QLocale(qt_code));
    // The code de, for example, loads qtbase_de. If loading fails, the translator stays removed.
    if (translator->load(QStringLiteral("qtbase_") + qt_code,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

QString help_base_address(const QString& site_url, const QStringList& help_folders)
{
    if (!site_url.isEmpty() || help_folders.isEmpty())
        return site_url;
    // The last folder is the fallback; the loop replaces it with the first one that holds an
    // index.html.
    QString chosen = help_folders.last();
    for (const QString& folder : help_folders)
        if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("index.html")))) {
            chosen = folder;
            break;
        }
    return QUrl::fromLocalFile(QDir::cleanPath(chosen)).toString(QUrl::FullyEncoded);
}

} // namespace kavrel
