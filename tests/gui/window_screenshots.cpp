// Draws the main window in each of the seven languages into PNG files, to look at the layout
// with this platform's fonts, at 100 %, 150 % and 200 %: each scale in a process of its own, on
// a screen of the size such a scale is common on (1366×768 at 100 % and 150 %, 1920×1080 at
// 200 %), so that the pictures show the window as it fits there. The window is in the structured
// format with a 27-character IBAN. With a CSV file, each language and scale gets two pictures:
// the file chosen and its layout check shown (window-<code>-<scale>.png), and the same after
// Convert (window-<code>-<scale>-converted.png); the file is converted from a copy, so nothing
// is written beside it.
//
// Usage: kavrel-window-screenshots OUTPUT_FOLDER [CSV_FILE]

#include "form1.h"
#include "recording_services.h"
#include "statement_preview.h"

#include "lang/captions.h"
#include "lang/messages.h"
#include "settings/config_file.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdio>
#include <string>

namespace {

// The file name code of each language, by language_index - 1.
constexpr std::array<const char*, kavrel::language_count> language_codes { "en", "nl", "de", "fr",
    "pl", "it", "es" };

struct Scale {
    const char* percent;
    const char* factor;
    int screen_width;
    int screen_height;
};
constexpr std::array<Scale, 3> scales { { { "100", "1", 1366, 768 }, { "150", "1.5", 1366, 768 },
    { "200", "2", 1920, 1080 } } };

// The variable that tells a drawing process its scale, in percent.
constexpr const char* scale_variable = "KAVREL_SCREENSHOT_SCALE";

bool save(QWidget& window, const QString& name)
{
    // The strongest compression: the pictures are kept in the repository.
    if (!window.grab().save(name, "PNG", 0))
        return false;
    std::printf("%s\n", qPrintable(name));
    return true;
}

// Runs this program once for each scale, each on its screen.
int draw_every_scale(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const QTemporaryDir screens;
    QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.takeFirst();
    for (const Scale& scale : scales) {
        const QString screen = screens.filePath(QString::fromLatin1(scale.percent) + u".json");
        QFile file(screen);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QStringLiteral(
                   R"({ "screens": [ { "name": "Screen", "x": 0, "y": 0, "width": %1, )"
                   R"("height": %2, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1 } ] })")
                              .arg(scale.screen_width)
                              .arg(scale.screen_height)
                              .toUtf8())
                < 0)
            return 1;
        file.close();
        QProcess drawing;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(scale_variable), QString::fromLatin1(scale.percent));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale.factor));
        environment.insert(
            QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
        drawing.setProcessEnvironment(environment);
        drawing.setProcessChannelMode(QProcess::ForwardedChannels);
        drawing.start(program, arguments);
        if (!drawing.waitForFinished(-1) || drawing.exitStatus() != QProcess::NormalExit
            || drawing.exitCode() != 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kavrel-window-screenshots OUTPUT_FOLDER [CSV_FILE]\n");
        return 64;
    }
    if (!qEnvironmentVariableIsSet(scale_variable))
        return draw_every_scale(argc, argv);
    const QString scale = qEnvironmentVariable(scale_variable);

    QApplication application(argc, argv);
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);
    const QString source
        = argc > 2 ? QDir().absoluteFilePath(QString::fromLocal8Bit(argv[2])) : QString();
    // The user's Kavrel.cfg is neither read nor replaced: the windows keep theirs here, and the
    // conversion writes beside the copy of the file.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kavrel-XXXXXX"));
    const std::string config_path
        = work.filePath(QString::fromLatin1(kavrel::config_file_name)).toStdString();
    QString csv;
    if (argc > 2) {
        csv = work.filePath(QStringLiteral("Download.csv"));
        if (!QFile::copy(source, csv)) {
            std::fprintf(stderr, "kavrel-window-screenshots: cannot copy %s\n", argv[2]);
            return 1;
        }
    }

    for (const kavrel::LanguageMenuEntry& entry : kavrel::language_menu) {
        kavrel::testing::RecordingServices services;
        kavrel::TForm1 window(services, "https://www.example.org", config_path);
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
        // The pictures show the preview as the user sees it once it is worked out.
        const auto* preview
            = window.findChild<kavrel::StatementPreview*>(QStringLiteral("StatementPreview"));
        const auto settle = [&] {
            while (preview->running() || window.counting_currencies())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QCoreApplication::processEvents();
        };
        settle();
        const QString name = QStringLiteral("%1/window-%2-%3")
                                 .arg(output,
                                     QString::fromLatin1(language_codes.at(static_cast<std::size_t>(
                                         language_number(entry.language_index) - 1))),
                                     scale);
        if (!save(window, name + QStringLiteral(".png")))
            return 1;
        if (!csv.isEmpty()) {
            window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
            settle();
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
