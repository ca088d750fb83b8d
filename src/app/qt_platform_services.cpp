#include "qt_platform_services.h"

#include "qt_text.h"

#include "lang/captions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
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
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void QtPlatformServices::set_busy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtPlatformServices::open_url(const QString& url)
{
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

bool QtPlatformServices::open_in_editor(const QString& path)
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("notepad"), { path });
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

} // namespace kavrel
