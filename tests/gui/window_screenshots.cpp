// Draws the main window in each of the seven languages into PNG files, to look at the layout
// with this platform's fonts: run it under xvfb-run. With a CSV file, the first picture also
// shows that file's layout check, as the README's screenshot does.
//
// Usage: kavrel-window-screenshots OUTPUT_FOLDER [CSV_FILE]

#include "form1.h"
#include "recording_services.h"

#include "lang/captions.h"
#include "lang/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kavrel-window-screenshots OUTPUT_FOLDER [CSV_FILE]\n");
        return 64;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString csv
        = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
    QDir().mkpath(output);
    // No Kavrel.cfg is read or left behind.
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    for (const kavrel::LanguageMenuEntry& entry : kavrel::language_menu) {
        for (const int format : { kavrel::format_unstructured, kavrel::format_structured }) {
            kavrel::testing::RecordingServices services;
            kavrel::TForm1 window(services, "https://www.example.org");
            window.findChild<QAction*>(QString::fromUtf8(entry.object_name.data()))->trigger();
            auto* format_box = window.findChild<QComboBox*>(QStringLiteral("ComboBox10"));
            format_box->setCurrentIndex(format);
            emit format_box->activated(format);
            if (!csv.isEmpty()) {
                services.dialog_answers.push_back(csv);
                window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                window.findChild<QPushButton*>(QStringLiteral("Button4"))->click();
            }
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return 1;
            const QString name
                = QStringLiteral("%1/window-%2-%3.png")
                      .arg(output)
                      .arg(entry.language_index)
                      .arg(format == kavrel::format_structured ? "structured" : "unstructured");
            if (!window.grab().save(name))
                return 1;
            std::printf("%s\n", qPrintable(name));
            window.hide();
        }
    }
    return 0;
}
