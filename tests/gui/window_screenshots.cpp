// Draws the main window in each of the seven languages into PNG files, to look at the layout
// with this platform's fonts: run it under xvfb-run. The window is in the structured format with
// a 27-character IBAN. With a CSV file, each language gets two pictures: the file chosen and its
// layout check shown (window-<code>.png), and the same after Convert (window-<code>-converted.png);
// the file is converted from a copy, so nothing is written beside it.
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
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdio>

namespace {

// The file name code of each language, by language_index - 1.
constexpr std::array<const char*, kavrel::language_count> language_codes { "en", "nl", "de", "fr",
    "pl", "it", "es" };

bool save(QWidget& window, const QString& name)
{
    if (!window.grab().save(name))
        return false;
    std::printf("%s\n", qPrintable(name));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kavrel-window-screenshots OUTPUT_FOLDER [CSV_FILE]\n");
        return 64;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);
    // No Kavrel.cfg is read or left behind, and the conversion writes here.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kavrel-XXXXXX"));
    QDir::setCurrent(work.path());
    QString csv;
    if (argc > 2) {
        csv = work.filePath(QStringLiteral("Download.csv"));
        if (!QFile::copy(QString::fromLocal8Bit(argv[2]), csv)) {
            std::fprintf(stderr, "kavrel-window-screenshots: cannot copy %s\n", argv[2]);
            return 1;
        }
    }

    for (const kavrel::LanguageMenuEntry& entry : kavrel::language_menu) {
        kavrel::testing::RecordingServices services;
        kavrel::TForm1 window(services, "https://www.example.org");
        window.findChild<QAction*>(QString::fromUtf8(entry.object_name.data()))->trigger();
        auto* format_box = window.findChild<QComboBox*>(QStringLiteral("ComboBox10"));
        format_box->setCurrentIndex(kavrel::format_structured);
        emit format_box->activated(kavrel::format_structured);
        auto* account = window.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        account->setText(QStringLiteral("FR7630006000011234567890189"));
        emit account->editingFinished();
        if (!csv.isEmpty()) {
            services.dialog_answers.push_back(csv);
            window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            window.findChild<QPushButton*>(QStringLiteral("Button4"))->click();
        }
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        const QString name = QStringLiteral("%1/window-%2")
                                 .arg(output,
                                     QString::fromLatin1(language_codes.at(
                                         static_cast<std::size_t>(entry.language_index - 1))));
        if (!save(window, name + QStringLiteral(".png")))
            return 1;
        if (!csv.isEmpty()) {
            window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
            if (!services.messages.isEmpty())
                std::fprintf(stderr, "kavrel-window-screenshots: %s said: %s\n",
                    entry.caption.data(),
                    qPrintable(services.messages.join(QStringLiteral(" | "))));
            if (!save(window, name + QStringLiteral("-converted.png")))
                return 1;
        }
        window.hide();
    }
    return 0;
}
