// The main window, driven through its controls by object name, with the desktop services
// recorded instead of shown.

#include "../language_numbers.h"
#include "drop_down_box.h"
#include "export_rows.h"
#include "form1.h"
#include "layout_grid.h"
#include "recording_services.h"
#include "statement_preview.h"
#include "test_files.h"
#include "window_controls.h"
#include "workplace.h"

#include "cli/cli.h"
#include "lang/account_messages.h"
#include "lang/captions.h"
#include "lang/messages.h"
#include "mt940/convert_command.h"
#include "mt940/outcome_messages.h"
#include "settings/config_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(kavrel::ConversionSettings)

namespace kavrel {
namespace {

    using namespace Qt::StringLiterals;
    using testing::child;
    using testing::click;
    using testing::data_file;
    using testing::qt;
    using testing::read_file;
    using testing::RecordingServices;
    using testing::TempDir;
    using testing::trigger;

    const std::string site = "https://www.example.org";

    const QByteArray first_start_config
        = QByteArray::fromStdString(testing::data_file("first_start.cfg"));

    // The column boxes in the order of the settings' column fields.
    const char* const column_box_names[] = { "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5",
        "ComboBox6", "ComboBox7", "ComboBox8", "ComboBox14", "ComboBox12", "ComboBox16" };

    // The focusable controls in the order Tab visits them.
    const QStringList tab_order { u"Edit1"_s, u"Button1"_s, u"Button2"_s, u"StringGrid1"_s,
        u"Button4"_s, u"ComboBoxDateForm"_s, u"ComboBox1"_s, u"Edit2"_s, u"ComboBox2"_s,
        u"ComboBox3"_s, u"ComboBox4"_s, u"ComboBox5"_s, u"ComboBox6"_s, u"ComboBox7"_s,
        u"ComboBox8"_s, u"ComboBox9"_s, u"ComboBox10"_s, u"ComboBoxOutput"_s, u"ComboBox12"_s,
        u"ComboBox14"_s, u"ComboBox16"_s, u"Edit3"_s, u"Edit4"_s, u"ComboBoxDialect"_s, u"Edit5"_s,
        u"ComboBox11"_s };

    const QStringList structured_only { u"ComboBox12"_s, u"ComboBox14"_s, u"ComboBox16"_s,
        u"Label11"_s, u"Label12"_s, u"Label13"_s, u"Label16"_s, u"Label26"_s, u"Label29"_s,
        u"Label31"_s, u"Label32"_s };

    // The structured-only controls that are enabled: all of them while the format is structured.
    QStringList enabled_structured_only(QWidget& window)
    {
        QStringList enabled;
        for (const QString& name : structured_only)
            if (child<QWidget>(window, name.toLatin1().constData())->isEnabled())
                enabled << name;
        return enabled;
    }

    DropDownBox* box(QWidget& window, const char* name) { return child<DropDownBox>(window, name); }
    QLineEdit* edit(QWidget& window, const char* name) { return child<QLineEdit>(window, name); }
    QString label(QWidget& window, const char* name) { return child<QLabel>(window, name)->text(); }

    // Picks an entry with the arrow keys, as a user does: the box reports the pick. A greyed
    // box takes no keys and keeps its entry.
    void pick(DropDownBox* box, int index)
    {
        if (box->currentIndex() == index)
            QTest::keyClick(box, index > 0 ? Qt::Key_Up : Qt::Key_Down);
        for (int step = 0; step <= box->count() && box->currentIndex() != index; ++step)
            QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }

    // Replaces the text of a box by typing, without leaving it.
    void type_into(QLineEdit* line, const QString& text)
    {
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }
    void type_into(DropDownBox* box, const QString& text) { type_into(box->lineEdit(), text); }

    // Types and leaves the box with Enter.
    void enter_into(QLineEdit* line, const QString& text)
    {
        type_into(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    QStringList column_box_texts(QWidget& window)
    {
        QStringList texts;
        for (const char* name : column_box_names)
            texts << box(window, name)->currentText();
        return texts;
    }

    using kavrel::testing::english_activity_titles;

    // A booked EUR row; amounts in cents, the balance being the one after the row.
    struct Booking {
        std::string date; // DD/MM/YYYY
        std::string name;
        long long gross = 0;
        long long fee = 0;
        long long balance = 0;
    };

    std::string amount_text(long long cents)
    {
        const long long magnitude = cents < 0 ? -cents : cents;
        char text[32];
        std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100,
            magnitude % 100);
        return text;
    }

    // The English activity export (41 columns, Balance in column 30) of the rows in this order.
    std::string activity_export(const std::vector<Booking>& rows)
    {
        std::string text;
        const auto add_line = [&text](const std::vector<std::string>& fields) {
            for (std::size_t index = 0; index < fields.size(); ++index)
                text += (index > 0 ? ",\"" : "\"") + fields[index] + "\"";
            text += "\r\n";
        };
        std::vector<std::string> titles(1);
        for (const char c : english_activity_titles)
            if (c == ',')
                titles.emplace_back();
            else
                titles.back() += c;
        add_line(titles);
        for (const Booking& row : rows) {
            std::vector<std::string> fields(titles.size());
            fields[0] = row.date;
            fields[1] = "10:00:00";
            fields[2] = "CET";
            fields[3] = row.name;
            fields[4] = "Payment";
            fields[5] = "Completed";
            fields[6] = "EUR";
            fields[7] = amount_text(row.gross);
            fields[8] = amount_text(row.fee);
            fields[9] = amount_text(row.gross + row.fee);
            fields[12] = "TX-" + row.name;
            fields[25] = "INV-" + row.name;
            fields[29] = amount_text(row.balance);
            fields[40] = row.gross < 0 ? "Debit" : "Credit";
            add_line(fields);
        }
        return text;
    }

    // Oldest first, over three months, each balance following from the one before.
    const std::vector<Booking> bookings {
        { "28/02/2023", "Carol", 250, 0, 250 },
        { "15/03/2023", "Bob", 10000, -250, 10000 },
        { "31/03/2023", "Alice", -1000, 0, 9000 },
        { "02/04/2023", "Dave", 2000, -80, 10920 },
    };

    QStringList as_list(const ConfigLines& lines)
    {
        QStringList list;
        for (const std::string& line : lines)
            list << qt(line);
        return list;
    }

    // Load CSV file, with the dialog answering path.
    // Chooses path with Load CSV file and waits until the currency box offers its currencies.
    void choose_file(TForm1& window, RecordingServices& services, const std::string& path)
    {
        services.dialog_answers << qt(path);
        click(window, "Button1");
        QTRY_VERIFY(!window.counting_currencies());
    }

    // A header of three titles, one quoted and one after a blank, over a record of 60 fields.
    std::string write_layout_file(const testing::Workplace& place)
    {
        std::string wide_line;
        for (int field = 1; field <= 60; ++field)
            wide_line += (field > 1 ? ",\"" : "\"") + std::to_string(field) + "\"";
        return place.folder.write("layout.csv", "\"Date\", Time,Name\r\n" + wide_line + "\r\n");
    }

    // Writes the first start's configuration with some lines (counted from 0) replaced.
    void write_stored_config(const testing::Workplace& place,
        std::initializer_list<std::pair<std::size_t, std::string>> changes)
    {
        ConfigLines lines = config_lines(settings_after_start(std::nullopt));
        for (const auto& [line, text] : changes)
            lines[line] = text;
        place.write_config_bytes(config_text(lines));
    }

    using testing::Workplace;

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

class Form1Test final : public QObject {
    Q_OBJECT

private slots:
    void window_opens_centred_as_wide_as_designed_with_room_for_the_preview();
    void window_fits_the_screen();
    void window_gives_added_room_to_the_grid_and_the_preview();
    void first_start_shows_the_defaults_in_english();
    void closing_writes_the_settings_by_either_way();
    void restart_in_french_structured();
    void stored_values_outside_the_lists();
    void unreadable_configuration_is_said_once_shown();
    void shown_settings_are_read_back_data();
    void shown_settings_are_read_back();
    void every_language_from_the_menu_data();
    void every_language_from_the_menu();
    void format_change_greys_relabels_and_normalizes();
    void no_format_chosen_leaves_the_controls_and_the_account();
    void convert_refuses_an_account_number_the_format_cannot_hold();
    void default_settings_command();
    void default_settings_asks_first_and_keeps_the_recognised_columns();
    void format_switched_back_gives_the_account_number_as_typed();
    void new_file_empties_the_grid_rows();
    void language_menu_checks_the_language_in_use();
    void help_without_a_browser_says_where_the_page_is();
    void typed_column_and_currency_texts();
    void file_selection_and_the_starting_folder();
    void layout_check_fills_the_grid();
    void unopenable_file_is_reported_and_the_layout_check_empties_the_grid();
    void layout_check_without_a_file();
    void convert_worked_example_in_both_orders();
    void pre_test_misfits_in_order();
    void fee_misfit_warns_and_the_fee_stops_the_conversion();
    void no_record_of_the_currency();
    void choosing_a_recognised_export_fills_the_column_boxes();
    void choosing_an_unrecognised_file_keeps_the_column_boxes();
    void oldest_first_export_converts_as_its_newest_first_twin();
    void broken_balance_chain_is_reported_once_and_the_file_opens();
    void output_that_would_overwrite_the_input_is_refused();
    void help_update_and_about();
    void texts_fit_in_every_language();
    void tab_order_follows_the_design();
    void tab_and_backtab_walk_past_the_grid();
    void enter_presses_the_focused_button();
    void result_line_says_what_convert_did();
    void grid_names_the_columns_in_use();
    void dropped_csv_file_is_loaded();
    void failed_save_at_close_is_said_before_closing();
    void dialect_choice_converts_and_is_kept();
    void currency_box_offers_the_currencies_of_the_file();
    void file_without_the_chosen_currency_chooses_its_main_one();
    void all_currencies_converts_each_into_its_own_file();
    void file_in_an_encoding_that_is_not_read_is_named();
    void date_order_choice_converts_and_is_not_kept();
    void output_format_choice_converts_and_is_kept();
};

void Form1Test::first_start_shows_the_defaults_in_english()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(column_box_texts(window),
        (QStringList {
            u"1"_s, u"4"_s, u"7"_s, u"8"_s, u"9"_s, u"33"_s, u"36"_s, u"15"_s, u"13"_s, u"5"_s }));
    QCOMPARE(box(window, "ComboBox1")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(box(window, "ComboBox1")->chosen(), 4);
    QCOMPARE(box(window, "ComboBox10")->currentText(), QStringLiteral("Unstructured"));
    QCOMPARE(box(window, "ComboBox9")->currentText(), QStringLiteral("Monthly"));
    QCOMPARE(box(window, "ComboBox11")->currentText(), QStringLiteral("Ascending"));
    QCOMPARE(edit(window, "Edit1")->text(), QStringLiteral("*.csv"));
    QCOMPARE(edit(window, "Edit2")->text(), QStringLiteral("0123456789"));
    QCOMPARE(edit(window, "Edit3")->text(), QStringLiteral("NDDT092"));
    QCOMPARE(edit(window, "Edit4")->text(), QStringLiteral("NDDT005"));
    QCOMPARE(edit(window, "Edit5")->text(), QStringLiteral("Factuur nr."));

    QCOMPARE(label(window, "Label2"),
        QStringLiteral("Account number,\nyour refference (min. 10 positions)"));
    QCOMPARE(label(window, "Label33"), QStringLiteral("Transaction date ranking"));
    QCOMPARE(child<LayoutGrid>(window, "StringGrid1")->cell(0, 1), QStringLiteral("Column title"));
    QCOMPARE(child<LayoutGrid>(window, "StringGrid1")->cell(50, 0), QStringLiteral("50"));
    QCOMPARE(child<QMenu>(window, "MenuItem1")->title(), QStringLiteral("Settings"));
    QCOMPARE(child<QPushButton>(window, "Button1")->toolTip(),
        QStringLiteral("Download a CSV file of your Paypal history of all activities first.\n"
                       "Do not edit or filter data in the CSV file!\n"
                       "The result of the conversion will be stored in a *.txt\n"
                       "file with the same name in the MT940 format."));
    QCOMPARE(enabled_structured_only(window), QStringList());
    QVERIFY(child<QWidget>(window, "Label15")->isEnabled());
    QVERIFY(child<QWidget>(window, "Label25")->isEnabled());

    const ConversionSettings in_effect = window.settings_from_controls();
    QCOMPARE(as_list(config_lines(in_effect)),
        as_list(config_lines(settings_after_start(std::nullopt))));
    QCOMPARE(qt(in_effect.currency_code), QStringLiteral("EUR"));

    QVERIFY(!place.exists(config_file_name));
    window.close();
    QCOMPARE(QByteArray::fromStdString(place.config()), first_start_config);
    QVERIFY(services.messages.isEmpty());
}

void Form1Test::window_opens_centred_as_wide_as_designed_with_room_for_the_preview()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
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

void Form1Test::window_fits_the_screen()
{
    const Workplace place;
    const std::string csv = place.folder.write("converts.csv", data_file("worked_example.csv"));
    RecordingServices services;
    TForm1 window(services, site);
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

void Form1Test::window_gives_added_room_to_the_grid_and_the_preview()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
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

void Form1Test::closing_writes_the_settings_by_either_way()
{
    const Workplace place;
    {
        RecordingServices services;
        TForm1 window(services, site);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        pick(box(window, "ComboBox9"), 1);
        type_into(edit(window, "Edit5"), QStringLiteral("Rechnung "));
        // Typed but never confirmed: the account number stays what it was.
        type_into(edit(window, "Edit2"), QStringLiteral("555"));
        window.close();
        QVERIFY(!window.isVisible());
    }
    ConfigLines expected = config_lines(settings_after_start(std::nullopt));
    expected[9] = "1";
    expected[14] = "Rechnung ";
    QCOMPARE(qt(place.config()), qt(config_text(expected)));

    RecordingServices services;
    TForm1 window(services, site);
    QCOMPARE(box(window, "ComboBox9")->currentText(), QStringLiteral("Daily"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    trigger(window, "MenuItem6");
    trigger(window, "MenuItem3");
    QVERIFY(!window.isVisible());
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[18], QStringLiteral("5"));
}

void Form1Test::restart_in_french_structured()
{
    const Workplace place;
    write_stored_config(place, { { 7, "NL91ABNA0417164300" }, { 13, "0" }, { 18, "4" } });

    RecordingServices services;
    TForm1 window(services, site);
    QCOMPARE(box(window, "ComboBox10")->currentText(), QStringLiteral("Structured"));
    QCOMPARE(enabled_structured_only(window), structured_only);
    QCOMPARE(label(window, "Label2"),
        QStringLiteral("Numéro de compte,\nFormat IBAN (max. 30 positions)"));
    QCOMPARE(child<QMenu>(window, "MenuItem1")->title(), QStringLiteral("Paramètres"));
    QCOMPARE(box(window, "ComboBox9")->currentText(), QStringLiteral("Mensuel"));
    QCOMPARE(edit(window, "Edit2")->text(), QStringLiteral("NL91ABNA0417164300"));
    QCOMPARE(window.message_texts_in_use().help_url, site + "/help/fr/");
}

void Form1Test::unreadable_configuration_is_said_once_shown()
{
    const Workplace place;
    std::filesystem::create_directory(place.folder.file(config_file_name));
    RecordingServices services;
    TForm1 window(services, site);
    QVERIFY(services.messages.isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(services.messages,
        QStringList { QStringLiteral(
            "Kavrel.cfg cannot be read (Is a directory); the default settings are used") });
    QCOMPARE(box(window, "ComboBox8")->currentText(), QStringLiteral("36"));
}

void Form1Test::stored_values_outside_the_lists()
{
    const Workplace place;
    write_stored_config(place,
        { { 0, "60" }, { 1, "0" }, { 2, "abc" }, { 7, "123456789012" }, { 8, "-1" }, { 9, "5" },
            { 13, "-1" }, { 14, "INVOICE" }, { 19, "-1" } });

    RecordingServices services;
    TForm1 window(services, site);
    QCOMPARE(box(window, "ComboBox2")->currentText(), QStringLiteral("1"));
    QCOMPARE(box(window, "ComboBox3")->currentText(), QString());
    QCOMPARE(box(window, "ComboBox3")->chosen(), -1);
    QCOMPARE(box(window, "ComboBox4")->currentText(), QString());
    // Twelve digits do not fit the unstructured format: kept as stored, never cut.
    QCOMPARE(edit(window, "Edit2")->text(), QStringLiteral("123456789012"));
    // Positions outside the lists, none chosen too, show the designed entries and are in effect.
    QCOMPARE(box(window, "ComboBox1")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(box(window, "ComboBox9")->currentText(), QStringLiteral("Monthly"));
    QCOMPARE(box(window, "ComboBox10")->currentText(), QStringLiteral("Unstructured"));
    QCOMPARE(box(window, "ComboBox11")->currentText(), QStringLiteral("Ascending"));
    QCOMPARE(edit(window, "Edit5")->text(), QStringLiteral("INVOICE"));
    const ConversionSettings in_effect = window.settings_from_controls();
    QCOMPARE(in_effect.col_date, 1);
    QCOMPARE(in_effect.col_name, 0);
    QCOMPARE(in_effect.col_currency, 0);
    QCOMPARE(qt(in_effect.invoice_prefix), QStringLiteral("INVOICE"));
    QCOMPARE(qt(in_effect.currency_code), QStringLiteral("EUR"));
    QCOMPARE(in_effect.statement_period, statement_period_monthly);
    QCOMPARE(in_effect.mt940_format, format_unstructured);
    QCOMPARE(in_effect.date_order, date_order_ascending);
}

void Form1Test::shown_settings_are_read_back_data()
{
    QTest::addColumn<ConversionSettings>("shown");
    QTest::newRow("defaults") << settings_after_start(std::nullopt);

    // Every field away from its default, the structured-only columns and the last entries too.
    ConversionSettings changed;
    changed.col_date = 2;
    changed.col_name = 3;
    changed.col_currency = 6;
    changed.col_gross = 10;
    changed.col_fee = 11;
    changed.col_invoice = 20;
    changed.col_balance = 50;
    changed.col_address = 16;
    changed.col_reference = 14;
    changed.col_type = 1;
    changed.account_number = "NL91ABNA0417164300";
    changed.currency_index = 16;
    changed.currency_code = "USD";
    changed.mt940_format = format_structured;
    changed.statement_period = statement_period_daily;
    changed.date_order = date_order_descending;
    changed.sepa_code_credit = "C1";
    changed.sepa_code_debit = "D1";
    changed.invoice_prefix = "Rechnung ";
    changed.language_index = Language::french;
    changed.last_csv_path = "/data/2015/export.csv";
    changed.mt940_dialect = dialect_standard;
    QTest::newRow("every field changed") << changed;

    // What a user can type or a configuration file can hold, and no list entry shows.
    ConversionSettings outside = settings_after_start(std::nullopt);
    outside.col_date = 60;
    outside.col_name = 0;
    outside.col_type = -3;
    outside.currency_index = -1;
    outside.currency_code = "usd";
    outside.statement_period = 5;
    outside.mt940_format = -1;
    outside.account_number.clear();
    outside.date_order = -1;
    QTest::newRow("outside the lists") << outside;
}

void Form1Test::shown_settings_are_read_back()
{
    QFETCH(ConversionSettings, shown);
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    window.show_settings(shown);
    const ConversionSettings read_back = window.settings_from_controls();
    QCOMPARE(as_list(config_lines(read_back)), as_list(config_lines(shown)));
    QCOMPARE(qt(read_back.currency_code), qt(shown.currency_code));
}

void Form1Test::every_language_from_the_menu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("settings_menu");
    QTest::addColumn<QString>("account_unstructured");
    QTest::addColumn<QString>("account_structured");
    QTest::addColumn<QString>("daily");
    QTest::addColumn<QString>("no_input_file");
    QTest::addColumn<QString>("help_path");
    QTest::newRow("English")
        << "MenuItem10"
        << "Settings"
        << "Account number,\nyour refference (min. 10 positions)"
        << "Account number,\nIBAN format (max. 30 positions)"
        << "Daily"
        << "No input file selected or input file is already open (in other program), please "
           "close first"
        << "/help/uk/";
    QTest::newRow("Nederlands")
        << "MenuItem11"
        << "Instellingen"
        << "Rekening nummer,\nUw referentie (max. 10 posities)"
        << "Rekening nummer,\nIBAN formaat (max. 30 posities)"
        << "Dagelijks"
        << "Geen CSV bestand geselecteerd of het bestand is nog geopend in een ander programma. "
           "Deze eerst sluiten a.u.b."
        << "/help/nl/";
    QTest::newRow("Deutsch")
        << "MenuItem4"
        << "Einstellungen"
        << "Kontonummer,\nIhre Referenz (min. 10 Positionen)"
        << "Kontonummer,\nIBAN Format (max. 30 Positionen)"
        << "Täglich"
        << "Keine Eingabedatei ausgewählt oder Eingabedatei bereits geöffnet (mit anderen "
           "Programm), schließen Sie bitte zuerst"
        << "/help/de/";
    QTest::newRow("Français")
        << "MenuItem5"
        << "Paramètres"
        << "Numéro de compte,\nvotre Refference (min. 10 positions)"
        << "Numéro de compte,\nFormat IBAN (max. 30 positions)"
        << "Journalier"
        << "Aucun fichier d entrée sélectionné ou un fichier d entrée est déjà ouvert (dans un "
           "autre programme), s il vous plaît d abord fermer"
        << "/help/fr/";
    QTest::newRow("Polski")
        << "MenuItem6"
        << "Ustawienia"
        << "Numer rachunku,\nTwój refference (min. 10 pozycji)"
        << "Numer rachunku,\nFormacie IBAN (maks. 30 pozycji)"
        << "Codziennie"
        << "Nie wybrano pliku wejściowego lub plik wejściowy jest już otwarty (w innym "
           "programie), najpierw należy zamknąć"
        << "/help/pl/";
    QTest::newRow("Italiano")
        << "MenuItem7"
        << "Impostazionie"
        << "Numero di conto,\nil vostro riferimento (min. 10 posizioni)"
        << "Numero di conto,\nFormato IBAN (max. 30 posizioni)"
        << "Quotidianamente"
        << "Nessun file di input selezionata o file di input è già aperto (in altro "
           "programma), chiudere prima"
        << "/help/it/";
    QTest::newRow("Español")
        << "MenuItem15"
        << "Configuración"
        << "Número de cuenta,\nSu referencia (mínimo 10 posiciones)"
        << "Número de cuenta,\nFormato IBAN (máx. 30 posiciones)"
        << "Diario"
        << "Ningún archivo de entrada seleccionada o archivo de entrada ya está abierto (en otro "
           "programa), cierre por favor primero"
        << "/help/es/";
}

void Form1Test::every_language_from_the_menu()
{
    QFETCH(QString, entry);
    QFETCH(QString, settings_menu);
    QFETCH(QString, account_unstructured);
    QFETCH(QString, account_structured);
    QFETCH(QString, daily);
    QFETCH(QString, no_input_file);
    QFETCH(QString, help_path);

    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    // Start from another language than the one applied, with the second items chosen.
    trigger(window, entry == QStringLiteral("MenuItem5") ? "MenuItem4" : "MenuItem5");
    pick(box(window, "ComboBox9"), 1);
    pick(box(window, "ComboBox11"), 1);

    trigger(window, entry.toLatin1().constData());
    QCOMPARE(child<QMenu>(window, "MenuItem1")->title(), settings_menu);
    QCOMPARE(label(window, "Label2"), account_unstructured);
    QCOMPARE(box(window, "ComboBox9")->count(), 2);
    QCOMPARE(box(window, "ComboBox9")->chosen(), 1);
    QCOMPARE(box(window, "ComboBox9")->currentText(), daily);
    QCOMPARE(box(window, "ComboBox11")->chosen(), 1);

    pick(box(window, "ComboBox10"), format_structured);
    QCOMPARE(label(window, "Label2"), account_structured);
    pick(box(window, "ComboBox10"), format_unstructured);
    QCOMPARE(label(window, "Label2"), account_unstructured);

    // Texts that no language switches.
    QCOMPARE(label(window, "Label1"), QStringLiteral("MT940 format"));
    QCOMPARE(label(window, "Label25"), QStringLiteral("Column Nr."));
    QCOMPARE(label(window, "Label31"), QStringLiteral("/REMI/"));
    QCOMPARE(box(window, "ComboBox10")->itemText(0), QStringLiteral("Structured"));
    QCOMPARE(child<QAction>(window, "MenuItem5")->text(), QStringLiteral("Français"));
    QCOMPARE(child<QAction>(window, "MenuItem6")->text(), QStringLiteral("Polski"));

    click(window, "Button4");
    QCOMPARE(services.messages, QStringList { no_input_file });
    trigger(window, "MenuItem12");
    QCOMPARE(services.urls, QStringList { qt(site) + help_path });
}

void Form1Test::format_change_greys_relabels_and_normalizes()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    QLineEdit* account = edit(window, "Edit2");

    enter_into(account, QStringLiteral("12-345"));
    QCOMPARE(account->text(), QStringLiteral("0000012345"));
    // An IBAN does not fit the unstructured format: it stays as typed, for Convert to refuse.
    enter_into(account, QStringLiteral("NL12ABCD0123456789"));
    QCOMPARE(account->text(), QStringLiteral("NL12ABCD0123456789"));
    QCOMPARE(
        qt(window.settings_from_controls().account_number), QStringLiteral("NL12ABCD0123456789"));

    trigger(window, "MenuItem4");
    pick(box(window, "ComboBox10"), format_structured);
    QCOMPARE(enabled_structured_only(window), structured_only);
    QCOMPARE(
        label(window, "Label2"), QStringLiteral("Kontonummer,\nIBAN Format (max. 30 Positionen)"));
    QCOMPARE(account->text(), QStringLiteral("NL12ABCD0123456789"));

    enter_into(account, QStringLiteral("DE89 3704 0044 0532 0130 00 123456"));
    QCOMPARE(account->text(), QStringLiteral("DE89 3704 0044 0532 0130 00 123456"));
    enter_into(account, QStringLiteral("DE89-3704-0044"));

    // A structured-only box keeps its value while greyed.
    enter_into(box(window, "ComboBox12")->lineEdit(), QStringLiteral("21"));
    pick(box(window, "ComboBox10"), format_unstructured);
    QCOMPARE(enabled_structured_only(window), QStringList());
    QCOMPARE(label(window, "Label2"),
        QStringLiteral("Kontonummer,\nIhre Referenz (min. 10 Positionen)"));
    QCOMPARE(account->text(), QStringLiteral("DE89-3704-0044"));
    enter_into(account, QStringLiteral("3704-0044"));
    QCOMPARE(account->text(), QStringLiteral("0037040044"));
    QCOMPARE(window.settings_from_controls().col_reference, 21);
    QCOMPARE(window.settings_from_controls().mt940_format, format_unstructured);
}

void Form1Test::no_format_chosen_leaves_the_controls_and_the_account()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    pick(box(window, "ComboBox10"), format_structured);
    const QString structured_label = label(window, "Label2");

    type_into(box(window, "ComboBox10"), QStringLiteral("Struct"));
    QCOMPARE(box(window, "ComboBox10")->chosen(), -1);
    QCOMPARE(enabled_structured_only(window), structured_only);
    QCOMPARE(label(window, "Label2"), structured_label);
    QCOMPARE(edit(window, "Edit2")->text(), QStringLiteral("0123456789"));
    QCOMPARE(qt(window.settings_from_controls().account_number), QStringLiteral("0123456789"));

    // A language applied meanwhile changes the other texts but not the account label.
    trigger(window, "MenuItem11");
    QCOMPARE(child<QMenu>(window, "MenuItem1")->title(), QStringLiteral("Instellingen"));
    QCOMPARE(label(window, "Label2"), structured_label);
    window.close();
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[13], QStringLiteral("-1"));
}

void Form1Test::convert_refuses_an_account_number_the_format_cannot_hold()
{
    const Workplace place;
    const std::string csv = place.folder.write("example.csv", data_file("worked_example.csv"));
    const std::string output = place.folder.write("example.txt", "earlier\r\n");
    RecordingServices services;
    TForm1 window(services, site);
    choose_file(window, services, csv);
    trigger(window, "MenuItem4");
    enter_into(edit(window, "Edit2"), QStringLiteral("NL91ABNA0417164300"));

    click(window, "Button2");
    QCOMPARE(services.messages,
        QStringList { qt(account_message(AccountMisfit::beyond_format, "NL91ABNA0417164300",
            format_unstructured, as_language(3))) });
    QVERIFY(services.messages[0].contains(u"0000009104"_s));
    QCOMPARE(qt(read_file(output)), QStringLiteral("earlier\r\n"));
    QVERIFY(services.editor_paths.isEmpty());
    QCOMPARE(label(window, "LabelResult"), QString());

    // The structured format holds the IBAN whole.
    services.messages.clear();
    pick(box(window, "ComboBox10"), format_structured);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QVERIFY(qt(read_file(output)).contains(u":25:NL91ABNA0417164300\r\n"_s));
}

void Form1Test::default_settings_command()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    services.dialog_answers << QStringLiteral("/data/2015/export.csv");
    click(window, "Button1");
    trigger(window, "MenuItem6");
    pick(box(window, "ComboBox10"), format_structured);
    pick(box(window, "ComboBox1"), 16);
    pick(box(window, "ComboBox9"), 1);
    pick(box(window, "ComboBox11"), 1);
    type_into(box(window, "ComboBox2"), QStringLiteral("12"));
    type_into(box(window, "ComboBox16"), QStringLiteral("x"));
    enter_into(edit(window, "Edit2"), QStringLiteral("NL91ABNA0417164300"));
    type_into(edit(window, "Edit3"), QStringLiteral("C"));
    type_into(edit(window, "Edit4"), QStringLiteral("D"));
    type_into(edit(window, "Edit5"), QStringLiteral("Faktura "));

    services.yes_no_answers << true;
    trigger(window, "MenuItem8");
    ConversionSettings expected = settings_after_start(std::nullopt);
    expected.language_index = Language::polish;
    expected.last_csv_path = "/data/2015/export.csv";
    QCOMPARE(
        as_list(config_lines(window.settings_from_controls())), as_list(config_lines(expected)));
    QCOMPARE(edit(window, "Edit5")->text(), QStringLiteral("Factuur nr."));
    QCOMPARE(box(window, "ComboBox9")->currentText(), QStringLiteral("Miesięcznie"));
    QCOMPARE(box(window, "ComboBox2")->currentText(), QStringLiteral("1"));
    QCOMPARE(box(window, "ComboBox16")->currentText(), QStringLiteral("5"));
    // The format went back to unstructured, and the window shows it.
    QCOMPARE(enabled_structured_only(window), QStringList());
    QCOMPARE(label(window, "Label2"),
        QStringLiteral("Numer rachunku,\nTwój refference (min. 10 pozycji)"));
}

void Form1Test::typed_column_and_currency_texts()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    pick(box(window, "ComboBox10"), format_structured);
    const ConversionSettings before = window.settings_from_controls();

    type_into(box(window, "ComboBox2"), QStringLiteral("abc"));
    QCOMPARE(window.settings_from_controls().col_date, 0);
    type_into(box(window, "ComboBox2"), QStringLiteral("60"));
    QCOMPARE(window.settings_from_controls().col_date, 60);
    QCOMPARE(box(window, "ComboBox2")->chosen(), -1);
    type_into(box(window, "ComboBox2"), QStringLiteral("12 "));
    QCOMPARE(window.settings_from_controls().col_date, 0);

    pick(box(window, "ComboBox12"), 30);
    ConversionSettings expected = before;
    expected.col_date = 0;
    expected.col_reference = 31;
    QCOMPARE(
        as_list(config_lines(window.settings_from_controls())), as_list(config_lines(expected)));

    type_into(box(window, "ComboBox1"), QStringLiteral("usd"));
    ConversionSettings typed = window.settings_from_controls();
    QCOMPARE(qt(typed.currency_code), QStringLiteral("usd"));
    QCOMPARE(typed.currency_index, -1);
    // Leaving the box with an entry's exact text picks that entry.
    enter_into(box(window, "ComboBox1")->lineEdit(), QStringLiteral("USD"));
    typed = window.settings_from_controls();
    QCOMPARE(qt(typed.currency_code), QStringLiteral("USD"));
    QCOMPARE(typed.currency_index, 16);
    enter_into(box(window, "ComboBox1")->lineEdit(), QStringLiteral("XYZ"));
    QCOMPARE(window.settings_from_controls().currency_index, -1);
    window.close();
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[8], QStringLiteral("-1"));
}

void Form1Test::file_selection_and_the_starting_folder()
{
    const Workplace place;
    const QString start_folder = QDir::currentPath();
    const QString first = QDir(start_folder).filePath(QStringLiteral("bank/2015/Download.CSV"));
    {
        RecordingServices services;
        TForm1 window(services, site);
        services.dialog_answers << first << QString();
        click(window, "Button1");
        QCOMPARE(edit(window, "Edit1")->text(), first);
        // Cancelled: everything stays as the first choice left it.
        click(window, "Button1");
        QCOMPARE(edit(window, "Edit1")->text(), first);
        QCOMPARE(services.dialog_folders,
            (QStringList { start_folder, start_folder + QStringLiteral("/bank/2015") }));
        QCOMPARE(services.dialog_filters,
            (QStringList(2, QStringLiteral("Paypal comma seperated values *.csv (*.csv)"))));
        window.close();
    }
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[17], first);

    // The next run starts the dialog in the folder chosen last; the chosen file is converted
    // into the name with its last three characters replaced.
    const std::string csv = place.folder.write("export.CSV", data_file("worked_example.csv"));
    RecordingServices services;
    TForm1 window(services, site);
    choose_file(window, services, csv);
    QCOMPARE(services.dialog_folders, QStringList { start_folder + QStringLiteral("/bank/2015") });
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(services.editor_paths, QStringList { qt(place.folder.file("export.txt")) });
    QVERIFY(place.exists("export.txt"));
}

void Form1Test::layout_check_fills_the_grid()
{
    const Workplace place;
    const std::string csv = write_layout_file(place);
    RecordingServices services;
    TForm1 window(services, site);
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    choose_file(window, services, csv);
    click(window, "Button4");
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(grid->cell(1, 1), QStringLiteral("\"Date\""));
    QCOMPARE(grid->cell(2, 1), QStringLiteral(" Time"));
    QCOMPARE(grid->cell(3, 1), QStringLiteral("Name"));
    QCOMPARE(grid->cell(4, 1), QString());
    QCOMPARE(grid->cell(1, 2), QStringLiteral("1"));
    QCOMPARE(grid->cell(50, 2), QStringLiteral("50"));
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // A language switch changes only the heading column.
    trigger(window, "MenuItem15");
    QCOMPARE(grid->cell(0, 0), QStringLiteral("Columna nr."));
    QCOMPARE(grid->cell(0, 1), QStringLiteral("Columna titulo"));
    QCOMPARE(grid->cell(0, 2), QStringLiteral("Segunda fila de datos"));
    QCOMPARE(grid->cell(1, 1), QStringLiteral("\"Date\""));
    QCOMPARE(grid->cell(50, 2), QStringLiteral("50"));
}

void Form1Test::unopenable_file_is_reported_and_the_layout_check_empties_the_grid()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    // The messages are those of the language in use.
    trigger(window, "MenuItem15");
    choose_file(window, services, write_layout_file(place));
    click(window, "Button4");
    QCOMPARE(services.messages, QStringList());

    // Said when chosen, and again by the layout check; the rows of the last file go at once.
    const QString no_input = qt(message_texts(as_language(7), site).msg_no_input_file);
    choose_file(window, services, place.folder.file("missing.csv"));
    QCOMPARE(services.messages, QStringList { no_input });
    QCOMPARE(label(window, "LabelRecognition"), QString());
    QCOMPARE(grid->cell(1, 1), QString());
    click(window, "Button4");
    QCOMPARE(services.messages, (QStringList { no_input, no_input }));
    QCOMPARE(grid->cell(1, 1), QString());
    QCOMPARE(grid->cell(50, 2), QString());
}

void Form1Test::layout_check_without_a_file()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    // What is typed into the path box is not the chosen file (and the box takes no typing).
    QTest::keyClicks(edit(window, "Edit1"), QStringLiteral("x.csv"));
    QCOMPARE(edit(window, "Edit1")->text(), QStringLiteral("*.csv"));
    click(window, "Button4");
    click(window, "Button2");
    const QString no_input = qt(message_texts(as_language(1), site).msg_no_input_file);
    QCOMPARE(services.messages, (QStringList { no_input, no_input }));
    QCOMPARE(child<LayoutGrid>(window, "StringGrid1")->cell(1, 1), QString());
    QVERIFY(services.editor_paths.isEmpty());
}

void Form1Test::convert_worked_example_in_both_orders()
{
    const Workplace place;
    const std::string csv = place.folder.write("example.csv", data_file("worked_example.csv"));
    const std::string output = place.folder.file("example.txt");
    RecordingServices services;
    TForm1 window(services, site);
    choose_file(window, services, csv);
    type_into(edit(window, "Edit5"), QStringLiteral("INVOICE"));

    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_ascending.txt")));
    QCOMPARE(services.editor_paths, QStringList { qt(output) });
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));
    QVERIFY(!services.busy_at_editor);

    pick(box(window, "ComboBox11"), 1);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_descending.txt")));
    QCOMPARE(services.editor_paths.size(), 2);
    QCOMPARE(qt(read_file(csv)), qt(data_file("worked_example.csv")));

    // An editor that cannot be started is reported; the file stays as written.
    services.editor_starts = false;
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    QVERIFY(services.messages[0].contains(qt(output)));
    QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_descending.txt")));
}

void Form1Test::pre_test_misfits_in_order()
{
    const Workplace place;
    const std::string csv = place.folder.write("misfits.csv",
        testing::export_file(
            { testing::payment("31-02-2015", "Ann", "eur", "abc", "x", "7", "") }));
    RecordingServices services;
    TForm1 window(services, site);
    trigger(window, "MenuItem11");
    choose_file(window, services, csv);
    click(window, "Button2");
    const QString mismatch = qt(message_texts(as_language(2), site).msg_column_mismatch);
    // One message names every misfit, and the result line says the same.
    const QString misfits
        = QStringLiteral("Date, Currency, Gross, Paypal fee, Balance: ") + mismatch;
    QCOMPARE(services.messages, QStringList { misfits });
    QCOMPARE(label(window, "LabelResult"), QStringLiteral("Niet omgezet: ") + misfits);
    QVERIFY(!place.exists("misfits.txt"));
    QVERIFY(services.editor_paths.isEmpty());
    // The pre-test is the conversion's first step, under the busy cursor.
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));

    // A column typed into its box and never confirmed is what the pre-test uses.
    services.messages.clear();
    const std::string good = place.folder.write("good.csv", data_file("worked_example.csv"));
    choose_file(window, services, good);
    type_into(box(window, "ComboBox2"), QStringLiteral("2"));
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList { QStringLiteral("Date: ") + mismatch });
    QVERIFY(!place.exists("good.txt"));
}

void Form1Test::fee_misfit_warns_and_the_fee_stops_the_conversion()
{
    const Workplace place;
    const std::string csv = place.folder.write("fee.csv",
        testing::export_file(
            { testing::payment("31-03-2023", "Alice", "EUR", "-10,00", "none", "1001", "90,00") }));
    RecordingServices services;
    TForm1 window(services, site);
    choose_file(window, services, csv);
    click(window, "Button2");
    // The pre-test only warns; the fee that does not read then stops the conversion.
    const QString warning = QStringLiteral(
        "Paypal fee: This column number might not match with the ones in the CSV file");
    const QString stopped
        = QStringLiteral("Line 2: the value \"none\" in column \"Fee\" is not an amount");
    QCOMPARE(services.messages, (QStringList { warning, stopped }));
    QCOMPARE(label(window, "LabelResult"),
        QStringLiteral("Not converted: ") + stopped + QStringLiteral(". ") + warning);
    QVERIFY(services.editor_paths.isEmpty());
    QVERIFY(!place.exists("fee.txt"));

    // A fee column beyond the rows only warns; the result line keeps the warning beside the
    // reason it led to.
    services.messages.clear();
    const std::string good = place.folder.write("good.csv", data_file("worked_example.csv"));
    choose_file(window, services, good);
    type_into(box(window, "ComboBox6"), QStringLiteral("50"));
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 2);
    QCOMPARE(services.messages[0], warning);
    QCOMPARE(label(window, "LabelResult"),
        QStringLiteral("Not converted: ") + services.messages[1] + QStringLiteral(" ") + warning);
    QVERIFY(!place.exists("good.txt"));
}

void Form1Test::no_record_of_the_currency()
{
    const Workplace place;
    const std::string csv = place.folder.write("usd.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "USD", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "GBP", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "USD", "100,00", "0,00", "1003", "100,00") }));
    const std::string earlier = place.folder.write("usd.txt", "earlier\r\n");
    RecordingServices services;
    TForm1 window(services, site);
    choose_file(window, services, csv);
    // A code the file has no row of, typed once the file is loaded.
    enter_into(box(window, "ComboBox1")->lineEdit(), QStringLiteral("EUR"));
    click(window, "Button2");
    // An earlier result stays as it was, and no temporary file is left beside it.
    QCOMPARE(qt(read_file(earlier)), QStringLiteral("earlier\r\n"));
    QCOMPARE(QDir(qt(place.folder.path().string())).entryList(QDir::Files | QDir::Hidden),
        (QStringList { u"usd.csv"_s, u"usd.txt"_s }));
    // The message names the currencies the file does hold.
    QCOMPARE(services.messages,
        QStringList { qt(message_texts(as_language(1), site).msg_no_records)
            + QStringLiteral(". Rows per currency in the file: USD 2, GBP 1.") });
    QCOMPARE(
        label(window, "LabelResult"), QStringLiteral("Not converted: ") + services.messages[0]);
    QVERIFY(services.editor_paths.isEmpty());
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));
}

void Form1Test::choosing_a_recognised_export_fills_the_column_boxes()
{
    const Workplace place;
    const std::string csv = place.folder.write("activity.csv", activity_export(bookings));
    const std::string custom = place.folder.write("custom.csv",
        "Date,Time,Name,Type,Status,Currency,Gross,Fee,Net,Balance\r\n"
        "28/02/2023,10:00:00,Carol,Payment,Completed,EUR,2.50,0.00,2.50,2.50\r\n"
        "15/03/2023,10:00:00,Bob,Payment,Completed,EUR,100.00,-2.50,97.50,100.00\r\n");
    RecordingServices services;
    TForm1 window(services, site);
    type_into(box(window, "ComboBox2"), QStringLiteral("3"));
    type_into(box(window, "ComboBox7"), QStringLiteral("12"));
    choose_file(window, services, csv);
    QCOMPARE(column_box_texts(window),
        (QStringList {
            u"1"_s, u"4"_s, u"7"_s, u"8"_s, u"9"_s, u"26"_s, u"30"_s, u"31"_s, u"13"_s, u"5"_s }));
    ConversionSettings in_effect = window.settings_from_controls();
    QCOMPARE(in_effect.col_date, 1);
    QCOMPARE(in_effect.col_invoice, 26);
    QCOMPARE(in_effect.col_balance, 30);
    QCOMPARE(label(window, "LabelRecognition"),
        QStringLiteral(
            "PayPal activity export, 41 columns, English, dates DD/MM/YYYY, oldest first"));
    // The line follows the language.
    trigger(window, "MenuItem11");
    QCOMPARE(label(window, "LabelRecognition"),
        QStringLiteral(
            "PayPal-activiteitenexport, 41 kolommen, Engels, datums DD/MM/YYYY, oudste eerst"));

    // The values an export lacks have no column.
    choose_file(window, services, custom);
    QCOMPARE(column_box_texts(window),
        (QStringList {
            u"1"_s, u"3"_s, u"6"_s, u"7"_s, u"8"_s, u""_s, u"10"_s, u""_s, u""_s, u"4"_s }));
    in_effect = window.settings_from_controls();
    QCOMPARE(in_effect.col_invoice, 0);
    QCOMPARE(in_effect.col_address, 0);
    QCOMPARE(in_effect.col_reference, 0);
    QCOMPARE(in_effect.col_balance, 10);
    QCOMPARE(label(window, "LabelRecognition"),
        QStringLiteral("PayPal-activiteitenexport (aangepast), 10 kolommen, Engels, datums "
                       "DD/MM/YYYY, oudste eerst"));
    QCOMPARE(services.messages, QStringList());
}

void Form1Test::choosing_an_unrecognised_file_keeps_the_column_boxes()
{
    const Workplace place;
    const std::string other = place.folder.write("other.csv", "foo,bar,baz\r\n1,2,3\r\n");
    const std::string settlement = place.folder.write(
        "settlement.csv", "\"RH\",\"2023/03/31 10:00:00 +0000\",\"A\",\"ABC123\",1\r\n");
    RecordingServices services;
    TForm1 window(services, site);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    type_into(box(window, "ComboBox2"), QStringLiteral("3"));
    pick(box(window, "ComboBox8"), 20);
    const QStringList before = column_box_texts(window);
    QCOMPARE(before[0], QStringLiteral("3"));
    QCOMPARE(before[6], QStringLiteral("21"));

    choose_file(window, services, other);
    QCOMPARE(column_box_texts(window), before);
    QCOMPARE(window.settings_from_controls().col_date, 3);
    QCOMPARE(label(window, "LabelRecognition"),
        QStringLiteral("Not recognised as a PayPal activity or statement export: the column "
                       "titles are not PayPal's. The column numbers as set are used."));
    QCOMPARE(services.messages, QStringList());

    // The longest explanations fit their place in every language.
    auto* recognition = child<QLabel>(window, "LabelRecognition");
    for (const std::string& file : { other, settlement }) {
        choose_file(window, services, file);
        QCOMPARE(column_box_texts(window), before);
        for (const LanguageMenuEntry& entry : language_menu) {
            trigger(window, entry.object_name.data());
            QVERIFY2(!recognition->text().isEmpty(), entry.object_name.data());
            QVERIFY2(recognition->heightForWidth(recognition->width()) <= recognition->height(),
                qPrintable(recognition->text()));
        }
    }
}

void Form1Test::oldest_first_export_converts_as_its_newest_first_twin()
{
    const Workplace place;
    const std::string oldest = place.folder.write("oldest.csv", activity_export(bookings));
    const std::string newest = place.folder.write(
        "newest.csv", activity_export(std::vector<Booking>(bookings.rbegin(), bookings.rend())));
    RecordingServices services;
    TForm1 window(services, site);
    for (const int order : { 0, 1 }) {
        pick(box(window, "ComboBox11"), order);
        choose_file(window, services, oldest);
        click(window, "Button2");
        choose_file(window, services, newest);
        QVERIFY(label(window, "LabelRecognition").endsWith(QStringLiteral(", newest first")));
        click(window, "Button2");
        const QString from_oldest = qt(read_file(place.folder.file("oldest.txt")));
        // Four rows and a fee entry in each of three monthly statements.
        QCOMPARE(from_oldest.count(QStringLiteral(":61:")), 7);
        QCOMPARE(from_oldest.count(QStringLiteral(":62F:")), 3);
        QVERIFY(from_oldest.contains(QStringLiteral(":62F:C230402EUR000000000109,20")));
        QCOMPARE(from_oldest, qt(read_file(place.folder.file("newest.txt"))));
    }
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(services.editor_paths.size(), 4);
}

void Form1Test::broken_balance_chain_is_reported_once_and_the_file_opens()
{
    const Workplace place;
    std::vector<Booking> broken = bookings;
    // Alice's row does not follow from Bob's; Dave's follows from Alice's.
    broken[2].balance = 9500;
    broken[3].balance = 11420;
    const std::string csv = place.folder.write("broken.csv", activity_export(broken));
    RecordingServices services;
    TForm1 window(services, site);
    choose_file(window, services, csv);
    click(window, "Button2");
    QCOMPARE(services.messages,
        QStringList { QStringLiteral(
            "1 booked row does not follow from the balance before it (CSV line 4). The MT940 "
            "file was written; compare this row with PayPal.") });
    QCOMPARE(services.editor_paths, QStringList { qt(place.folder.file("broken.txt")) });
    QVERIFY(place.exists("broken.txt"));
    QVERIFY2(label(window, "LabelResult")
                 .endsWith(QStringLiteral(". 1 row does not follow from the balance before it.")),
        qPrintable(label(window, "LabelResult")));
}

void Form1Test::output_that_would_overwrite_the_input_is_refused()
{
    const Workplace place;
    const std::string csv = place.folder.write("export.txt", data_file("worked_example.csv"));
    RecordingServices services;
    TForm1 window(services, site);
    choose_file(window, services, csv);
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    QVERIFY2(services.messages[0].contains(qt(csv)), qPrintable(services.messages[0]));
    QCOMPARE(
        label(window, "LabelResult"), QStringLiteral("Not converted: ") + services.messages[0]);
    QCOMPARE(qt(read_file(csv)), qt(data_file("worked_example.csv")));
    QVERIFY(services.editor_paths.isEmpty());
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));
}

void Form1Test::default_settings_asks_first_and_keeps_the_recognised_columns()
{
    const Workplace place;
    const std::string csv = place.folder.write("activity.csv", activity_export(bookings));
    RecordingServices services;
    TForm1 window(services, site);
    trigger(window, "MenuItem4");
    choose_file(window, services, csv);
    const QStringList recognised = column_box_texts(window);
    QCOMPARE(recognised[6], QStringLiteral("30"));
    type_into(box(window, "ComboBox2"), QStringLiteral("12"));
    type_into(edit(window, "Edit5"), QStringLiteral("Faktura "));

    // No keeps every setting as it is.
    services.yes_no_answers << false;
    trigger(window, "MenuItem8");
    QCOMPARE(services.questions, QStringList { qt(default_settings_question(as_language(3))) });
    QCOMPARE(box(window, "ComboBox2")->currentText(), QStringLiteral("12"));
    QCOMPARE(edit(window, "Edit5")->text(), QStringLiteral("Faktura "));

    // Yes resets them, but the columns are the loaded file's, not the designed ones.
    services.yes_no_answers << true;
    trigger(window, "MenuItem8");
    QCOMPARE(services.questions.size(), 2);
    QCOMPARE(column_box_texts(window), recognised);
    QCOMPARE(window.settings_from_controls().col_balance, 30);
    QCOMPARE(edit(window, "Edit5")->text(), QStringLiteral("Factuur nr."));
    QCOMPARE(services.messages, QStringList());
}

void Form1Test::format_switched_back_gives_the_account_number_as_typed()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    QLineEdit* account = edit(window, "Edit2");
    DropDownBox* format = box(window, "ComboBox10");

    pick(format, format_structured);
    enter_into(account, QStringLiteral("12345"));
    pick(format, format_unstructured);
    QCOMPARE(account->text(), QStringLiteral("0000012345"));
    QCOMPARE(qt(window.settings_from_controls().account_number), QStringLiteral("0000012345"));
    // Leaving the box unchanged confirms what it shows, not a new number.
    account->setFocus();
    QTest::keyClick(account, Qt::Key_Return);
    pick(format, format_structured);
    QCOMPARE(account->text(), QStringLiteral("12345"));
    QCOMPARE(qt(window.settings_from_controls().account_number), QStringLiteral("12345"));

    // Grouped digits typed for the unstructured format come back grouped.
    pick(format, format_unstructured);
    enter_into(account, QStringLiteral("12-34.56"));
    QCOMPARE(account->text(), QStringLiteral("0000123456"));
    pick(format, format_structured);
    QCOMPARE(account->text(), QStringLiteral("12-34.56"));
    pick(format, format_unstructured);
    QCOMPARE(account->text(), QStringLiteral("0000123456"));
}

void Form1Test::new_file_empties_the_grid_rows()
{
    const Workplace place;
    const std::string other = place.folder.write("activity.csv", activity_export(bookings));
    RecordingServices services;
    TForm1 window(services, site);
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    choose_file(window, services, write_layout_file(place));
    click(window, "Button4");
    QCOMPARE(grid->cell(1, 1), QStringLiteral("\"Date\""));
    QCOMPARE(grid->cell(1, 2), QStringLiteral("1"));

    choose_file(window, services, other);
    for (int column = 1; column <= LayoutGrid::data_columns; ++column)
        for (int row = 1; row <= LayoutGrid::data_rows; ++row)
            QCOMPARE(grid->cell(column, row), QString());
    QCOMPARE(grid->cell(0, 1), QStringLiteral("Column title"));
}

void Form1Test::language_menu_checks_the_language_in_use()
{
    const Workplace place;
    write_stored_config(place, { { 18, "4" } });
    RecordingServices services;
    TForm1 window(services, site);
    const auto checked = [&window] {
        QStringList names;
        for (const LanguageMenuEntry& entry : language_menu) {
            const auto* action = child<QAction>(window, std::string(entry.object_name).c_str());
            if (!action->isCheckable())
                names << QStringLiteral("not checkable: ") + action->objectName();
            if (action->isChecked())
                names << action->objectName();
        }
        return names;
    };
    // The language stored at the last close, as shown from the start.
    QCOMPARE(window.settings_from_controls().language_index, Language::french);
    QCOMPARE(checked(), QStringList { u"MenuItem5"_s });
    for (const LanguageMenuEntry& entry : language_menu) {
        trigger(window, std::string(entry.object_name).c_str());
        QCOMPARE(checked(), QStringList { qt(std::string(entry.object_name)) });
    }
    // Choosing the language in use again leaves it checked.
    trigger(window, "MenuItem15");
    QCOMPARE(checked(), QStringList { u"MenuItem15"_s });
}

void Form1Test::help_without_a_browser_says_where_the_page_is()
{
    const Workplace place;
    const QString help_folder = qt(place.folder.path().string()) + QStringLiteral("/help");
    RecordingServices services;
    services.browser_opens = false;
    TForm1 window(services, QUrl::fromLocalFile(help_folder).toString().toStdString());
    trigger(window, "MenuItem11");
    trigger(window, "MenuItem12");
    const QString page = QDir::toNativeSeparators(help_folder + QStringLiteral("/nl/index.html"));
    QCOMPARE(services.urls, QStringList { QUrl::fromLocalFile(page).toString() });
    QCOMPARE(services.messages,
        QStringList { qt(help_not_opened_message(page.toStdString(), as_language(2))) });
    QVERIFY(services.messages[0].endsWith(QStringLiteral(": ") + page));

    // About names the same pages, by their path.
    services.messages.clear();
    trigger(window, "MenuItem13");
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages[0].split(QLatin1Char('\n')).last(),
        QStringLiteral(" Help: ")
            + QDir::toNativeSeparators(help_folder + QStringLiteral("/index.html")));

    // A browser that takes the page leaves nothing to say.
    services.messages.clear();
    services.browser_opens = true;
    trigger(window, "MenuItem12");
    QCOMPARE(services.messages, QStringList());
}

void Form1Test::help_update_and_about()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    trigger(window, "MenuItem12");
    trigger(window, "MenuItem11");
    trigger(window, "MenuItem12");
    trigger(window, "MenuItem14");
    trigger(window, "MenuItem13");
    QCOMPARE(services.urls,
        (QStringList { qt(site) + QStringLiteral("/help/uk/"),
            qt(site) + QStringLiteral("/help/nl/"), qt(site) }));
    QCOMPARE(child<QAction>(window, "MenuItem13")->text(), QStringLiteral("Versie"));
    QCOMPARE(services.messages.size(), 1);
    const QStringList about = services.messages[0].split(QLatin1Char('\n'));
    QCOMPARE(about.size(), 4);
    QCOMPARE(about[2], QStringLiteral(" version 1.0"));
    QVERIFY(about[0].contains(QStringLiteral("the Kavrel developers"), Qt::CaseInsensitive));
    // The way to the project is where Help leads.
    QCOMPARE(about[3], QStringLiteral(" Help: ") + qt(site));
    for (const QString& line : about)
        QVERIFY(line.startsWith(QLatin1Char(' ')));
}

void Form1Test::texts_fit_in_every_language()
{
    const Workplace place;
    // A recognised export that converts, and a file whose explanation and failure are long.
    const std::string converts
        = place.folder.write("converts.csv", data_file("worked_example.csv"));
    const std::string fails = place.folder.write("fails.csv", "foo,bar,baz\r\n1,2,3\r\n");
    RecordingServices services;
    TForm1 window(services, site);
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

void Form1Test::tab_order_follows_the_design()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    const QStringList& designed = tab_order;
    // The chain also holds the parts of composite controls (the boxes' line edits); the order of
    // the designed controls is what counts.
    QStringList order;
    QWidget* start = edit(window, "Edit1");
    QWidget* next = start;
    do {
        if (designed.contains(next->objectName()) && !order.contains(next->objectName()))
            order << next->objectName();
        next = next->nextInFocusChain();
    } while (next != start);
    QCOMPARE(order, designed);
}

void Form1Test::tab_and_backtab_walk_past_the_grid()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site);
    // Structured, so that no control of the order is greyed.
    pick(box(window, "ComboBox10"), format_structured);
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
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    edit(window, "Edit1")->setFocus();
    QCOMPARE(focused(), QStringLiteral("Edit1"));
    for (qsizetype step = 1; step <= tab_order.size(); ++step) {
        press(Qt::Key_Tab);
        QCOMPARE(focused(), tab_order[step % tab_order.size()]);
    }
    for (qsizetype step = tab_order.size() - 1; step >= 0; --step) {
        press(Qt::Key_Backtab);
        QCOMPARE(focused(), tab_order[step]);
    }

    // Greyed boxes are passed over.
    pick(box(window, "ComboBox10"), format_unstructured);
    box(window, "ComboBoxOutput")->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Edit3"));
    press(Qt::Key_Backtab);
    QCOMPARE(focused(), QStringLiteral("ComboBoxOutput"));
}

void Form1Test::enter_presses_the_focused_button()
{
    const Workplace place;
    const std::string csv = place.folder.write("example.csv", data_file("worked_example.csv"));
    RecordingServices services;
    TForm1 window(services, site);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto press_on = [&window](const char* button, Qt::Key key) {
        child<QPushButton>(window, button)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
    };

    services.dialog_answers << qt(csv);
    press_on("Button1", Qt::Key_Return);
    QCOMPARE(edit(window, "Edit1")->text(), qt(csv));
    press_on("Button4", Qt::Key_Enter);
    QCOMPARE(child<LayoutGrid>(window, "StringGrid1")->cell(1, 1), QStringLiteral("\"Datum\""));
    press_on("Button2", Qt::Key_Return);
    QCOMPARE(services.editor_paths, QStringList { qt(place.folder.file("example.txt")) });
    QCOMPARE(services.messages, QStringList());
}

void Form1Test::result_line_says_what_convert_did()
{
    const Workplace place;
    const std::string csv = place.folder.write("example.csv", data_file("worked_example.csv"));
    const QString output = qt(place.folder.file("example.txt"));
    RecordingServices services;
    TForm1 window(services, site);
    auto* result = child<QLabel>(window, "LabelResult");
    QCOMPARE(result->textInteractionFlags(), Qt::TextSelectableByMouse);
    QCOMPARE(result->text(), QString());

    choose_file(window, services, csv);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    // Three rows in two months.
    QCOMPARE(result->text(),
        QStringLiteral("Converted: 3 records taken, 2 statements written to ") + output
            + QStringLiteral(". The balances follow from row to row."));
    trigger(window, "MenuItem4");
    QCOMPARE(result->text(),
        QStringLiteral("Umgewandelt: 3 Datensätze übernommen, 2 Kontoauszüge in ") + output
            + QStringLiteral(" geschrieben. Die Salden schließen Zeile für Zeile aneinander an."));

    // A failure gives the reason of its message box.
    std::filesystem::remove(csv);
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(result->text(), QStringLiteral("Nicht umgewandelt: ") + services.messages[0]);
    trigger(window, "MenuItem10");
    QCOMPARE(result->text(),
        QStringLiteral("Not converted: ")
            + qt(message_texts(as_language(1), site).msg_no_input_file));

    // Another file's result is not this one's.
    choose_file(window, services, place.folder.write("other.csv", data_file("worked_example.csv")));
    QCOMPARE(result->text(), QString());
}

void Form1Test::grid_names_the_columns_in_use()
{
    const Workplace place;
    const std::string csv = place.folder.write("example.csv", data_file("worked_example.csv"));
    RecordingServices services;
    TForm1 window(services, site);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    const auto headings = [grid](std::initializer_list<int> columns) {
        QStringList texts;
        for (const int column : columns)
            texts << grid->cell(column, 0);
        return texts;
    };
    // The structured-only columns (15, 13, 5) are not in use while the format leaves them out.
    QCOMPARE(headings({ 1, 2, 4, 5, 7, 8, 9, 13, 15, 33, 36 }),
        (QStringList { u"1 Date"_s, u"2"_s, u"4 Name"_s, u"5"_s, u"7 Currency"_s, u"8 Gross"_s,
            u"9 Paypal fee"_s, u"13"_s, u"15"_s, u"33 Invoice nr."_s, u"36 Balance"_s }));

    // Each box's tooltip is its column's title in the chosen file.
    choose_file(window, services, csv);
    QCOMPARE(box(window, "ComboBox2")->toolTip(), QStringLiteral("Datum"));
    QCOMPARE(box(window, "ComboBox8")->toolTip(), QStringLiteral("Saldo"));
    QCOMPARE(box(window, "ComboBox12")->toolTip(), QStringLiteral("Transactiereferentie"));
    type_into(box(window, "ComboBox2"), QStringLiteral("3"));
    QCOMPARE(box(window, "ComboBox2")->toolTip(), QStringLiteral("Tijdzone"));
    type_into(box(window, "ComboBox2"), QStringLiteral("41"));
    QCOMPARE(box(window, "ComboBox2")->toolTip(), QString());
    QCOMPARE(grid->cell(41, 0), QStringLiteral("41 Date"));

    // The layout check shows the first column in use at the left edge.
    type_into(box(window, "ComboBox2"), QStringLiteral("5"));
    click(window, "Button4");
    QCOMPARE(grid->columnAt(0), 3);
    QCOMPARE(
        headings({ 1, 4, 5, 41 }), (QStringList { u"1"_s, u"4 Name"_s, u"5 Date"_s, u"41"_s }));

    // Structured: two settings may share a column; a long heading widens its column.
    pick(box(window, "ComboBox10"), format_structured);
    QCOMPARE(headings({ 5, 13, 15 }),
        (QStringList { u"5 Date, Type of transaction"_s, u"13 Transaction reference"_s,
            u"15 Address counterpart"_s }));
    QVERIFY(grid->columnWidth(12)
        >= grid->horizontalHeader()->fontMetrics().horizontalAdvance(grid->cell(13, 0)));
    QCOMPARE(grid->columnWidth(1), 105);
    trigger(window, "MenuItem5");
    QCOMPARE(
        headings({ 5, 36 }), (QStringList { u"5 Date, Type de transaction"_s, u"36 Balance"_s }));
    trigger(window, "MenuItem4");
    QCOMPARE(grid->cell(5, 0), QStringLiteral("5 Datum, Art von Transaktion"));
}

void Form1Test::dropped_csv_file_is_loaded()
{
    const Workplace place;
    const std::string csv = place.folder.write("Export.CSV", activity_export(bookings));
    const std::string other = place.folder.write("other.csv", data_file("worked_example.csv"));
    const std::string text = place.folder.write("notes.txt", "x\r\n");
    RecordingServices services;
    TForm1 window(services, site);
    QVERIFY(window.acceptDrops());

    // A file manager offers the path as text as well: an edit box would take that.
    const auto files = [](std::initializer_list<QUrl> urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        data->setText(urls.begin()->toString());
        return data;
    };
    const auto local = [](const std::string& path) { return QUrl::fromLocalFile(qt(path)); };
    const auto drag_enter = [](QWidget* target, const QMimeData& data) {
        QDragEnterEvent event(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    const auto drop = [](QWidget* target, const QMimeData& data) {
        QDropEvent event(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };

    QVERIFY(!drag_enter(&window, *files({ local(text) })));
    QVERIFY(!drag_enter(&window, *files({ local(csv), local(other) })));
    QVERIFY(!drag_enter(&window, *files({ QUrl(QStringLiteral("https://example.org/a.csv")) })));
    QMimeData plain;
    plain.setText(QStringLiteral("some text"));
    QVERIFY(!drag_enter(&window, plain));
    QVERIFY(!drop(&window, *files({ local(text) })));
    QCOMPARE(edit(window, "Edit1")->text(), QStringLiteral("*.csv"));

    const auto csv_drag = files({ local(csv) });
    QVERIFY(drag_enter(&window, *csv_drag));
    QVERIFY(drop(&window, *csv_drag));
    QCOMPARE(edit(window, "Edit1")->text(), qt(csv));
    QVERIFY(label(window, "LabelRecognition").startsWith(QStringLiteral("PayPal activity export")));
    QCOMPARE(column_box_texts(window),
        (QStringList {
            u"1"_s, u"4"_s, u"7"_s, u"8"_s, u"9"_s, u"26"_s, u"30"_s, u"31"_s, u"13"_s, u"5"_s }));

    // Over an edit box the file is still loaded, and the box keeps its text.
    QLineEdit* account = edit(window, "Edit2");
    const auto other_drag = files({ local(other) });
    QVERIFY(drag_enter(account, *other_drag));
    QVERIFY(drop(account, *other_drag));
    QCOMPARE(account->text(), QStringLiteral("0123456789"));
    QCOMPARE(edit(window, "Edit1")->text(), qt(other));
    QVERIFY(services.dialog_folders.isEmpty());
    QCOMPARE(services.messages, QStringList());

    click(window, "Button2");
    QCOMPARE(services.editor_paths, QStringList { qt(place.folder.file("other.txt")) });
    window.close();
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[17], qt(other));
}

void Form1Test::failed_save_at_close_is_said_before_closing()
{
    const Workplace place;
    // A folder in the file's place can be neither read nor replaced.
    std::filesystem::create_directory(place.folder.file(config_file_name));
    RecordingServices services;
    TForm1 window(services, site);
    trigger(window, "MenuItem6");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(services.messages.size(), 1);

    QList<bool> shown_while_said;
    services.on_message = [&](const QString&) { shown_while_said << window.isVisible(); };
    trigger(window, "MenuItem3");
    QVERIFY(!window.isVisible());
    QCOMPARE(services.messages.size(), 2);
    QCOMPARE(shown_while_said, QList<bool> { true });
    QVERIFY2(
        services.messages[1].startsWith(QStringLiteral("Nie można zapisać pliku Kavrel.cfg (")),
        qPrintable(services.messages[1]));
    const Status saved
        = write_config(config_file_name, config_lines(window.settings_from_controls()));
    QVERIFY(!saved);
    QCOMPARE(services.messages[1],
        qt(config_save_error_message(
            with_reason_in(saved.error(), as_language(5)), as_language(5))));
}

void Form1Test::dialect_choice_converts_and_is_kept()
{
    const Workplace place;
    const std::string csv = place.folder.write("example.csv", data_file("worked_example.csv"));
    const std::string output = place.folder.file("example.txt");
    {
        RecordingServices services;
        TForm1 window(services, site);
        DropDownBox* dialect = box(window, "ComboBoxDialect");
        QCOMPARE(label(window, "LabelDialect"), QStringLiteral("MT940 dialect"));
        QCOMPARE(dialect->chosen(), dialect_designed);
        QCOMPARE(dialect->currentText(), QStringLiteral("as designed (:940:)"));

        choose_file(window, services, csv);
        type_into(edit(window, "Edit5"), QStringLiteral("INVOICE"));
        click(window, "Button2");
        QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_ascending.txt")));
        pick(dialect, dialect_standard);
        QCOMPARE(window.settings_from_controls().mt940_dialect, dialect_standard);
        click(window, "Button2");
        const QString standard = qt(read_file(output));
        QVERIFY2(standard.startsWith(QStringLiteral(":20:")), qPrintable(standard.left(40)));
        QVERIFY(!standard.contains(QStringLiteral(":940:")));
        QCOMPARE(services.messages, QStringList());

        trigger(window, "MenuItem5");
        QCOMPARE(dialect->chosen(), dialect_standard);
        QCOMPARE(dialect->currentText(), QStringLiteral("standard (tous les logiciels)"));
        QCOMPARE(label(window, "LabelDialect"), QStringLiteral("Dialecte MT940"));
        window.close();
    }
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[20], QStringLiteral("1"));

    RecordingServices services;
    TForm1 window(services, site);
    QCOMPARE(box(window, "ComboBoxDialect")->chosen(), dialect_standard);
    services.yes_no_answers << true;
    trigger(window, "MenuItem8");
    QCOMPARE(box(window, "ComboBoxDialect")->chosen(), dialect_designed);
    QCOMPARE(window.settings_from_controls().mt940_dialect, dialect_designed);
}

void Form1Test::currency_box_offers_the_currencies_of_the_file()
{
    const Workplace place;
    const std::string titles
        = "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net,Balance\r\n";
    const std::string csv = place.folder.write("czk.csv",
        titles + "13/03/2023,10:00:00,CET,Ann,Payment,Completed,THB,5.00,0.00,5.00,5.00\r\n"
            + "14/03/2023,10:00:00,CET,Bob,Payment,Completed,CZK,1000.00,0.00,1000.00,1000.00\r\n"
            + "15/03/2023,10:00:00,CET,Cid,Payment,Completed,EUR,10.00,0.00,10.00,10.00\r\n"
            + "16/03/2023,10:00:00,CET,Dan,Payment,Completed,CZK,-250.00,-5.00,-255.00,745.00\r\n"
            + "17/03/2023,10:00:00,CET,Eve,Payment,Completed,CZK,1.00,0.00,1.00,746.00\r\n");
    const std::string usd = place.folder.write("usd.csv",
        titles + "13/03/2023,10:00:00,CET,Ann,Payment,Completed,USD,5.00,0.00,5.00,5.00\r\n");
    RecordingServices services;
    TForm1 window(services, site);
    DropDownBox* currencies = box(window, "ComboBox1");
    const auto entries = [&] {
        QStringList texts;
        for (int entry = 0; entry < currencies->count(); ++entry)
            texts << currencies->itemText(entry);
        return texts;
    };
    choose_file(window, services, csv);
    // Most rows first; the code chosen before stays chosen.
    QCOMPARE(entries(),
        (QStringList {
            u"CZK (3 rows)"_s, u"THB (1 row)"_s, u"EUR (1 row)"_s, u"All currencies"_s }));
    QCOMPARE(currencies->currentText(), QStringLiteral("EUR (1 row)"));
    QCOMPARE(qt(window.settings_from_controls().currency_code), QStringLiteral("EUR"));
    QCOMPARE(window.settings_from_controls().currency_index, 4);

    // A code outside the currency list converts and is stored as none of its entries.
    pick(currencies, 0);
    QCOMPARE(qt(window.settings_from_controls().currency_code), QStringLiteral("CZK"));
    QCOMPARE(window.settings_from_controls().currency_index, -1);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    const QString written = qt(read_file(place.folder.file("czk.txt")));
    QVERIFY2(
        written.contains(QStringLiteral(":62F:C230317CZK000000000746,00")), qPrintable(written));

    trigger(window, "MenuItem5");
    QCOMPARE(entries(),
        (QStringList { u"CZK (3 lignes)"_s, u"THB (1 ligne)"_s, u"EUR (1 ligne)"_s,
            u"Toutes les devises"_s }));
    QCOMPARE(currencies->currentText(), QStringLiteral("CZK (3 lignes)"));
    trigger(window, "MenuItem10");

    // Typing a code and leaving the box picks its entry.
    enter_into(currencies->lineEdit(), QStringLiteral("THB"));
    QCOMPARE(currencies->chosen(), 1);
    QCOMPARE(qt(window.settings_from_controls().currency_code), QStringLiteral("THB"));

    // A file without the chosen code chooses its main one.
    pick(currencies, 2);
    choose_file(window, services, usd);
    QCOMPARE(entries(), (QStringList { u"USD (1 row)"_s, u"All currencies"_s }));
    QCOMPARE(currencies->chosen(), 0);
    // A code the file holds none of, shown once the file is loaded, says so in its entry.
    services.yes_no_answers << true;
    trigger(window, "MenuItem8");
    QCOMPARE(entries(), (QStringList { u"USD (1 row)"_s, u"All currencies"_s, u"EUR (0 rows)"_s }));
    QCOMPARE(currencies->chosen(), 2);
    QCOMPARE(window.settings_from_controls().currency_index, 4);

    // Without a file the box offers the currency list again.
    choose_file(window, services, place.folder.file("missing.csv"));
    QCOMPARE(currencies->count(), 17);
    QCOMPARE(currencies->currentText(), QStringLiteral("EUR"));
    QCOMPARE(currencies->chosen(), 4);
    window.close();
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[8], QStringLiteral("4"));
}

void Form1Test::file_without_the_chosen_currency_chooses_its_main_one()
{
    const Workplace place;
    const std::string usd = place.folder.write("usd.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "USD", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "GBP", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "USD", "100,00", "0,00", "1003", "100,00") }));
    RecordingServices services;
    TForm1 window(services, site);
    DropDownBox* currencies = box(window, "ComboBox1");
    QCOMPARE(currencies->currentText(), QStringLiteral("EUR"));
    choose_file(window, services, usd);
    QCOMPARE(currencies->currentText(), QStringLiteral("USD (2 rows)"));
    QVERIFY2(label(window, "LabelRecognition")
                 .endsWith(u" The file holds no EUR: USD, its main currency, is chosen."_s),
        qPrintable(label(window, "LabelRecognition")));
    for (const LanguageMenuEntry& entry : language_menu) {
        trigger(window, entry.object_name.data());
        const QString line = label(window, "LabelRecognition");
        QVERIFY2(line.contains(u"EUR"_s) && line.contains(u"USD"_s) && !line.contains(u'{'),
            qPrintable(line));
    }
    trigger(window, "MenuItem10");
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QVERIFY(label(window, "LabelResult").startsWith(u"Converted: 2 records taken"_s));

    // Once the user picks a currency, the line no longer speaks of the one replaced; a file that
    // holds the chosen currency keeps it.
    pick(currencies, 1);
    QVERIFY(!label(window, "LabelRecognition").contains(u"EUR"_s));
    choose_file(window, services, usd);
    QCOMPARE(currencies->currentText(), QStringLiteral("GBP (1 row)"));
    QVERIFY(!label(window, "LabelRecognition").contains(u"GBP"_s));
}

void Form1Test::all_currencies_converts_each_into_its_own_file()
{
    const Workplace place;
    const std::string csv = place.folder.write("history.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "EUR", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "USD", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "EUR", "100,00", "0,00", "1003", "100,00") }));
    RecordingServices services;
    TForm1 window(services, site);
    DropDownBox* currencies = box(window, "ComboBox1");
    choose_file(window, services, csv);
    QCOMPARE(currencies->itemText(2), QStringLiteral("All currencies"));
    pick(currencies, 2);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QVERIFY(!place.exists("history.txt"));
    const std::string eur = read_file(place.folder.file("history_EUR.txt"));
    const std::string usd = read_file(place.folder.file("history_USD.txt"));
    QVERIFY2(
        eur.find(":62F:C230331EUR") != std::string::npos && eur.find("USD") == std::string::npos,
        eur.c_str());
    QVERIFY2(
        usd.find(":62F:C230330USD") != std::string::npos && usd.find("EUR") == std::string::npos,
        usd.c_str());
    // A line per currency, naming its file.
    const QStringList lines = label(window, "LabelResult").split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(u"EUR: Converted: 2 records taken"_s)
            && lines[0].contains(qt(place.folder.file("history_EUR.txt"))),
        qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(u"USD: Converted: 1 record taken"_s)
            && lines[1].contains(qt(place.folder.file("history_USD.txt"))),
        qPrintable(lines[1]));
    trigger(window, "MenuItem5");
    QCOMPARE(currencies->currentText(), QStringLiteral("Toutes les devises"));
    QVERIFY(label(window, "LabelResult").startsWith(u"EUR: "_s));
    trigger(window, "MenuItem10");

    // Kavrel.cfg keeps the file's main currency, which the next start shows.
    window.close();
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[8], QStringLiteral("4"));
    TForm1 next(services, site);
    QCOMPARE(box(next, "ComboBox1")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(services.messages, QStringList());
}

void Form1Test::file_in_an_encoding_that_is_not_read_is_named()
{
    const Workplace place;
    std::string utf32 = std::string("\xFF\xFE\0\0", 4);
    for (const char c : std::string("Date,Name\r\n"))
        utf32 += std::string(1, c) + std::string(3, '\0');
    const std::string csv = place.folder.write("utf32.csv", utf32);
    RecordingServices services;
    TForm1 window(services, site);
    const QString expected = QStringLiteral("Unable to read file \"") + qt(csv)
        + QStringLiteral("\": it is written in UTF-32 (little-endian), which Kavrel does not "
                         "read; save it as CSV (UTF-8)");
    choose_file(window, services, csv);
    QCOMPARE(services.messages, QStringList { expected });
    click(window, "Button4");
    QCOMPARE(services.messages, (QStringList { expected, expected }));
    click(window, "Button2");
    QCOMPARE(services.messages, (QStringList { expected, expected, expected }));
    QVERIFY(!place.exists("utf32.txt"));
}

void Form1Test::date_order_choice_converts_and_is_not_kept()
{
    const Workplace place;
    // 1 and 2 March in an English export with CET: the dates read both ways.
    const std::string csv = place.folder.write("march.csv",
        activity_export(
            { { "01/03/2026", "Ann", 500, 0, 500 }, { "02/03/2026", "Bob", 200, 0, 700 } }));
    const std::string output = place.folder.file("march.txt");
    {
        RecordingServices services;
        TForm1 window(services, site);
        DropDownBox* dates = box(window, "ComboBoxDateForm");
        QCOMPARE(dates->chosen(), 0);
        QCOMPARE(dates->currentText(), QStringLiteral("Dates: from the file"));
        choose_file(window, services, csv);
        QVERIFY2(label(window, "LabelRecognition")
                     .contains(QStringLiteral("dates DD/MM/YYYY or MM/DD/YYYY")),
            qPrintable(label(window, "LabelRecognition")));

        click(window, "Button2");
        QVERIFY(!std::filesystem::exists(output));
        QCOMPARE(services.messages.size(), 1);
        QVERIFY2(services.messages[0].startsWith(
                     QStringLiteral("The order of day and month cannot be told from the file")),
            qPrintable(services.messages[0]));
        QCOMPARE(
            label(window, "LabelResult"), QStringLiteral("Not converted: ") + services.messages[0]);

        pick(dates, 1);
        QVERIFY2(
            label(window, "LabelRecognition").contains(QStringLiteral("dates DD/MM/YYYY (chosen)")),
            qPrintable(label(window, "LabelRecognition")));
        click(window, "Button2");
        QVERIFY(read_file(output).find(":62F:C260302EUR000000000007,00\r\n") != std::string::npos);
        QVERIFY2(label(window, "LabelResult")
                     .startsWith(QStringLiteral("Converted: 2 records taken, 1 statement written")),
            qPrintable(label(window, "LabelResult")));

        trigger(window, "MenuItem4");
        QCOMPARE(dates->chosen(), 1);
        QCOMPARE(dates->currentText(), QStringLiteral("Daten: T/M/J"));
        window.close();
    }
    // Not a setting: the next start reads the dates from the file again.
    RecordingServices services;
    TForm1 window(services, site);
    QCOMPARE(box(window, "ComboBoxDateForm")->chosen(), 0);
}

void Form1Test::output_format_choice_converts_and_is_kept()
{
    const Workplace place;
    const std::string csv = place.folder.write("history.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "EUR", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "USD", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "EUR", "100,00", "0,00", "1003", "100,00") }));
    const auto written
        = [&place](const char* name) { return qt(read_file(place.folder.file(name))); };
    {
        RecordingServices services;
        TForm1 window(services, site);
        DropDownBox* output = box(window, "ComboBoxOutput");
        QCOMPARE(label(window, "LabelOutput"), QStringLiteral("Output format"));
        QCOMPARE(output->chosen(), output_mt940);
        QCOMPARE(output->currentText(), QStringLiteral("MT940 (.txt)"));
        choose_file(window, services, csv);

        const struct {
            std::int32_t format;
            const char* file;
            QString start;
        } cases[] = {
            { output_ofx, "history.ofx", u"OFXHEADER:100"_s },
            { output_mt940, "history.txt", u":940:"_s },
            { output_camt053, "history.xml", u"<?xml"_s },
        };
        for (const auto& c : cases) {
            pick(output, c.format);
            QCOMPARE(window.settings_from_controls().output_format, c.format);
            click(window, "Button2");
            const QString path = qt(place.folder.file(c.file));
            QVERIFY2(written(c.file).startsWith(c.start), c.file);
            QVERIFY2(label(window, "LabelResult").contains(path), c.file);
            QCOMPARE(services.editor_paths.back(), path);
        }
        // The preview summarises the same statements whatever the format.
        QTRY_VERIFY(!child<StatementPreview>(window, "StatementPreview")->running());
        QCOMPARE(child<QTableView>(window, "PreviewTotals")->model()->index(0, 0).data(),
            QVariant(u"EUR"_s));

        // Each currency's own file takes the extension too.
        DropDownBox* currencies = box(window, "ComboBox1");
        pick(currencies, currencies->findText(QStringLiteral("All currencies")));
        click(window, "Button2");
        QVERIFY2(written("history_EUR.xml").contains(u"<Ccy>EUR</Ccy>"_s), "EUR");
        QVERIFY2(written("history_USD.xml").contains(u"<Ccy>USD</Ccy>"_s), "USD");
        QCOMPARE(services.messages, QStringList());

        trigger(window, "MenuItem4");
        QCOMPARE(label(window, "LabelOutput"), QStringLiteral("Ausgabeformat"));
        QCOMPARE(output->currentText(), QStringLiteral("camt.053 (.xml)"));
        trigger(window, "MenuItem10");
        window.close();
    }
    // After the dialect's line, which is written for it; a reader of the dialect alone reads the
    // designed one there.
    const QStringList lines = qt(place.config()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.mid(20), (QStringList { u"0"_s, u"1"_s, QString() }));

    // The command line with the same Kavrel.cfg writes the same statements; only the time the
    // file was made, which names the message too, differs.
    std::ostringstream out;
    std::ostringstream err;
    QCOMPARE(
        run_cli({ "--output", "camt053", "-o", place.folder.file("cli.xml"), csv }, out, err), 0);
    const QRegularExpression created(QStringLiteral("<CreDtTm>[^<]*</CreDtTm>|<MsgId>[0-9]{14}"));
    QCOMPARE(written("cli.xml").replace(created, QString()),
        written("history.xml").replace(created, QString()));

    RecordingServices services;
    {
        TForm1 next(services, site);
        QCOMPARE(box(next, "ComboBoxOutput")->chosen(), output_camt053);
        services.yes_no_answers << true;
        trigger(next, "MenuItem8");
        QCOMPARE(box(next, "ComboBoxOutput")->chosen(), output_mt940);
    }
    // Files written before the choice existed, or with a line this version does not know.
    const struct {
        const char* name;
        std::string dialect;
        std::string output;
        std::int32_t format;
    } stored[] = {
        { "the designed 20 lines", "", "", output_mt940 },
        { "a dialect line", "1", "", output_mt940 },
        { "OFX", "0", "2", output_ofx },
        { "a format not known", "0", "3", output_mt940 },
    };
    for (const auto& c : stored) {
        write_stored_config(place, { { 20, c.dialect }, { 21, c.output } });
        TForm1 window(services, site);
        QVERIFY2(box(window, "ComboBoxOutput")->chosen() == c.format, c.name);
    }
    QCOMPARE(services.messages, QStringList());
}

} // namespace kavrel

QTEST_MAIN(kavrel::Form1Test)
#include "form1_test.moc"
