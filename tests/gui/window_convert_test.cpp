// Convert in the main window: the files it writes in each output format and dialect, what it
// refuses and why, and the result line that says what it did.

#include "activity_export.h"
#include "export_rows.h"
#include "recording_services.h"
#include "statement_preview.h"
#include "window_steps.h"
#include "workplace.h"

#include "../language_numbers.h"

#include "cli/cli.h"
#include "lang/account_messages.h"
#include "lang/messages.h"

#include <QDir>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace kavrel {
namespace {

    using namespace Qt::StringLiterals;
    using namespace testing;

} // namespace

// Drives the main window, TForm1, the way a user would: choose a CSV file, set boxes and fields,
// press Button2, then look at what came of it. Each test sets up a Workplace for the files and a
// RecordingServices that takes the place of message boxes, file dialogs, the editor and the busy
// cursor. The checks compare the written files with what the services recorded and with the text
// of LabelResult. The recorded lists grow with every click, so a test either clears them between
// steps or counts on from the earlier entries. Settings reach a second window through the
// configuration file, which is written when the first one closes.
class WindowConvertTest final : public QObject {
    Q_OBJECT

private slots:
    void convert_worked_example_in_both_orders();
    void result_line_says_what_convert_did();
    void convert_refuses_an_account_number_the_format_cannot_hold();
    void pre_test_misfits_in_order();
    void fee_misfit_warns_and_the_fee_stops_the_conversion();
    void no_record_of_the_currency();
    void oldest_first_export_converts_as_its_newest_first_twin();
    void broken_balance_chain_is_reported_once_and_the_file_opens();
    void output_that_would_overwrite_the_input_is_refused();
    void all_currencies_converts_each_into_its_own_file();
    void date_order_choice_converts_and_is_not_kept();
    void dialect_choice_converts_and_is_kept();
    void output_format_choice_converts_and_is_kept();
};

// Converts one file three times in the same window: in the order set at the start, with the order
// box changed, and with an editor that fails. The order box is the only control changed between
// the first two, so the difference between the two expected files comes from it alone.
void WindowConvertTest::convert_worked_example_in_both_orders()
{
    // The folder comes first, then the services, then the window. C++ destroys locals in reverse,
    // so the window is gone before the services and the folder it works with.
    const Workplace place;
    const std::string csv = place.write_example("example.csv");
    // The window is never told this path. It derives it from the input by putting .txt in place of
    // .csv, in the same folder.
    const std::string output = place.folder.file("example.txt");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    choose_file(window, services, csv);
    type_into(edit(window, "Edit5"), QStringLiteral("INVOICE"));

    click(window, "Button2");
    // Checked before the file, because a failed QCOMPARE ends the test and prints both sides: an
    // unexpected message then shows its own text instead of a missing file.
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_ascending.txt")));
    QCOMPARE(services.editor_paths, QStringList { qt(output) });
    // One true followed by one false: the busy cursor is set once and taken back once for the
    // whole conversion.
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));
    // The editor is started only after the busy cursor is gone, so the order of these two steps
    // matters.
    QVERIFY(!services.busy_at_editor);

    pick(box(window, "ComboBox11"), 1);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_descending.txt")));
    // The list still holds the path from the first conversion, so two entries mean that the second
    // one opened the editor again.
    QCOMPARE(services.editor_paths.size(), 2);
    // Two conversions have run by now and the input is still the same, character for character.
    QCOMPARE(qt(read_file(csv)), qt(data_file("worked_example.csv")));

    // An editor that cannot be started is reported; the file stays as written.
    services.editor_starts = false;
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    // The message has to name the output file, since without the editor it is the user's way to
    // find it.
    QVERIFY(services.messages[0].contains(qt(output)));
    QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_descending.txt")));
}

// Follows LabelResult through its whole life: empty at the start, filled by a success, replaced by
// a failure, retold in another language and emptied by the next choice of file.
void WindowConvertTest::result_line_says_what_convert_did()
{
    const Workplace place;
    const std::string csv = place.write_example("example.csv");
    const QString output = qt(place.folder.file("example.txt"));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // The label is looked up once and read again after each step; the window keeps the same label
    // object and only changes its text.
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
    // No second conversion runs here. The window keeps the outcome itself, not just its sentence,
    // so a language switch can tell it again with the same counts and path.
    trigger(window, "MenuItem4");
    QCOMPARE(result->text(),
        QStringLiteral("Umgewandelt: 3 Datensätze übernommen, 2 Kontoauszüge in ") + output
            + QStringLiteral(" geschrieben. Die Salden schließen Zeile für Zeile aneinander an."));

    // A failure gives the reason of its message box.
    std::filesystem::remove(csv);
    // The path is still in the window, but the file behind it is gone. Convert opens the input
    // afresh on each click, so this one fails although the same file converted before.
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(result->text(), QStringLiteral("Nicht umgewandelt: ") + services.messages[0]);
    // The recorded message stays in German, the language it was shown in, so the English reason
    // has to be fetched from the message table for the comparison.
    trigger(window, "MenuItem10");
    QCOMPARE(result->text(),
        QStringLiteral("Not converted: ")
            + qt(message_texts(as_language(1), site).msg_no_input_file));

    // Another file's result is not this one's.
    choose_file(window, services, place.write_example("other.csv"));
    // Choosing a file is enough to empty the line; no conversion of the new file is needed.
    QCOMPARE(result->text(), QString());
}

// Covers an account number that fits one format and not the other. The refusal has to come before
// the output is touched, and switching the format must be all it takes to go on.
void WindowConvertTest::convert_refuses_an_account_number_the_format_cannot_hold()
{
    const Workplace place;
    const std::string csv = place.write_example("example.csv");
    // An output file from before is put in place, so that the test can tell a refusal that leaves
    // it alone from one that empties or replaces it.
    const std::string output = place.folder.write("example.txt", "earlier\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    choose_file(window, services, csv);
    trigger(window, "MenuItem4");
    enter_into(edit(window, "Edit2"), QStringLiteral("NL91ABNA0417164300"));

    click(window, "Button2");
    // The expected text is built by the same function the program uses, here for language 3,
    // German, as chosen from the menu above.
    QCOMPARE(services.messages,
        QStringList { qt(account_message(AccountMisfit::beyond_format, "NL91ABNA0417164300",
            format_unstructured, as_language(3))) });
    // The first ten characters of the IBAN, NL91ABNA04, contain the digits 9104. Filled up with
    // zeros to ten places they give 0000009104, and the message has to show that number.
    QVERIFY(services.messages[0].contains(u"0000009104"_s));
    QCOMPARE(qt(read_file(output)), QStringLiteral("earlier\r\n"));
    QVERIFY(services.editor_paths.isEmpty());
    // Unlike the failures in the other tests, this refusal leaves the result line empty instead of
    // writing "Not converted" there.
    QCOMPARE(label(window, "LabelResult"), QString());

    // The structured format holds the IBAN whole.
    services.messages.clear();
    // Nothing but the format changes. The account number typed earlier stays in Edit2 and is used
    // again.
    pick(box(window, "ComboBox10"), format_structured);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    // The whole IBAN of 18 characters stands in field :25:, with nothing cut off or filled up
    // before the line end.
    QVERIFY(qt(read_file(output)).contains(u":25:NL91ABNA0417164300\r\n"_s));
}

// Gives the pre-test a row with five bad values and expects them in one message, in a fixed order.
// A second file then shows that the column numbers come from the boxes as they stand at the click.
void WindowConvertTest::pre_test_misfits_in_order()
{
    const Workplace place;
    // 31 February does not exist, the currency is in lower case, the gross amount and the fee are
    // letters and the balance is empty. The name and the number 7 raise no complaint, which leaves
    // five misfits.
    const std::string csv = place.folder.write("misfits.csv",
        testing::export_file(
            { testing::payment("31-02-2015", "Ann", "eur", "abc", "x", "7", "") }));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    trigger(window, "MenuItem11");
    choose_file(window, services, csv);
    click(window, "Button2");
    // Language 2 is Dutch, as chosen above. Only this part of the message is translated; the
    // column names in front of it stay English.
    const QString mismatch = qt(message_texts(as_language(2), site).msg_column_mismatch);
    // One message names every misfit, and the result line says the same.
    const QString misfits
        = QStringLiteral("Date, Currency, Gross, Paypal fee, Balance: ") + mismatch;
    QCOMPARE(services.messages, QStringList { misfits });
    QCOMPARE(label(window, "LabelResult"), QStringLiteral("Niet omgezet: ") + misfits);
    // A misfit in these columns stops the conversion before an output file exists, so there is
    // nothing to open either.
    QVERIFY(!place.exists("misfits.txt"));
    QVERIFY(services.editor_paths.isEmpty());
    // The pre-test is the conversion's first step, under the busy cursor.
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));

    // A column typed into its box and never confirmed is what the pre-test uses.
    services.messages.clear();
    const std::string good = place.write_example("good.csv");
    choose_file(window, services, good);
    // ComboBox2 holds the number of the date column. Column 2 of the example holds no dates, so
    // the file is sound and the setting alone causes the misfit.
    type_into(box(window, "ComboBox2"), QStringLiteral("2"));
    click(window, "Button2");
    // Only Date is named: the other columns keep their numbers and still fit.
    QCOMPARE(services.messages, QStringList { QStringLiteral("Date: ") + mismatch });
    QVERIFY(!place.exists("good.txt"));
}

// A misfit in the fee column is weaker than the others: it gives a warning and lets the conversion
// start. Both halves of the test then end in a failure of the conversion itself, so each one
// records two messages.
void WindowConvertTest::fee_misfit_warns_and_the_fee_stops_the_conversion()
{
    const Workplace place;
    const std::string csv = place.folder.write("fee.csv",
        testing::export_file(
            { testing::payment("31-03-2023", "Alice", "EUR", "-10,00", "none", "1001", "90,00") }));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    choose_file(window, services, csv);
    click(window, "Button2");
    // The pre-test only warns; the fee that does not read then stops the conversion.
    const QString warning = QStringLiteral(
        "Paypal fee: This column number might not match with the ones in the CSV file");
    const QString stopped
        = QStringLiteral("Line 2: the value \"none\" in column \"Fee\" is not an amount");
    QCOMPARE(services.messages, (QStringList { warning, stopped }));
    // The result line turns the order round: the reason for the stop comes first and the warning
    // after it. The reason has no full stop of its own, so one is put between them.
    QCOMPARE(label(window, "LabelResult"),
        QStringLiteral("Not converted: ") + stopped + QStringLiteral(". ") + warning);
    QVERIFY(services.editor_paths.isEmpty());
    QVERIFY(!place.exists("fee.txt"));

    // A fee column beyond the rows only warns; the result line keeps the warning beside the
    // reason it led to.
    services.messages.clear();
    const std::string good = place.write_example("good.csv");
    choose_file(window, services, good);
    // The rows have far fewer than 50 columns, so the fee cannot be found at all, whereas the
    // first file had a fee that could not be read.
    type_into(box(window, "ComboBox6"), QStringLiteral("50"));
    click(window, "Button2");
    // The count is checked first because the lines below use index 1, which must exist.
    QCOMPARE(services.messages.size(), 2);
    QCOMPARE(services.messages[0], warning);
    // Only a space joins the two parts here, whereas the reason in the first half needed a full
    // stop and a space.
    QCOMPARE(label(window, "LabelResult"),
        QStringLiteral("Not converted: ") + services.messages[1] + QStringLiteral(" ") + warning);
    QVERIFY(!place.exists("good.txt"));
}

// Asks for a currency that no row has. The conversion starts, finds nothing to write and has to
// leave the folder exactly as it found it.
void WindowConvertTest::no_record_of_the_currency()
{
    const Workplace place;
    // Two rows in USD and one in GBP, none in EUR. The message further down has to give these same
    // counts.
    const std::string csv = place.folder.write("usd.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "USD", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "GBP", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "USD", "100,00", "0,00", "1003", "100,00") }));
    const std::string earlier = place.folder.write("usd.txt", "earlier\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    choose_file(window, services, csv);
    // A code the file has no row of, typed once the file is loaded.
    enter_into(box(window, "ComboBox1")->lineEdit(), QStringLiteral("EUR"));
    click(window, "Button2");
    // An earlier result stays as it was, and no temporary file is left beside it.
    QCOMPARE(qt(read_file(earlier)), QStringLiteral("earlier\r\n"));
    // QDir::Hidden makes files listed whose names start with a dot, so a leftover of that kind
    // would show up too. QDir sorts by name by default, which fixes the order of the two entries.
    QCOMPARE(QDir(qt(place.folder.path().string())).entryList(QDir::Files | QDir::Hidden),
        (QStringList { u"usd.csv"_s, u"usd.txt"_s }));
    // The message names the currencies the file does hold.
    QCOMPARE(services.messages,
        QStringList { qt(message_texts(as_language(1), site).msg_no_records)
            + QStringLiteral(". Rows per currency in the file: USD 2, GBP 1.") });
    QCOMPARE(
        label(window, "LabelResult"), QStringLiteral("Not converted: ") + services.messages[0]);
    QVERIFY(services.editor_paths.isEmpty());
    // The busy cursor is taken back on the failing path as well.
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));
}

// The order of the rows in the export must not show in the output. The same bookings are written
// oldest first and newest first, and both files have to convert to the same text under each
// setting of the output order.
void WindowConvertTest::oldest_first_export_converts_as_its_newest_first_twin()
{
    const Workplace place;
    const std::string oldest = place.folder.write("oldest.csv", activity_export(bookings));
    // The reverse iterators build a copy with the same bookings back to front; the shared list
    // itself stays as it is.
    const std::string newest = place.folder.write(
        "newest.csv", activity_export(std::vector<Booking>(bookings.rbegin(), bookings.rend())));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // Both settings of the order box are run, because an input order that was not recognised could
    // still look right under one of them.
    for (const int order : { 0, 1 }) {
        pick(box(window, "ComboBox11"), order);
        choose_file(window, services, oldest);
        click(window, "Button2");
        choose_file(window, services, newest);
        // Checks that the second file really is seen as newest first. Without this the comparison
        // below could pass on two files read the same way.
        QVERIFY(label(window, "LabelRecognition").endsWith(QStringLiteral(", newest first")));
        click(window, "Button2");
        const QString from_oldest = qt(read_file(place.folder.file("oldest.txt")));
        // Four rows and a fee entry in each of three monthly statements.
        QCOMPARE(from_oldest.count(QStringLiteral(":61:")), 7);
        QCOMPARE(from_oldest.count(QStringLiteral(":62F:")), 3);
        // A credit on 2 April 2023 of 109,20 euro: the closing balance belongs to the newest
        // booking, whichever end of the file it stood at.
        QVERIFY(from_oldest.contains(QStringLiteral(":62F:C230402EUR000000000109,20")));
        QCOMPARE(from_oldest, qt(read_file(place.folder.file("newest.txt"))));
    }
    QCOMPARE(services.messages, QStringList());
    // Two orders times two files gives four conversions, each of which opened the editor once.
    QCOMPARE(services.editor_paths.size(), 4);
}

// A gap in the running balance is reported but does not block anything: the file is written and
// opened all the same. The same finding appears twice, in full in the message and shortened in the
// result line.
void WindowConvertTest::broken_balance_chain_is_reported_once_and_the_file_opens()
{
    const Workplace place;
    std::vector<Booking> broken = bookings;
    // Alice's row does not follow from Bob's; Dave's follows from Alice's.
    broken[2].balance = 9500;
    // Balances are in cents, so this is 114,20. Dave's balance has to move along with Alice's; if
    // it kept its old value, his row would break the chain as well and two rows would be reported.
    broken[3].balance = 11420;
    const std::string csv = place.folder.write("broken.csv", activity_export(broken));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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

// The output name comes from replacing the extension, so an input that already ends in .txt would
// be its own output. The conversion has to stop before it writes anything.
void WindowConvertTest::output_that_would_overwrite_the_input_is_refused()
{
    const Workplace place;
    const std::string csv = place.write_example("export.txt");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    choose_file(window, services, csv);
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    QVERIFY2(services.messages[0].contains(qt(csv)), qPrintable(services.messages[0]));
    QCOMPARE(
        label(window, "LabelResult"), QStringLiteral("Not converted: ") + services.messages[0]);
    // The input is read back in full, because a refusal that came after opening the file for
    // writing would already have emptied it.
    QCOMPARE(qt(read_file(csv)), qt(data_file("worked_example.csv")));
    QVERIFY(services.editor_paths.isEmpty());
    QCOMPARE(services.busy_calls, (QList<bool> { true, false }));
}

// With "All currencies" chosen, one click gives a separate file and a separate result line for
// each currency. The choice itself is not what the configuration keeps.
void WindowConvertTest::all_currencies_converts_each_into_its_own_file()
{
    const Workplace place;
    const std::string csv = place.folder.write("history.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "EUR", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "USD", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "EUR", "100,00", "0,00", "1003", "100,00") }));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    DropDownBox* currencies = box(window, "ComboBox1");
    choose_file(window, services, csv);
    // With two currencies in the file, the entry for all of them is at index 2.
    QCOMPARE(currencies->itemText(2), QStringLiteral("All currencies"));
    pick(currencies, 2);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    // The plain name is not used in this mode; each file carries its currency before the
    // extension.
    QVERIFY(!place.exists("history.txt"));
    const std::string eur = read_file(place.folder.file("history_EUR.txt"));
    const std::string usd = read_file(place.folder.file("history_USD.txt"));
    // Each file must have its own closing balance and no trace of the other currency. The EUR file
    // closes on 31 March, the date of its newest row, and the USD file on 30 March, the date of
    // its only one.
    QVERIFY2(
        eur.find(":62F:C230331EUR") != std::string::npos && eur.find("USD") == std::string::npos,
        eur.c_str());
    QVERIFY2(
        usd.find(":62F:C230330USD") != std::string::npos && usd.find("EUR") == std::string::npos,
        usd.c_str());
    // A line per currency, naming its file.
    const QStringList lines = label(window, "LabelResult").split(u'\n');
    // Two lines must exist before the checks below may use indices 0 and 1.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(u"EUR: Converted: 2 records taken"_s)
            && lines[0].contains(qt(place.folder.file("history_EUR.txt"))),
        qPrintable(lines[0]));
    // One record takes the singular, "1 record", against "2 records" in the line above.
    QVERIFY2(lines[1].startsWith(u"USD: Converted: 1 record taken"_s)
            && lines[1].contains(qt(place.folder.file("history_USD.txt"))),
        qPrintable(lines[1]));
    // The entry for all currencies is translated in the box and stays selected, and each result
    // line keeps its currency code in front.
    trigger(window, "MenuItem5");
    QCOMPARE(currencies->currentText(), QStringLiteral("Toutes les devises"));
    QVERIFY(label(window, "LabelResult").startsWith(u"EUR: "_s));
    trigger(window, "MenuItem10");

    // Kavrel.cfg keeps the file's main currency, which the next start shows.
    window.close();
    // The configuration is split at its line ends, so index 8 is the ninth line. Its content is
    // checked twice: as stored text here and through a second window below.
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[8], QStringLiteral("4"));
    TForm1 next(services, site, place.config_path());
    QCOMPARE(box(next, "ComboBox1")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(services.messages, QStringList());
}

// Uses dates that make sense in both orders. The conversion has to refuse to guess, accept the
// user's choice, and forget that choice with the window.
void WindowConvertTest::date_order_choice_converts_and_is_not_kept()
{
    const Workplace place;
    // 1 and 2 March in an English export with CET: the dates read both ways.
    const std::string csv = place.folder.write("march.csv",
        activity_export(
            { { "01/03/2026", "Ann", 500, 0, 500 }, { "02/03/2026", "Bob", 200, 0, 700 } }));
    const std::string output = place.folder.file("march.txt");
    {
        RecordingServices services;
        TForm1 window(services, site, place.config_path());
        DropDownBox* dates = box(window, "ComboBoxDateForm");
        QCOMPARE(dates->chosen(), 0);
        QCOMPARE(dates->currentText(), QStringLiteral("Dates: from the file"));
        choose_file(window, services, csv);
        // The recognition line already shows both possible forms when the file is chosen, before
        // any conversion is tried.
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

        // Item 1 means day first. The recognition line follows at once and marks the form as
        // chosen, not as found in the file.
        pick(dates, 1);
        QVERIFY2(
            label(window, "LabelRecognition").contains(QStringLiteral("dates DD/MM/YYYY (chosen)")),
            qPrintable(label(window, "LabelRecognition")));
        click(window, "Button2");
        // The closing date is 2 March 2026 and the balance 5,00 plus 2,00. With the month first,
        // it could not be this date.
        QVERIFY(read_file(output).find(":62F:C260302EUR000000000007,00\r\n") != std::string::npos);
        // One statement, because with the day first both rows fall in March. With the month first
        // they would lie in two months.
        QVERIFY2(label(window, "LabelResult")
                     .startsWith(QStringLiteral("Converted: 2 records taken, 1 statement written")),
            qPrintable(label(window, "LabelResult")));

        trigger(window, "MenuItem4");
        // The language switch writes new texts into the box, and the selection has to survive
        // that.
        QCOMPARE(dates->chosen(), 1);
        QCOMPARE(dates->currentText(), QStringLiteral("Daten: T/M/J"));
        window.close();
    }
    // Not a setting: the next start reads the dates from the file again.
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    QCOMPARE(box(window, "ComboBoxDateForm")->chosen(), 0);
}

// Checks the dialect box from its default through a conversion, a language switch, a restart and a
// reset. The designed dialect must give the known example file; the other must lack the :940:
// line.
void WindowConvertTest::dialect_choice_converts_and_is_kept()
{
    const Workplace place;
    const std::string csv = place.write_example("example.csv");
    const std::string output = place.folder.file("example.txt");
    {
        RecordingServices services;
        TForm1 window(services, site, place.config_path());
        DropDownBox* dialect = box(window, "ComboBoxDialect");
        QCOMPARE(label(window, "LabelDialect"), QStringLiteral("MT940 dialect"));
        QCOMPARE(dialect->chosen(), dialect_designed);
        QCOMPARE(dialect->currentText(), QStringLiteral("as designed (:940:)"));

        choose_file(window, services, csv);
        // The expected file was made with this text, so the field has to be filled before the
        // comparison can hold.
        type_into(edit(window, "Edit5"), QStringLiteral("INVOICE"));
        click(window, "Button2");
        QCOMPARE(qt(read_file(output)), qt(data_file("worked_example_ascending.txt")));
        pick(dialect, dialect_standard);
        // Settings are gathered from the controls, so the choice counts as soon as it is picked,
        // before any conversion.
        QCOMPARE(window.settings_from_controls().mt940_dialect, dialect_standard);
        click(window, "Button2");
        const QString standard = qt(read_file(output));
        // The standard dialect begins directly with field :20:. On a failure the first 40
        // characters are printed.
        QVERIFY2(standard.startsWith(QStringLiteral(":20:")), qPrintable(standard.left(40)));
        QVERIFY(!standard.contains(QStringLiteral(":940:")));
        QCOMPARE(services.messages, QStringList());

        trigger(window, "MenuItem5");
        QCOMPARE(dialect->chosen(), dialect_standard);
        QCOMPARE(dialect->currentText(), QStringLiteral("standard (tous les logiciels)"));
        QCOMPARE(label(window, "LabelDialect"), QStringLiteral("Dialecte MT940"));
        window.close();
    }
    // Index 20 is the 21st line. It is there to read because closing the window wrote the
    // configuration.
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[20], QStringLiteral("1"));

    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    QCOMPARE(box(window, "ComboBoxDialect")->chosen(), dialect_standard);
    // The menu entry asks a yes or no question, so the answer has to be queued before it is
    // triggered.
    services.yes_no_answers << true;
    trigger(window, "MenuItem8");
    QCOMPARE(box(window, "ComboBoxDialect")->chosen(), dialect_designed);
    QCOMPARE(window.settings_from_controls().mt940_dialect, dialect_designed);
}

// Takes the output format through conversion, preview, separate currencies, restart, command line,
// reset and older configuration files. The steps build on each other: the format picked last in
// the loop is the one the later parts expect to find.
void WindowConvertTest::output_format_choice_converts_and_is_kept()
{
    const Workplace place;
    const std::string csv = place.folder.write("history.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "EUR", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "USD", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "EUR", "100,00", "0,00", "1003", "100,00") }));
    // Reads an output file by its name alone. It holds the folder by reference, which is sound
    // because the folder outlives it in this function.
    const auto written
        = [&place](const char* name) { return qt(read_file(place.folder.file(name))); };
    {
        RecordingServices services;
        TForm1 window(services, site, place.config_path());
        DropDownBox* output = box(window, "ComboBoxOutput");
        QCOMPARE(label(window, "LabelOutput"), QStringLiteral("Output format"));
        QCOMPARE(output->chosen(), output_mt940);
        QCOMPARE(output->currentText(), QStringLiteral("MT940 (.txt)"));
        choose_file(window, services, csv);

        // The order is deliberate for what follows: camt.053 comes last, so it is still chosen
        // when the currencies are split and when the window closes.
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
            // The first characters are enough to tell the three formats apart. The file name is
            // passed as the message, so a failure says which case it was.
            QVERIFY2(written(c.file).startsWith(c.start), c.file);
            QVERIFY2(label(window, "LabelResult").contains(path), c.file);
            QCOMPARE(services.editor_paths.back(), path);
        }
        // The preview summarises the same statements whatever the format.
        QTRY_VERIFY(!child<StatementPreview>(window, "StatementPreview")->running());
        // The preview works in the background, so its table may be read only after it has stopped;
        // QTRY_VERIFY keeps events running while it waits.
        QCOMPARE(child<QTableView>(window, "PreviewTotals")->model()->index(0, 0).data(),
            QVariant(u"EUR"_s));

        // Each currency's own file takes the extension too.
        DropDownBox* currencies = box(window, "ComboBox1");
        // The entry is looked up by its text, so this step does not depend on how many currencies
        // stand before it.
        pick(currencies, currencies->findText(QStringLiteral("All currencies")));
        click(window, "Button2");
        QVERIFY2(written("history_EUR.xml").contains(u"<Ccy>EUR</Ccy>"_s), "EUR");
        QVERIFY2(written("history_USD.xml").contains(u"<Ccy>USD</Ccy>"_s), "USD");
        QCOMPARE(services.messages, QStringList());

        trigger(window, "MenuItem4");
        QCOMPARE(label(window, "LabelOutput"), QStringLiteral("Ausgabeformat"));
        QCOMPARE(output->currentText(), QStringLiteral("camt.053 (.xml)"));
        // Back to English before closing, since the language is stored with the other settings and
        // the windows below read the same file.
        trigger(window, "MenuItem10");
        window.close();
    }
    // After the dialect's line, which is written for it; a reader of the dialect alone reads the
    // designed one there.
    const QStringList lines = qt(place.config()).split(QStringLiteral("\r\n"));
    // From index 20 on there is the dialect, here 0 for the designed one, then the format, 1 for
    // camt.053. The empty last part comes from the line end after the final line.
    QCOMPARE(lines.mid(20), (QStringList { u"0"_s, u"1"_s, QString() }));

    // The command line with the same Kavrel.cfg writes the same statements; only the time the
    // file was made, which names the message too, differs.
    std::ostringstream out;
    std::ostringstream err;
    // The output name is given explicitly, so this run does not replace history.xml, which is the
    // file it is compared with.
    QCOMPARE(run_cli({ "--config", place.config_path(), "--output", "camt053", "-o",
                         place.folder.file("cli.xml"), csv },
                 out, err),
        0);
    // Takes out the whole creation time and the first 14 digits of the message id. What follows
    // those digits stays in and has to match.
    const QRegularExpression created(QStringLiteral("<CreDtTm>[^<]*</CreDtTm>|<MsgId>[0-9]{14}"));
    QCOMPARE(written("cli.xml").replace(created, QString()),
        written("history.xml").replace(created, QString()));

    RecordingServices services;
    {
        TForm1 next(services, site, place.config_path());
        QCOMPARE(box(next, "ComboBoxOutput")->chosen(), output_camt053);
        // As with any question, the answer must be waiting before the menu entry asks for it.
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
        // Writes a new configuration each time and replaces the lines at indices 20 and 21. It has
        // to come before the window, which reads the file when it is built.
        place.write_stored_config({ { 20, c.dialect }, { 21, c.output } });
        TForm1 window(services, site, place.config_path());
        QVERIFY2(box(window, "ComboBoxOutput")->chosen() == c.format, c.name);
    }
    QCOMPARE(services.messages, QStringList());
}

} // namespace kavrel

// The class has Q_OBJECT inside a .cpp file, so the generated .moc file has to be included here,
// after the class is complete.
QTEST_MAIN(kavrel::WindowConvertTest)
#include "window_convert_test.moc"
