#include "form1.h"
#include "qt_platform_services.h"
#include "qt_text.h"

#include "lang/captions.h"
#include "settings/config_file.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <csignal>

int main(int argc, char* argv[])
{
#ifndef _WIN32
    // Past a file-size limit (ulimit -f) the write fails with EFBIG instead: the limit is then
    // reported and the temporary file removed, where the signal would end the program at once.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication::setApplicationName(kavrel::to_qt(kavrel::application_title));
    QApplication::setDesktopFileName(QStringLiteral("kavrel"));
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kavrel/kavrel.png")));
    kavrel::QtPlatformServices services;
    // Where the pages were installed; else beside the program, for an installation that was
    // moved or given another prefix when installed (as on Windows); else, in a build that is not
    // installed, the source tree's.
    const QString help_base = kavrel::help_base_address(QStringLiteral(KAVREL_SITE_URL),
        { QStringLiteral(KAVREL_HELP_FOLDER),
            QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral(KAVREL_HELP_FOLDER_FROM_PROGRAM)),
            QStringLiteral(KAVREL_SOURCE_HELP_FOLDER) });
    // Kavrel.cfg in the folder the program was started in, as users have always found it.
    kavrel::TForm1 Form1(services, kavrel::from_qt(help_base), kavrel::config_file_name);
    Form1.show();
    return QApplication::exec();
}
