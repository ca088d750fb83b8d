// Times the window under a real display server (run it under xvfb-run):
//   kavrel-gui-bench startup          prints the wall-clock time (ns since the epoch) at which
//                                     the window has been shown and painted for the first time;
//                                     the caller compares it with the time it started the process.
//   kavrel-gui-bench convert CSV RUNS chooses CSV with "Load CSV file" and clicks "Convert" RUNS
//                                     times, printing the milliseconds from each click to the
//                                     editor launch.
//   kavrel-gui-bench preview CSV RUNS chooses CSV with "Load CSV file" RUNS times, printing per
//                                     run the milliseconds from the click to the full statement
//                                     preview (the file's currencies counted and the preview of
//                                     the one then chosen shown), those the click's own handler
//                                     took, and the longest pause of the event loop from the click
//                                     on, the handler's included (a 5 ms timer's largest gap).
// Both run the window exactly as the program does (QtPlatformServices), except that the editor
// launch is recorded instead of started, and no message box may appear.

#include "form1.h"
#include "qt_platform_services.h"
#include "statement_preview.h"

#include "settings/config_file.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace {

std::int64_t wall_clock_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The program's services, with the file dialog answered and the editor launch timed.
class TimingServices final : public kavrel::PlatformServices {
public:
    void show_message(const QString& text) override
    {
        std::fprintf(stderr, "kavrel-gui-bench: unexpected message: %s\n", qPrintable(text));
        std::exit(1);
    }
    std::optional<QString> choose_open_file(const QString&, const QString&) override { return csv; }
    void set_busy(bool busy) override { real.set_busy(busy); }
    bool ask_yes_no(const QString&) override { return false; }
    bool open_url(const QString&) override { return true; }
    bool open_in_editor(const QString&) override
    {
        editor_launched = std::chrono::steady_clock::now();
        return true;
    }

    QString csv;
    std::chrono::steady_clock::time_point editor_launched;

private:
    kavrel::QtPlatformServices real;
};

// Calls done() once the window is on the screen and its first frame has been drawn.
class FirstFrame final : public QObject {
public:
    FirstFrame(QWindow* window, std::function<void()> done)
        : done_(std::move(done))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()
            && done_) {
            // The expose event paints the window; the frame is on the screen once it returns.
            QTimer::singleShot(0, this, std::exchange(done_, nullptr));
        }
        return false;
    }

private:
    std::function<void()> done_;
};

int startup(int argc, char* argv[])
{
    QApplication application(argc, argv);
    kavrel::QtPlatformServices services;
    kavrel::TForm1 window(services, "https://www.example.org", kavrel::config_file_name);
    window.winId();
    const FirstFrame first_frame(window.windowHandle(), [] {
        std::printf("%lld\n", static_cast<long long>(wall_clock_ns()));
        QCoreApplication::exit(0);
    });
    window.show();
    return QApplication::exec();
}

int convert(int argc, char* argv[], const QString& csv, int runs)
{
    QApplication application(argc, argv);
    TimingServices services;
    services.csv = csv;
    kavrel::TForm1 window(services, "https://www.example.org", kavrel::config_file_name);
    window.winId();
    bool shown = false;
    const FirstFrame first_frame(window.windowHandle(), [&shown] { shown = true; });
    window.show();
    while (!shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    auto* convert_button = window.findChild<QPushButton*>(QStringLiteral("Button2"));
    for (int run = 0; run < runs; ++run) {
        QCoreApplication::processEvents();
        const auto clicked = std::chrono::steady_clock::now();
        convert_button->click();
        const auto took
            = std::chrono::duration<double, std::milli>(services.editor_launched - clicked).count();
        if (took < 0) {
            std::fprintf(stderr, "kavrel-gui-bench: the editor was not launched\n");
            return 1;
        }
        std::printf("%.1f\n", took);
        services.editor_launched = {};
    }
    return 0;
}

int preview(int argc, char* argv[], const QString& csv, int runs)
{
    QApplication application(argc, argv);
    TimingServices services;
    services.csv = csv;
    kavrel::TForm1 window(services, "https://www.example.org", kavrel::config_file_name);
    window.winId();
    bool shown = false;
    const FirstFrame first_frame(window.windowHandle(), [&shown] { shown = true; });
    window.show();
    while (!shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto* load_button = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* statement_preview
        = window.findChild<kavrel::StatementPreview*>(QStringLiteral("StatementPreview"));
    using Clock = std::chrono::steady_clock;
    using Milliseconds = std::chrono::duration<double, std::milli>;
    Clock::time_point last_tick;
    Milliseconds longest_gap {};
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest_gap = std::max(longest_gap, Milliseconds(now - last_tick));
        last_tick = now;
    });
    for (int run = 0; run < runs; ++run) {
        QCoreApplication::processEvents();
        const auto clicked = Clock::now();
        load_button->click();
        const auto loaded = Clock::now();
        // Load's own handler is the first pause of the event loop; then come the preview's and
        // the currency count's.
        last_tick = clicked;
        longest_gap = {};
        ticker.start();
        // The preview is full once the currencies are counted and it shows the one chosen then.
        while (statement_preview->running() || window.counting_currencies())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto done = Clock::now();
        ticker.stop();
        std::printf("%.1f %.1f %.1f\n", Milliseconds(done - clicked).count(),
            Milliseconds(loaded - clicked).count(),
            std::max(longest_gap, Milliseconds(done - last_tick)).count());
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "startup" && argc == 2)
        return startup(argc, argv);
    if (mode == "convert" && argc == 4)
        return convert(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (mode == "preview" && argc == 4)
        return preview(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr,
        "usage: kavrel-gui-bench startup | kavrel-gui-bench convert CSV RUNS"
        " | kavrel-gui-bench preview CSV RUNS\n");
    return 64;
}
