// The main window's size and arrangement: it opens on the screen, gives added room to the grid
// and the preview, and shows every control whole in every language.

#include "recording_services.h"
#include "window_steps.h"
#include "workplace.h"

#include "lang/captions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <string>

namespace kavrel {
namespace {

    using namespace Qt::StringLiterals;
    using namespace testing;

    // The controls the layouts place: those of the client area and those of the settings area,
    // each in its own area.
    QList<QWidget*> placed_controls(QWidget& window)
    {
        QList<QWidget*> controls;
        for (const char* area : { "ClientArea", "SettingsArea" })
            for (QWidget* control :
                child<QWidget>(window, area)
                    ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)
                    || qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control)
                    || qobject_cast<QTableWidget*>(control))
                    controls << control;
        return controls;
    }

    // Each control is inside its area, overlaps no other, shows its text whole and is no smaller
    // than its minimum size hint; what does not, with the case's name.
    QStringList misplaced_controls(const QList<QWidget*>& controls, const QString& case_name)
    {
        QStringList found;
        const auto check = [&](bool holds, const QWidget* control, const QString& what) {
            if (!holds)
                found << control->objectName() + QStringLiteral(" ") + what + QStringLiteral(" in ")
                        + case_name;
        };
        for (const QWidget* control : controls) {
            check(control->parentWidget()->rect().contains(control->geometry()), control,
                QStringLiteral("outside its area"));
            for (const QWidget* other : controls)
                if (other != control && other->parentWidget() == control->parentWidget())
                    check(!control->geometry().intersects(other->geometry()), control,
                        QStringLiteral("overlaps ") + other->objectName());
            if (const auto* text = qobject_cast<const QLabel*>(control)) {
                if (text->wordWrap())
                    check(text->heightForWidth(text->width()) <= text->height(), control,
                        QStringLiteral("cut off"));
                else
                    check(text->sizeHint().width() <= text->width()
                            && text->sizeHint().height() <= text->height(),
                        control, QStringLiteral("cut off"));
                continue;
            }
            const QSize least = control->minimumSizeHint();
            check(control->width() >= least.width() && control->height() >= least.height(), control,
                QStringLiteral("smaller than %1x%2").arg(least.width()).arg(least.height()));
            if (const auto* button = qobject_cast<const QPushButton*>(control)) {
                check(button->sizeHint().width() <= button->width(), control,
                    QStringLiteral("cut off"));
            } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
                QStyleOptionComboBox option;
                option.initFrom(list);
                option.editable = list->isEditable();
                option.frame = true;
                const int room = list->style()
                                     ->subControlRect(QStyle::CC_ComboBox, &option,
                                         QStyle::SC_ComboBoxEditField, list)
                                     .width();
                for (int item = 0; item < list->count(); ++item)
                    check(list->fontMetrics().horizontalAdvance(list->itemText(item)) <= room,
                        control, QStringLiteral("cuts off ") + list->itemText(item));
            }
        }
        return found;
    }

    // A control's rectangle on the screen.
    QRect on_screen(const QWidget* control)
    {
        return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }

} // namespace

class WindowLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    void window_opens_centred_as_wide_as_designed_with_room_for_the_preview();
    void window_fits_the_screen();
    void window_gives_added_room_to_the_grid_and_the_preview();
    void texts_fit_in_every_language();
};

void WindowLayoutTest::window_opens_centred_as_wide_as_designed_with_room_for_the_preview()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Paypal CSV to MT940 convertor"));
    QWidget* client = child<QWidget>(window, "ClientArea");
    QCOMPARE(client->width(), 976);
    QVERIFY2(window.screen()->availableGeometry().contains(window.frameGeometry()),
        "the window is on the screen whole");
    // Centred up to the frame, which the window system adds around the window.
    const QPoint off_centre
        = window.geometry().center() - window.screen()->availableGeometry().center();
    const QSize frame = window.frameGeometry().size() - window.size();
    QVERIFY2(
        qAbs(off_centre.x()) <= frame.width() + 1 && qAbs(off_centre.y()) <= frame.height() + 1,
        "the window opens centred on the desktop");

    // Taller than designed, by what the preview needs to show its totals and several statements
    // without scrolling.
    const auto* statements = child<QTableView>(window, "PreviewTable");
    QVERIFY(child<QTableView>(window, "PreviewTotals")->isVisible());
    QCOMPARE(child<QScrollArea>(window, "PreviewScroll")->verticalScrollBar()->maximum(), 0);
    QVERIFY2(
        statements->viewport()->height() >= 5 * statements->verticalHeader()->defaultSectionSize(),
        qPrintable(QString::number(statements->viewport()->height())));

    // The settings are whole and unscrolled, as wide as in the designed 976x448 and as tall as
    // they ask: the added height is not theirs.
    const auto* scroll = child<QScrollArea>(window, "SettingsScroll");
    const QWidget* settings = child<QWidget>(window, "SettingsArea");
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(settings->size(), QSize(964, settings->sizeHint().height()));
}

void WindowLayoutTest::window_fits_the_screen()
{
    const Workplace place;
    const std::string csv = place.write_example("converts.csv");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QScreen* screen = window.screen();
    // The screen is the one the run was given: on a platform that ignored it, this would prove
    // nothing.
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s).toDouble();
    QCOMPARE(screen->devicePixelRatio(), scale);
    if (const QStringList given = qEnvironmentVariable("KAVREL_SCREEN").split(u'x');
        given.size() == 2) {
        const QSizeF native = QSizeF(screen->geometry().size()) * scale;
        QVERIFY2(qAbs(native.width() - given[0].toDouble()) <= scale
                && qAbs(native.height() - given[1].toDouble()) <= scale,
            qPrintable(qEnvironmentVariable("KAVREL_SCREEN")));
    }
    const QRect room = screen->availableGeometry();
    QVERIFY2(room.contains(window.frameGeometry()), "the window is on the screen whole");

    auto* scroll = child<QScrollArea>(window, "SettingsScroll");
    const QWidget* settings = child<QWidget>(window, "SettingsArea");
    const QWidget* client = child<QWidget>(window, "ClientArea");
    const QList<QWidget*> controls = placed_controls(window);
    choose_file(window, services, csv);
    click(window, "Button2");
    for (const LanguageMenuEntry& entry : language_menu) {
        trigger(window, entry.object_name.data());
        QApplication::processEvents();
        const QString language = qt(entry.caption);
        const QStringList misplaced = misplaced_controls(controls, language);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(u'\n')));
        // The settings scroll up and down only, and what Convert did is in sight whatever they
        // show: the lines are outside them.
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(language));
        QCOMPARE(settings->width(), scroll->viewport()->width());
        for (const char* name : { "LabelRecognition", "LabelResult" }) {
            const auto* line = child<QLabel>(window, name);
            const QString where = QString::fromLatin1(name) + QStringLiteral(" in ") + language;
            QVERIFY2(line->isVisible() && !line->text().isEmpty(), qPrintable(where));
            QVERIFY2(line->height() >= line->heightForWidth(line->width()), qPrintable(where));
            QVERIFY2(on_screen(client).contains(on_screen(line)), qPrintable(where));
            QVERIFY2(!settings->isAncestorOf(line), qPrintable(where));
        }
        // Every control can be reached: the commands are on the screen, a setting is once the
        // settings are scrolled to it.
        for (QWidget* control : controls) {
            const QString where = control->objectName() + QStringLiteral(" in ") + language;
            if (control->parentWidget() == settings) {
                // The whole box, not only its text cursor as ensureWidgetVisible would.
                const QRect spot(control->mapTo(settings, QPoint(0, 0)), control->size());
                scroll->ensureVisible(spot.center().x(), spot.center().y(), spot.width() / 2 + 1,
                    spot.height() / 2 + 1);
                QVERIFY2(
                    on_screen(scroll->viewport()).contains(on_screen(control)), qPrintable(where));
            }
            QVERIFY2(room.contains(on_screen(control)), qPrintable(where));
        }
    }
    QVERIFY(services.messages.isEmpty());
}

void WindowLayoutTest::window_gives_added_room_to_the_grid_and_the_preview()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QWidget* client = child<QWidget>(window, "ClientArea");
    const QWidget* grid = child<QWidget>(window, "StringGrid1");
    const QWidget* preview = child<QWidget>(window, "PreviewArea");
    const QWidget* file = child<QWidget>(window, "Edit1");
    const QWidget* right_area = child<QWidget>(window, "Label15");
    const auto* scroll = child<QScrollArea>(window, "SettingsScroll");
    QVERIFY(preview->layout());
    // From the edge of the room the control's area shows: a settings scroll bar that goes takes
    // its width with it.
    const auto right_edge_gap = [&](const QWidget* control) {
        const QWidget* room = control->parentWidget() == client ? client : scroll->viewport();
        return room->width() - control->mapTo(room, QPoint(control->width(), 0)).x();
    };
    const int grid_height = grid->height();
    const int preview_height = preview->height();
    const int file_gap = right_edge_gap(file);
    const int right_area_gap = right_edge_gap(right_area);
    const int settings_height = scroll->height();

    // The preview's share is twice the grid's. On a small screen the settings scroll: added
    // height shows them whole first, and no more.
    window.resize(window.size() + QSize(200, 360));
    QApplication::processEvents();
    QVERIFY2(grid->height() > grid_height, "the grid grows");
    QVERIFY2(preview->height() > preview_height, "the preview grows");
    QCOMPARE(scroll->height(), std::max(settings_height, scroll->sizeHint().height()));
    QCOMPARE(grid->height() - grid_height + preview->height() - preview_height,
        360 - (scroll->height() - settings_height));
    // The controls follow the right edge: none stays in the corner.
    QCOMPARE(right_edge_gap(file), file_gap);
    QCOMPARE(right_edge_gap(right_area), right_area_gap);

    // Made small, the settings scroll, and the commands and the grid keep their size.
    window.resize(560, 360);
    QApplication::processEvents();
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    const QStringList misplaced
        = misplaced_controls(placed_controls(window), QStringLiteral("a small window"));
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(u'\n')));
}

void WindowLayoutTest::texts_fit_in_every_language()
{
    const Workplace place;
    // A recognised export that converts, and a file whose explanation and failure are long.
    const std::string converts = place.write_example("converts.csv");
    const std::string fails = place.folder.write("fails.csv", "foo,bar,baz\r\n1,2,3\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<QWidget*> controls = placed_controls(window);

    for (const std::string& file : { converts, fails }) {
        choose_file(window, services, file);
        click(window, "Button2");
        QVERIFY(!label(window, "LabelRecognition").isEmpty());
        QVERIFY(!label(window, "LabelResult").isEmpty());
        for (const LanguageMenuEntry& entry : language_menu) {
            for (const int format : { format_structured, format_unstructured }) {
                trigger(window, entry.object_name.data());
                pick(box(window, "ComboBox10"), format);
                const QStringList misplaced = misplaced_controls(
                    controls, qt(entry.caption) + QStringLiteral(", ") + qt(file));
                QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(u'\n')));
            }
        }
    }

    // The account box shows 30 positions of an IBAN whole.
    pick(box(window, "ComboBox10"), format_structured);
    QLineEdit* account = edit(window, "Edit2");
    for (const QString& iban : { QStringLiteral("MU17BOMM0101101030300200000MUR"),
             QStringLiteral("KW81CBKU0000000000001234560101"),
             QStringLiteral("MT84MALT011000012345MTLCAST001"),
             QStringLiteral("FR7630006000011234567890189") }) {
        enter_into(account, iban);
        QCOMPARE(account->text(), iban);
        // The cursor's place at the end is the text's width from its place at the start unless
        // the box scrolled the text to show the end.
        const auto cursor_left = [account] {
            account->repaint();
            return account->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        };
        account->home(false);
        const int at_start = cursor_left();
        account->end(false);
        const int at_end = cursor_left();
        QCOMPARE(at_end - at_start, account->fontMetrics().horizontalAdvance(iban));
        QVERIFY2(account->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x()
                < account->width(),
            qPrintable(iban));
    }
}

} // namespace kavrel

QTEST_MAIN(kavrel::WindowLayoutTest)
#include "window_layout_test.moc"
