#include "form1.h"
#include "qt_platform_services.h"
#include "qt_text.h"

#include "lang/captions.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(kavrel::to_qt(kavrel::application_title));
    QApplication::setDesktopFileName(QStringLiteral("kavrel"));
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kavrel/kavrel.png")));
    kavrel::QtPlatformServices services;
    kavrel::TForm1 Form1(services, KAVREL_SITE_URL);
    Form1.show();
    return QApplication::exec();
}
