/*
 * Tests the statement preview, mostly through the window's own controls, by comparing what its
 * tables show with the file that Convert writes for the same settings. A window test writes a CSV
 * into a Workplace, builds a TForm1 with recorded services, chooses the file and then waits for
 * the preview to settle. Waiting rests on two things: the settled signal, counted by a spy that
 * has to exist before the file is chosen, and running(), which tells whether work is still going
 * on. The remaining cases cover cancelling, replacing a file, a value that does not read, closing
 * in mid-run and results that come too late. Expected numbers are derived from the CSV rows
 * written here, so a changed row changes them too.
 */
#include "../language_numbers.h"
#include "drop_down_box.h"
#include "form1.h"
#include "recording_services.h"
#include "statement_preview.h"
#include "window_controls.h"
#include "workplace.h"

#include "convert/export_conversion.h"
#include "io/byte_stream.h"
#include "lang/messages.h"
#include "settings/config_file.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <future>
#include <memory>
#include <string>

using namespace kavrel;
using namespace kavrel::testing;
using namespace Qt::StringLiterals;

namespace {

const std::string site = "https://www.example.org";

// The header each CSV here begins with. The rows follow its order: Currency is the seventh field,
// Gross, Fee and Net the eighth to tenth, Balance the last.
const std::string titles = "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net,Balance\r\n";

// Two currencies over two months; CZK has rows on three days.
const std::string two_currencies = titles
    + "14/03/2023,10:00:00,CET,Bob,Payment,Completed,CZK,1000.00,0.00,1000.00,1000.00\r\n"
    + "15/03/2023,10:00:00,CET,Cid,Payment,Completed,EUR,10.00,0.00,10.00,10.00\r\n"
    + "16/03/2023,10:00:00,CET,Dan,Payment,Completed,CZK,-250.00,-5.00,-255.00,745.00\r\n"
    + "17/04/2023,10:00:00,CET,Eve,Payment,Completed,CZK,1.00,0.00,1.00,746.00\r\n"
    + "20/04/2023,10:00:00,CET,Fay,Payment,Completed,EUR,5.00,-0.50,4.50,14.50\r\n";

// The answer is queued before the click, since the click is what opens the dialog that takes it.
void choose_file(QWidget& window, RecordingServices& services, const std::string& path)
{
    services.dialog_answers << qt(path);
    click(window, "Button1");
}

// Moves the box with key presses, as a user would, so that the window reacts as it does to real
// input.
void pick(DropDownBox* box, int index)
{
    // A box already on the entry would change nothing. It steps off first and the loop brings it
    // back: for entry 2 that is Up to 1, then Down to 2; entry 0 is left by Down instead.
    if (box->currentIndex() == index)
        QTest::keyClick(box, index > 0 ? Qt::Key_Up : Qt::Key_Down);
    // At most count() + 1 presses, so an entry that cannot be reached, such as the -1 of a find
    // without a match, ends the loop instead of hanging the test.
    for (int step = 0; step <= box->count() && box->currentIndex() != index; ++step)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

QAbstractItemModel* table(QWidget& window, const char* name)
{
    return child<QTableView>(window, name)->model();
}

// No role is given, so this is the display text, formatted for the language in use: the same
// balance reads 14.50 in English and 14,50 in German.
QString cell(QAbstractItemModel* model, int row, int column)
{
    return model->data(model->index(row, column)).toString();
}

QStringList lines_starting(const QString& text, const QString& tag)
{
    // Only a tag at the start of a line counts, so the size of the result is the number of such
    // fields in the file, in file order.
    QStringList found;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (line.startsWith(tag))
            found << line;
    return found;
}

// "C230317CZK000000000746,00" after the tag as the preview shows it: "746.00".
QString balance_amount(const QString& line)
{
    // Five characters of tag, then ten of mark (1), date (6) and currency (3): the amount starts
    // at position 15, here "000000000746,00".
    QString amount = line.mid(5 + 10).replace(QLatin1Char(','), QLatin1Char('.'));
    // Zeros go only while the point lies beyond position 1, which keeps one digit before it:
    // "000000000000.50" ends as "0.50", not ".50".
    while (amount.startsWith(QLatin1Char('0')) && amount.indexOf(QLatin1Char('.')) > 1)
        amount.remove(0, 1);
    // The mark right after the tag is C for credit or D for debit; the amount itself carries no
    // sign, so D becomes the minus.
    return (line.at(5) == QLatin1Char('D') ? QStringLiteral("-") : QString()) + amount;
}

} // namespace

// There are no members: each slot builds its own preview or window and its own files, and Qt Test
// runs the slots one by one.
class StatementPreviewTest final : public QObject {
    Q_OBJECT

private slots:
    void preview_shows_what_convert_writes_and_follows_the_settings();
    void cancel_stops_the_preview_and_a_new_file_clears_it_at_once();
    void a_value_that_does_not_read_says_why_in_the_language_in_use();
    void closing_the_window_while_the_preview_runs();
    void a_dropped_preview_that_ends_last_is_not_shown();
    void currencies_are_counted_off_the_window_thread_for_the_last_file();
};

// One window goes through all the settings in turn, and each step builds on the one before: the 3
// + 2 statements under all currencies, for instance, need the daily statements chosen earlier.
void StatementPreviewTest::preview_shows_what_convert_writes_and_follows_the_settings()
{
    const Workplace place;
    const std::string csv = place.folder.write("history.csv", two_currencies);
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    auto* preview = window.findChild<StatementPreview*>(QStringLiteral("StatementPreview"));
    QVERIFY(preview);
    QSignalSpy settled(preview, &StatementPreview::settled);
    QAbstractItemModel* statements = table(window, "PreviewTable");
    QAbstractItemModel* totals = table(window, "PreviewTotals");

    // Each setting the preview follows, and what Convert then writes for it.
    const auto expect_as_written = [&](const QString& code) {
        // Convert is clicked only once the preview is at rest, so that the rows compared belong to
        // the settings Convert uses.
        QTRY_VERIFY(!preview->running());
        click(window, "Button2");
        // A refused conversion would leave a message here, and the file read next could be one
        // from an earlier step.
        QCOMPARE(services.messages, QStringList());
        const QString written = qt(read_file(place.folder.file("history.txt")));
        // Each statement closes with one :62F: line, so these count the statements, and their
        // order is the order the table must have.
        const QStringList closings = lines_starting(written, QStringLiteral(":62F:"));
        QCOMPARE(statements->rowCount(), closings.size());
        QCOMPARE(lines_starting(written, QStringLiteral(":60F:")).size(), closings.size());
        int entries = 0;
        for (int row = 0; row < statements->rowCount(); ++row) {
            QCOMPARE(cell(statements, row, 0), code);
            QCOMPARE(cell(statements, row, 5), balance_amount(closings[row]));
            entries += cell(statements, row, 2).toInt();
        }
        // Each statement has one fee entry besides its rows.
        QCOMPARE(entries + closings.size(), lines_starting(written, QStringLiteral(":61:")).size());
        // One currency is chosen whenever this runs, hence one totals row. For CZK by month it
        // holds 2 statements and 3 entries, against 3 + 2 = 5 :61: lines in the file.
        QCOMPARE(totals->rowCount(), 1);
        QCOMPARE(cell(totals, 0, 1).toInt(), closings.size());
        QCOMPARE(cell(totals, 0, 2).toInt(), entries);
    };

    // The totals have room for a row per currency, and no empty one.
    const auto totals_rows_in_sight = [&window] {
        // Takes the header and both frame edges off the view's greatest height and divides the
        // rest by the height of a row. The division drops fractions, so a row partly in sight does
        // not count.
        const QTableView* view = child<QTableView>(window, "PreviewTotals");
        return (view->maximumHeight() - view->horizontalHeader()->sizeHint().height()
                   - 2 * view->frameWidth())
            / view->verticalHeader()->defaultSectionSize();
    };

    choose_file(window, services, csv);
    QTRY_COMPARE(settled.count(), 1);
    // The currencies are counted apart from the preview, so a settled preview does not mean that
    // the count has ended.
    QTRY_VERIFY(!window.counting_currencies());
    // EUR is what a new window previews for this file, although CZK has three rows to its two.
    expect_as_written(QStringLiteral("EUR"));
    QCOMPARE(totals_rows_in_sight(), 1);
    // One EUR row in March and one in April make two monthly statements. Their fees, 0.00 and
    // -0.50, add up to -0.50, and the last row's balance is the closing 14.50.
    QCOMPARE(statements->rowCount(), 2);
    QCOMPARE(cell(totals, 0, 3), QStringLiteral("-0.50"));
    QCOMPARE(cell(totals, 0, 5), QStringLiteral("14.50"));
    QCOMPARE(cell(totals, 0, 6), QStringLiteral("follow"));

    DropDownBox* currencies = child<DropDownBox>(window, "ComboBox1");
    // Keys step through the entries between: each starts a preview, and a busy machine may let one
    // settle before the next key cancels it. What counts is the one for the last entry.
    const auto settle = [&](const auto& change) {
        // Read before the change, because a preview may settle while keys are still being pressed.
        // The number of previews in between varies, so the wait asks for more than before, not for
        // an exact count.
        const auto before = settled.count();
        change();
        QTRY_VERIFY(settled.count() > before);
        QTRY_VERIFY(!preview->running());
    };
    // Found by its data, the bare code, because the text of an entry also carries the number of
    // rows once they are counted.
    settle([&] { pick(currencies, currencies->findData(QStringLiteral("CZK"))); });
    expect_as_written(QStringLiteral("CZK"));
    QCOMPARE(cell(statements, 0, 1), QStringLiteral("2023-03"));

    settle([&] { pick(child<DropDownBox>(window, "ComboBox9"), 1); });
    expect_as_written(QStringLiteral("CZK"));
    // The second entry of ComboBox9 makes a statement per day: 14 March, 16 March and 17 April for
    // CZK.
    QCOMPARE(statements->rowCount(), 3);
    QCOMPARE(cell(statements, 1, 1), QStringLiteral("2023-03-16"));

    // The other order lists the statements the other way round, as the file does.
    DropDownBox* order = child<DropDownBox>(window, "ComboBox11");
    const QString first = cell(statements, 0, 1);
    // The box is asked for its present choice, so the test holds whichever order is the default.
    settle([&] { pick(order, order->chosen() == 0 ? 1 : 0); });
    expect_as_written(QStringLiteral("CZK"));
    QCOMPARE(cell(statements, 2, 1), first);

    // All currencies: a totals row for each, the statements of both.
    settle([&] { pick(currencies, currencies->findText(QStringLiteral("All currencies"))); });
    QCOMPARE(totals->rowCount(), 2);
    QCOMPARE(cell(totals, 0, 0) + cell(totals, 1, 0), QStringLiteral("CZKEUR"));
    // Three days with CZK rows and two with EUR rows.
    QCOMPARE(statements->rowCount(), 3 + 2);
    QCOMPARE(cell(totals, 1, 5), QStringLiteral("14.50"));
    QCOMPARE(totals_rows_in_sight(), 2);

    // The texts follow the language.
    trigger(window, "MenuItem4");
    // Checked right after the switch with no wait for a settle: headings and decimal commas have
    // to change at once, from the result already shown.
    QCOMPARE(statements->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Buchungen"));
    QCOMPARE(cell(totals, 0, 5), QStringLiteral("746,00"));
    QCOMPARE(cell(totals, 1, 5), QStringLiteral("14,50"));

    // A code typed into the box is previewed once the typing pauses: the keys start none, and
    // what the preview showed goes at once.
    const auto before = settled.count();
    QLineEdit* typed = currencies->lineEdit();
    typed->setFocus();
    // With the old text selected, the first key replaces it; otherwise the code would be added to
    // what the box holds.
    typed->selectAll();
    QTest::keyClicks(typed, u"EUR"_s);
    QVERIFY(!preview->running());
    QCOMPARE(totals->rowCount(), 0);
    // The pause after the last key has to pass before the preview starts, so this waits for a
    // settle rather than for running() to turn false, which it already is.
    QTRY_VERIFY(settled.count() > before);
    QCOMPARE(totals->rowCount(), 1);
    QCOMPARE(cell(totals, 0, 0), QStringLiteral("EUR"));
}

// Exact counts of settled matter here: the cancel, the changed setting and the new file add one
// each, and a dropped result must add none.
void StatementPreviewTest::cancel_stops_the_preview_and_a_new_file_clears_it_at_once()
{
    const Workplace place;
    const std::string csv = place.folder.write("history.csv", two_currencies);
    // A single row in another month, so its statement cannot be mistaken for one of the first
    // file's.
    const std::string other = place.folder.write("other.csv",
        titles + "25/05/2023,10:00:00,CET,Gus,Payment,Completed,EUR,3.00,0.00,3.00,3.00\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    auto* preview = window.findChild<StatementPreview*>(QStringLiteral("StatementPreview"));
    QVERIFY(preview);
    QSignalSpy settled(preview, &StatementPreview::settled);
    QAbstractItemModel* statements = table(window, "PreviewTable");

    choose_file(window, services, csv);
    QVERIFY(preview->running());
    // The window is never shown, so isVisible() would be false for every control; isVisibleTo asks
    // whether the button would show along with the window.
    QVERIFY(child<QPushButton>(window, "PreviewCancel")->isVisibleTo(&window));
    click(window, "PreviewCancel");
    // Cancel settles within the click itself, without waiting for the run to end; that wait comes
    // further down.
    QCOMPARE(settled.count(), 1);
    QCOMPARE(child<QLabel>(window, "PreviewNote")->text(), QStringLiteral("Preview cancelled"));
    QVERIFY(!child<QPushButton>(window, "PreviewCancel")->isVisibleTo(&window));
    QTRY_VERIFY(!preview->running());
    // The cancelled run shows nothing, even when it had already ended.
    QCoreApplication::processEvents();
    QCOMPARE(statements->rowCount(), 0);
    QCOMPARE(settled.count(), 1);

    // A setting changed starts it anew; a new file empties it before its own preview.
    pick(child<DropDownBox>(window, "ComboBox9"), 1);
    QTRY_COMPARE(settled.count(), 2);
    // The two EUR rows lie on different days, so daily statements give two here. The setting
    // outlasts the change of file, which is why the last label is a full date.
    QCOMPARE(statements->rowCount(), 2);
    choose_file(window, services, other);
    QCOMPARE(statements->rowCount(), 0);
    QCOMPARE(table(window, "PreviewTotals")->rowCount(), 0);
    QTRY_COMPARE(settled.count(), 3);
    QCOMPARE(statements->rowCount(), 1);
    QCOMPARE(cell(statements, 0, 1), QStringLiteral("2023-05-25"));
}

void StatementPreviewTest::a_value_that_does_not_read_says_why_in_the_language_in_use()
{
    const Workplace place;
    // The first row reads well and the second has x4.00 as its Gross, so the failure comes after a
    // row that could have been shown.
    const std::string csv = place.folder.write("broken.csv",
        titles + "24/05/2023,10:00:00,CET,Gus,Payment,Completed,EUR,3.00,0.00,3.00,3.00\r\n"
            + "25/05/2023,10:00:00,CET,Hal,Payment,Completed,EUR,x4.00,0.00,4.00,7.00\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    auto* preview = window.findChild<StatementPreview*>(QStringLiteral("StatementPreview"));
    QVERIFY(preview);
    QSignalSpy settled(preview, &StatementPreview::settled);
    choose_file(window, services, csv);
    QTRY_COMPARE(settled.count(), 1);
    // Convert would write nothing: nothing is shown as if it would.
    QCOMPARE(table(window, "PreviewTable")->rowCount(), 0);
    QCOMPARE(table(window, "PreviewTotals")->rowCount(), 0);
    QLabel* note = child<QLabel>(window, "PreviewNote");
    // Kept as text, because the label is rewritten when the language changes.
    const QString english = note->text();
    QVERIFY(note->isVisibleTo(&window));
    // What Convert says for the same settings.
    click(window, "Button2");
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(english, QStringLiteral("EUR: ") + services.messages.front());
    QVERIFY2(english.contains(QStringLiteral("x4.00")), qPrintable(english));
    trigger(window, "MenuItem4");
    // The reason is put into the new language without another preview, while the value quoted from
    // the file stays as it was.
    QVERIFY(note->text() != english);
    QVERIFY2(note->text().contains(QStringLiteral("x4.00")), qPrintable(note->text()));
}

void StatementPreviewTest::closing_the_window_while_the_preview_runs()
{
    const Workplace place;
    std::string csv = titles;
    // Many rows, so that the run is still busy when the window closes. Each nets 1.00, so the
    // balance equals the row number and the file is consistent.
    for (int row = 1; row <= 20000; ++row)
        csv += "14/03/2023,10:00:00,CET,Bob,Payment,Completed,EUR,1.00,0.00,1.00,"
            + std::to_string(row) + ".00\r\n";
    const std::string path = place.folder.write("large.csv", csv);
    RecordingServices services;
    // Held by pointer so that the window can be destroyed in mid-test, while the services it
    // refers to live on.
    auto window = std::make_unique<TForm1>(services, site, place.config_path());
    choose_file(*window, services, path);
    auto* preview = window->findChild<StatementPreview*>(QStringLiteral("StatementPreview"));
    QVERIFY(preview && preview->running());
    window->close();
    window.reset();
    // Nothing of the window is touched once it is gone.
    QTest::qWait(0);
}

// Uses the preview without a window, because the test has to decide when a file opens and so which
// run ends last.
void StatementPreviewTest::a_dropped_preview_that_ends_last_is_not_shown()
{
    StatementPreview preview;
    QSignalSpy settled(&preview, &StatementPreview::settled);
    // Settings as they are without a stored configuration, with only the currency replaced, so
    // that the two requests are told apart by their code.
    const auto request = [](SourceOpener open, const char* code) {
        ConversionSettings settings = settings_after_start(std::nullopt);
        settings.currency_code = code;
        return PreviewRequest { std::move(open), settings, message_texts(as_language(1), site), {},
            {} };
    };
    // The first preview's file opens only once the second preview has been shown.
    std::promise<void> release;
    // Shared, because the opener holds the future by value and a plain std::future would keep the
    // opener from being copied.
    const std::shared_future<void> released = release.get_future().share();
    const SourceOpener held = [released]() -> Expected<std::unique_ptr<ByteSource>> {
        released.wait();
        return std::unique_ptr<ByteSource>(std::make_unique<StringSource>(two_currencies));
    };
    // Releases the first run on leaving the scope, also when the check inside fails and returns
    // early. Without that the run would wait forever for its file.
    struct Release {
        std::promise<void>& promise;
        ~Release() { promise.set_value(); }
    };
    {
        const Release at_end { release };
        preview.start(request(held, "CZK"));
        preview.start(request(text_opener(two_currencies), "EUR"));
        // The first run is still held at its file, so this one settle can only be the second's.
        QTRY_COMPARE(settled.count(), 1);
    }
    // The first run is free to end by now. This wait and the pass through the event loop give its
    // result time to arrive; the count must still be 1.
    QTRY_VERIFY(!preview.running());
    QTest::qWait(0);
    QCOMPARE(settled.count(), 1);
    QAbstractItemModel* totals = child<QTableView>(preview, "PreviewTotals")->model();
    QCOMPARE(totals->rowCount(), 1);
    QCOMPARE(cell(totals, 0, 0), QStringLiteral("EUR"));
}

void StatementPreviewTest::currencies_are_counted_off_the_window_thread_for_the_last_file()
{
    const Workplace place;
    const std::string csv = place.folder.write("history.csv", two_currencies);
    // Three rows of USD to one of NOK, each currency's balance following its own rows.
    std::string many = titles;
    // Every fourth row, from row 0, is NOK. Row 4 is the second NOK row with balance 4 / 4 + 1 =
    // 2, and row 5 the fourth USD row with 5 - 5 / 4 = 4. In all that makes 5,000 NOK and 15,000
    // USD rows.
    for (int row = 0; row < 20000; ++row)
        many += "14/03/2023,10:00:00,CET,Bob,Payment,Completed,"
            + (row % 4 ? "USD,1.00,0.00,1.00," + std::to_string(row - row / 4)
                       : "NOK,1.00,0.00,1.00," + std::to_string(row / 4 + 1))
            + ".00\r\n";
    const std::string large = place.folder.write("large.csv", many);
    const std::string other = place.folder.write("other.csv",
        titles + "25/05/2023,10:00:00,CET,Gus,Payment,Completed,GBP,3.00,0.00,3.00,3.00\r\n"
            + "26/05/2023,10:00:00,CET,Hal,Payment,Completed,EUR,4.00,0.00,4.00,4.00\r\n"
            + "27/05/2023,10:00:00,CET,Ida,Payment,Completed,GBP,2.00,0.00,2.00,5.00\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    auto* preview = window.findChild<StatementPreview*>(QStringLiteral("StatementPreview"));
    QVERIFY(preview);
    DropDownBox* currencies = child<DropDownBox>(window, "ComboBox1");
    const auto entries = [&] {
        QStringList texts;
        for (int entry = 0; entry < currencies->count(); ++entry)
            texts << currencies->itemText(entry);
        return texts;
    };
    choose_file(window, services, csv);
    QTRY_VERIFY(!window.counting_currencies());
    pick(currencies, currencies->findText(QStringLiteral("All currencies")));
    QTRY_VERIFY(!preview->running());

    // Load returns before the rows are counted; the entries lose the last file's counts, and
    // All currencies waits for the list of the new file's.
    choose_file(window, services, large);
    // Asked straight after the click, before the event loop runs again, so a count made within
    // Load would show up here.
    QVERIFY(window.counting_currencies());
    QCOMPARE(entries(), (QStringList { u"CZK"_s, u"EUR"_s, u"All currencies"_s }));
    QCOMPARE(currencies->currentText(), QStringLiteral("All currencies"));
    QVERIFY(!preview->running());

    // A file chosen meanwhile drops that count: only its own currencies are offered.
    choose_file(window, services, other);
    QTRY_VERIFY(!window.counting_currencies());
    // The currency with more rows comes first, and a single row is worded in the singular.
    QCOMPARE(entries(), (QStringList { u"GBP (2 rows)"_s, u"EUR (1 row)"_s, u"All currencies"_s }));
    QCOMPARE(currencies->currentText(), QStringLiteral("All currencies"));
    QTRY_VERIFY(!preview->running());
    QAbstractItemModel* totals = table(window, "PreviewTotals");
    QCOMPARE(totals->rowCount(), 2);
    // Sorted, because the order of the totals is not what is tested here.
    QStringList shown { cell(totals, 0, 0), cell(totals, 1, 0) };
    shown.sort();
    QCOMPARE(shown, (QStringList { u"EUR"_s, u"GBP"_s }));
    // The dropped count, ended by now, changed nothing.
    QCOMPARE(entries().size(), 3);

    // A chosen currency the file lacks gives way to its main one, and the preview follows it.
    pick(currencies, currencies->findText(QStringLiteral("EUR (1 row)")));
    QTRY_VERIFY(!preview->running());
    choose_file(window, services, large);
    QTRY_VERIFY(!window.counting_currencies());
    // The large file has no EUR, so the choice falls to the currency with the most rows.
    QCOMPARE(currencies->currentText(), QStringLiteral("USD (15,000 rows)"));
    QTRY_VERIFY(!preview->running());
    QCOMPARE(totals->rowCount(), 1);
    QCOMPARE(cell(totals, 0, 0), QStringLiteral("USD"));

    // Convert at once after Load converts the currency the count chooses.
    pick(currencies, currencies->findText(QStringLiteral("NOK (5,000 rows)")));
    // This file has no NOK, so the choice moves to a currency that the large file lacks in turn.
    // Converting the large file then depends on a count that has not ended.
    choose_file(window, services, other);
    QTRY_VERIFY(!window.counting_currencies());
    choose_file(window, services, large);
    QVERIFY(window.counting_currencies());
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    const std::string written = read_file(place.folder.file("large.txt"));
    // 15,000 USD rows of 1.00 close at a credit of 15000,00. The absence of NOK below shows that
    // the earlier choice was not used.
    QVERIFY(written.find(":62F:C230314USD000000015000,00") != std::string::npos);
    QVERIFY(written.find("NOK") == std::string::npos);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(StatementPreviewTest)
#include "statement_preview_test.moc"
