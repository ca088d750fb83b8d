// The settings in the main window: Kavrel.cfg read at start and written at close, the default
// settings, and the controls whose change does more than the control shows.

#include "activity_export.h"
#include "layout_grid.h"
#include "recording_services.h"
#include "window_steps.h"
#include "workplace.h"

#include "../language_numbers.h"

#include "convert/outcome_messages.h"
#include "lang/io_messages.h"
#include "lang/messages.h"
#include "settings/config_file.h"

#include <QByteArray>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

Q_DECLARE_METATYPE(kavrel::ConversionSettings)

namespace kavrel {
namespace {

    using namespace Qt::StringLiterals;
    using namespace testing;

    const QByteArray first_start_config = QByteArray::fromStdString(data_file("first_start.cfg"));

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

} // namespace

class WindowSettingsTest final : public QObject {
    Q_OBJECT

private slots:
    void first_start_shows_the_defaults_in_english();
    void closing_writes_the_settings_by_either_way();
    void restart_in_french_structured();
    void stored_values_outside_the_lists();
    void unreadable_configuration_is_said_once_shown();
    void failed_save_at_close_is_said_before_closing();
    void shown_settings_are_read_back_data();
    void shown_settings_are_read_back();
    void format_change_greys_relabels_and_normalizes();
    void no_format_chosen_leaves_the_controls_and_the_account();
    void format_switched_back_gives_the_account_number_as_typed();
    void typed_column_and_currency_texts();
    void default_settings_command();
    void default_settings_asks_first_and_keeps_the_recognised_columns();
};

void WindowSettingsTest::first_start_shows_the_defaults_in_english()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

void WindowSettingsTest::closing_writes_the_settings_by_either_way()
{
    const Workplace place;
    {
        RecordingServices services;
        TForm1 window(services, site, place.config_path());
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
    TForm1 window(services, site, place.config_path());
    QCOMPARE(box(window, "ComboBox9")->currentText(), QStringLiteral("Daily"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    trigger(window, "MenuItem6");
    trigger(window, "MenuItem3");
    QVERIFY(!window.isVisible());
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[18], QStringLiteral("5"));
}

void WindowSettingsTest::restart_in_french_structured()
{
    const Workplace place;
    place.write_stored_config({ { 7, "NL91ABNA0417164300" }, { 13, "0" }, { 18, "4" } });

    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    QCOMPARE(box(window, "ComboBox10")->currentText(), QStringLiteral("Structured"));
    QCOMPARE(enabled_structured_only(window), structured_only);
    QCOMPARE(label(window, "Label2"),
        QStringLiteral("Numéro de compte,\nFormat IBAN (max. 30 positions)"));
    QCOMPARE(child<QMenu>(window, "MenuItem1")->title(), QStringLiteral("Paramètres"));
    QCOMPARE(box(window, "ComboBox9")->currentText(), QStringLiteral("Mensuel"));
    QCOMPARE(edit(window, "Edit2")->text(), QStringLiteral("NL91ABNA0417164300"));
    QCOMPARE(window.message_texts_in_use().help_url, site + "/help/fr/");
}

void WindowSettingsTest::stored_values_outside_the_lists()
{
    const Workplace place;
    place.write_stored_config({ { 0, "60" }, { 1, "0" }, { 2, "abc" }, { 7, "123456789012" },
        { 8, "-1" }, { 9, "5" }, { 13, "-1" }, { 14, "INVOICE" }, { 19, "-1" } });

    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

void WindowSettingsTest::unreadable_configuration_is_said_once_shown()
{
    const Workplace place;
    std::filesystem::create_directory(place.folder.file(config_file_name));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    QVERIFY(services.messages.isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(services.messages,
        QStringList { QStringLiteral(
            "Kavrel.cfg cannot be read (Is a directory); the default settings are used") });
    QCOMPARE(box(window, "ComboBox8")->currentText(), QStringLiteral("36"));
}

void WindowSettingsTest::failed_save_at_close_is_said_before_closing()
{
    const Workplace place;
    // A folder in the file's place can be neither read nor replaced.
    std::filesystem::create_directory(place.folder.file(config_file_name));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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
        = write_config(place.config_path(), config_lines(window.settings_from_controls()));
    QVERIFY(!saved);
    QCOMPARE(services.messages[1],
        qt(config_save_error_message(
            with_reason_in(saved.error(), as_language(5)), as_language(5))));
}

void WindowSettingsTest::shown_settings_are_read_back_data()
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

void WindowSettingsTest::shown_settings_are_read_back()
{
    QFETCH(ConversionSettings, shown);
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    window.show_settings(shown);
    const ConversionSettings read_back = window.settings_from_controls();
    QCOMPARE(as_list(config_lines(read_back)), as_list(config_lines(shown)));
    QCOMPARE(qt(read_back.currency_code), qt(shown.currency_code));
}

void WindowSettingsTest::format_change_greys_relabels_and_normalizes()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

void WindowSettingsTest::no_format_chosen_leaves_the_controls_and_the_account()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

void WindowSettingsTest::format_switched_back_gives_the_account_number_as_typed()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

void WindowSettingsTest::typed_column_and_currency_texts()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

void WindowSettingsTest::default_settings_command()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

void WindowSettingsTest::default_settings_asks_first_and_keeps_the_recognised_columns()
{
    const Workplace place;
    const std::string csv = place.folder.write("activity.csv", activity_export(bookings));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

} // namespace kavrel

QTEST_MAIN(kavrel::WindowSettingsTest)
#include "window_settings_test.moc"
