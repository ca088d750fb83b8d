// The main window from the keyboard: the Tab order, and Enter on the focused button.

#include "layout_grid.h"
#include "recording_services.h"
#include "window_steps.h"
#include "workplace.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <string>

namespace kavrel {
namespace {

    using namespace Qt::StringLiterals;
    using namespace testing;

    // The focusable controls in the order Tab visits them.
    const QStringList tab_order { u"Edit1"_s, u"Button1"_s, u"Button2"_s, u"StringGrid1"_s,
        u"Button4"_s, u"ComboBoxDateForm"_s, u"ComboBox1"_s, u"Edit2"_s, u"ComboBox2"_s,
        u"ComboBox3"_s, u"ComboBox4"_s, u"ComboBox5"_s, u"ComboBox6"_s, u"ComboBox7"_s,
        u"ComboBox8"_s, u"ComboBox9"_s, u"ComboBox10"_s, u"ComboBoxOutput"_s, u"ComboBox12"_s,
        u"ComboBox14"_s, u"ComboBox16"_s, u"Edit3"_s, u"Edit4"_s, u"ComboBoxDialect"_s, u"Edit5"_s,
        u"ComboBox11"_s };

} // namespace

// Works the main window with keys alone. One test reads the focus chain without showing the
// window, one walks it with real Tab and Backtab presses, and one presses buttons with Enter. The
// list tab_order is what the first two compare against, so a new control that takes the focus has
// to be added there at its place. The tests that send keys need a shown and active window, because
// keys go to whichever widget has the focus.
class WindowKeyboardTest final : public QObject {
    Q_OBJECT

private slots:
    void tab_order_follows_the_design();
    void tab_and_backtab_walk_past_the_grid();
    void enter_presses_the_focused_button();
};

void WindowKeyboardTest::tab_order_follows_the_design()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    const QStringList& designed = tab_order;
    // The chain also holds the parts of composite controls (the boxes' line edits); the order of
    // the designed controls is what counts.
    QStringList order;
    // Qt's focus chain is a ring, so any widget can be the start. Edit1 is taken because it is the
    // first entry of the expected list.
    QWidget* start = edit(window, "Edit1");
    QWidget* next = start;
    do {
        // A name is taken only once and only if it is in the list, which leaves out the labels,
        // containers and inner line edits that are also links of the chain.
        if (designed.contains(next->objectName()) && !order.contains(next->objectName()))
            order << next->objectName();
        next = next->nextInFocusChain();
    } while (next != start);
    QCOMPARE(order, designed);
}

void WindowKeyboardTest::tab_and_backtab_walk_past_the_grid()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // Structured, so that no control of the order is greyed.
    pick(box(window, "ComboBox10"), format_structured);
    // A window that is not active has no focus widget, so it must be shown, activated and waited
    // for before the first key.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // An editable box's text field holds the focus on the box's behalf.
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        if (widget && qobject_cast<DropDownBox*>(widget->parentWidget()))
            widget = widget->parentWidget();
        return widget ? widget->objectName() : QString();
    };
    // The focus widget is looked up at each press, so the key goes to where the last one led.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    edit(window, "Edit1")->setFocus();
    QCOMPARE(focused(), QStringLiteral("Edit1"));
    // The remainder wraps the index: the list has 26 entries, so step 26 gives index 0 and Tab is
    // back on Edit1.
    for (qsizetype step = 1; step <= tab_order.size(); ++step) {
        press(Qt::Key_Tab);
        QCOMPARE(focused(), tab_order[step % tab_order.size()]);
    }
    // The way back starts on Edit1, so the first Backtab has to jump to the last entry, index 25.
    // The final one lands on Edit1 again.
    for (qsizetype step = tab_order.size() - 1; step >= 0; --step) {
        press(Qt::Key_Backtab);
        QCOMPARE(focused(), tab_order[step]);
    }

    // Greyed boxes are passed over.
    pick(box(window, "ComboBox10"), format_unstructured);
    box(window, "ComboBoxOutput")->setFocus();
    press(Qt::Key_Tab);
    // ComboBox12, ComboBox14 and ComboBox16 stand between these two in the list and are greyed in
    // the unstructured format.
    QCOMPARE(focused(), QStringLiteral("Edit3"));
    press(Qt::Key_Backtab);
    QCOMPARE(focused(), QStringLiteral("ComboBoxOutput"));
}

void WindowKeyboardTest::enter_presses_the_focused_button()
{
    const Workplace place;
    const std::string csv = place.write_example("example.csv");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The key is sent to the focus widget and not to the button itself, so a button that cannot
    // take the focus makes the test fail.
    const auto press_on = [&window](const char* button, Qt::Key key) {
        child<QPushButton>(window, button)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
    };

    // The answer has to be queued first, as the button opens the file dialog at once.
    services.dialog_answers << qt(csv);
    press_on("Button1", Qt::Key_Return);
    QCOMPARE(edit(window, "Edit1")->text(), qt(csv));
    // Key_Enter is the key on the number pad and Key_Return the one on the main keyboard; both
    // have to press a button.
    press_on("Button4", Qt::Key_Enter);
    // The preview shows the header field as it stands in the file, with its quotation marks.
    QCOMPARE(child<LayoutGrid>(window, "StringGrid1")->cell(1, 1), QStringLiteral("\"Datum\""));
    press_on("Button2", Qt::Key_Return);
    QCOMPARE(services.editor_paths, QStringList { qt(place.folder.file("example.txt")) });
    QCOMPARE(services.messages, QStringList());
}

} // namespace kavrel

// QTEST_MAIN stands outside the namespace, so the class needs its full name here.
QTEST_MAIN(kavrel::WindowKeyboardTest)
#include "window_keyboard_test.moc"
