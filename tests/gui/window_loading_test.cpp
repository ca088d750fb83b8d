// Choosing a CSV file in the main window: by the dialog or by dropping it, what the file is
// recognised as, the column and currency boxes it fills and the layout check's grid.

#include "activity_export.h"
#include "export_rows.h"
#include "layout_grid.h"
#include "recording_services.h"
#include "window_steps.h"
#include "workplace.h"

#include "../language_numbers.h"

#include "lang/captions.h"
#include "lang/messages.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>
#include <string>

namespace kavrel {
namespace {

    using namespace Qt::StringLiterals;
    using namespace testing;

    // A header of three titles, one quoted and one after a blank, over a record of 60 fields.
    std::string write_layout_file(const Workplace& place)
    {
        // Field 1 adds "1" and field 2 adds ,"2", so a field's text is its own column number. A
        // test can then tell from a cell which field landed in it: cell(50, 2) has to hold 50.
        std::string wide_line;
        for (int field = 1; field <= 60; ++field)
            wide_line += (field > 1 ? ",\"" : "\"") + std::to_string(field) + "\"";
        // The title row is shorter than the record, so cell(4, 1) has to stay empty while cell(4,
        // 2) has a value. The grid shows titles as written, with quotes and leading blank, but the
        // record's fields without their quotes; the mixed quoting here is what tells the two
        // apart.
        return place.folder.write("layout.csv", "\"Date\", Time,Name\r\n" + wide_line + "\r\n");
    }

} // namespace

// The slots share no members. Each one builds its own Workplace, RecordingServices and TForm1, so
// they can run alone or in another order. The locals are declared in that order because they are
// destroyed in reverse: the window goes before the services and the folder it was given.
class WindowLoadingTest final : public QObject {
    Q_OBJECT

private slots:
    void file_selection_and_the_starting_folder();
    void dropped_csv_file_is_loaded();
    void file_in_an_encoding_that_is_not_read_is_named();
    void choosing_a_recognised_export_fills_the_column_boxes();
    void choosing_an_unrecognised_file_keeps_the_column_boxes();
    void currency_box_offers_the_currencies_of_the_file();
    void file_without_the_chosen_currency_chooses_its_main_one();
    void layout_check_fills_the_grid();
    void unopenable_file_is_reported_and_the_layout_check_empties_the_grid();
    void layout_check_without_a_file();
    void new_file_empties_the_grid_rows();
    void grid_names_the_columns_in_use();
};

// Two windows run one after the other on the same config path, standing for two runs of the
// program. What the second one knows of the first can only have come through the config file.
void WindowLoadingTest::file_selection_and_the_starting_folder()
{
    const Workplace place;
    // With no file chosen before, the dialog starts where the program was started.
    const QString start_folder = QDir::currentPath();
    // The test never creates this file. In the first run only the path box, the dialog's folders
    // and filters and the stored path are checked, so whatever loading it reports is left
    // unexamined.
    const QString first = QDir(start_folder).filePath(QStringLiteral("bank/2015/Download.CSV"));
    {
        // The inner block destroys the first window before the second is built, and keeps its
        // recorded calls apart from those of the second run.
        RecordingServices services;
        TForm1 window(services, site, place.config_path());
        // The answers are used up in order: the first click on Button1 gets the path, the second
        // the null string of a cancelled dialog.
        services.dialog_answers << first << QString();
        click(window, "Button1");
        QCOMPARE(edit(window, "Edit1")->text(), first);
        // Cancelled: everything stays as the first choice left it.
        click(window, "Button1");
        QCOMPARE(edit(window, "Edit1")->text(), first);
        // The folder is recorded when the dialog opens, so the cancelled one counts too. It
        // already starts in bank/2015, before anything was saved by closing. The extra parentheses
        // are needed because QCOMPARE is a macro and would split the braced list at its comma.
        QCOMPARE(services.dialog_folders,
            (QStringList { start_folder, start_folder + QStringLiteral("/bank/2015") }));
        QCOMPARE(services.dialog_filters,
            (QStringList(2, QStringLiteral("Paypal comma seperated values *.csv (*.csv)"))));
        window.close();
    }
    // The config's lines end in CR LF, and the chosen path is its eighteenth line, index 17
    // counted from 0. It is read only after the window was closed.
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[17], first);

    // The next run starts the dialog in the folder chosen last; the chosen file is converted
    // into the name with its last three characters replaced.
    const std::string csv = place.write_example("export.CSV");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    choose_file(window, services, csv);
    // This is where the dialog started, not where it ended: the folder of the first run's file,
    // although the file now picked lies in the workplace folder.
    QCOMPARE(services.dialog_folders, QStringList { start_folder + QStringLiteral("/bank/2015") });
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(services.editor_paths, QStringList { qt(place.folder.file("export.txt")) });
    QVERIFY(place.exists("export.txt"));
}

// No real drag takes place. The events are built by hand and sent straight to a widget, and
// whether the event comes back accepted is the window's answer. The refusals come first, while the
// path box still has its starting text to compare with.
void WindowLoadingTest::dropped_csv_file_is_loaded()
{
    const Workplace place;
    // The capitals in the extension are deliberate: a drop has to be taken whatever the case of
    // ".csv".
    const std::string csv = place.folder.write("Export.CSV", activity_export(bookings));
    const std::string other = place.write_example("other.csv");
    const std::string text = place.folder.write("notes.txt", "x\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    QVERIFY(window.acceptDrops());

    // A file manager offers the path as text as well: an edit box would take that.
    const auto files = [](std::initializer_list<QUrl> urls) {
        // The drag and drop events keep only a pointer to this data, so it has to outlive them. A
        // temporary in *files(...) lasts to the end of the full expression, which covers
        // sendEvent. The list must not be empty, since its first URL is also offered as text.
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

    // Refused are a file of another type, two files at once, a URL that is not a local file, and
    // text without a URL. The bare drop shows that the drop checks the file itself and does not
    // rely on an earlier drag enter having refused it.
    QVERIFY(!drag_enter(&window, *files({ local(text) })));
    QVERIFY(!drag_enter(&window, *files({ local(csv), local(other) })));
    QVERIFY(!drag_enter(&window, *files({ QUrl(QStringLiteral("https://example.org/a.csv")) })));
    QMimeData plain;
    plain.setText(QStringLiteral("some text"));
    QVERIFY(!drag_enter(&window, plain));
    QVERIFY(!drop(&window, *files({ local(text) })));
    QCOMPARE(edit(window, "Edit1")->text(), QStringLiteral("*.csv"));

    // One data object serves both the enter and the drop, as in a real drag, so it is held in a
    // variable and not made anew for each call.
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

    // From here a dropped file has to behave like one chosen in the dialog: it is converted under
    // its own name and stored in the config as the last file.
    click(window, "Button2");
    QCOMPARE(services.editor_paths, QStringList { qt(place.folder.file("other.txt")) });
    window.close();
    QCOMPARE(qt(place.config()).split(QStringLiteral("\r\n"))[17], qt(other));
}

void WindowLoadingTest::file_in_an_encoding_that_is_not_read_is_named()
{
    const Workplace place;
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end. FF FE alone is also the mark of UTF-16 little-endian; only the two zeros
    // after it make this UTF-32.
    std::string utf32 = std::string("\xFF\xFE\0\0", 4);
    // In little-endian UTF-32 an ASCII character is its own byte followed by three zeros, so the
    // 11 characters and the mark give a file of 48 bytes.
    for (const char c : std::string("Date,Name\r\n"))
        utf32 += std::string(1, c) + std::string(3, '\0');
    const std::string csv = place.folder.write("utf32.csv", utf32);
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    const QString expected = QStringLiteral("Unable to read file \"") + qt(csv)
        + QStringLiteral("\": it is written in UTF-32 (little-endian), which Kavrel does not "
                         "read; save it as CSV (UTF-8)");
    // Choosing the file, the layout check and the conversion each report the failure again. The
    // recorded list grows by one equal message per step, which also shows that no step adds a
    // second one.
    choose_file(window, services, csv);
    QCOMPARE(services.messages, QStringList { expected });
    click(window, "Button4");
    QCOMPARE(services.messages, (QStringList { expected, expected }));
    click(window, "Button2");
    QCOMPARE(services.messages, (QStringList { expected, expected, expected }));
    QVERIFY(!place.exists("utf32.txt"));
}

void WindowLoadingTest::choosing_a_recognised_export_fills_the_column_boxes()
{
    const Workplace place;
    const std::string csv = place.folder.write("activity.csv", activity_export(bookings));
    // Both dates have a day above 12, so they can only be read as DD/MM, and February comes before
    // March; hence "DD/MM/YYYY" and "oldest first" in the line expected below.
    const std::string custom = place.folder.write("custom.csv",
        "Date,Time,Name,Type,Status,Currency,Gross,Fee,Net,Balance\r\n"
        "28/02/2023,10:00:00,Carol,Payment,Completed,EUR,2.50,0.00,2.50,2.50\r\n"
        "15/03/2023,10:00:00,Bob,Payment,Completed,EUR,100.00,-2.50,97.50,100.00\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // The boxes are first set to values the export does not call for, so that the texts expected
    // after loading prove they were overwritten.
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
    // "Engels" is the export's language, still English; only the words that describe it are
    // translated. The date format is a property of the file and stays as it is.
    QCOMPARE(label(window, "LabelRecognition"),
        QStringLiteral(
            "PayPal-activiteitenexport, 41 kolommen, Engels, datums DD/MM/YYYY, oudste eerst"));

    // The values an export lacks have no column.
    choose_file(window, services, custom);
    // The order of the texts can be read off the custom titles: date 1, name 3, currency 6, gross
    // 7, fee 8, no invoice, balance 10, no address or reference, and type 4. Time, Status and Net
    // have no box.
    QCOMPARE(column_box_texts(window),
        (QStringList {
            u"1"_s, u"3"_s, u"6"_s, u"7"_s, u"8"_s, u""_s, u"10"_s, u""_s, u""_s, u"4"_s }));
    // in_effect is a copy taken before the second file was chosen, so it has to be fetched again.
    // A box left empty comes back as column 0.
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

void WindowLoadingTest::choosing_an_unrecognised_file_keeps_the_column_boxes()
{
    const Workplace place;
    const std::string other = place.folder.write("other.csv", "foo,bar,baz\r\n1,2,3\r\n");
    const std::string settlement = place.folder.write(
        "settlement.csv", "\"RH\",\"2023/03/31 10:00:00 +0000\",\"A\",\"ABC123\",1\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // The window has to be shown and exposed before the label has its laid-out width and height,
    // which the fit check at the end compares.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    type_into(box(window, "ComboBox2"), QStringLiteral("3"));
    // pick takes an entry's index from 0 while the entries number columns from 1, so index 20 is
    // the text "21" expected below.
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
    // The two files fail recognition in different ways, the second having no title row at all. For
    // both, the height the wrapped text needs at the label's present width must not exceed the
    // height the label has.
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

void WindowLoadingTest::currency_box_offers_the_currencies_of_the_file()
{
    const Workplace place;
    const std::string titles
        = "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Fee,Net,Balance\r\n";
    // CZK has three rows, THB and EUR one each. THB is expected before EUR, which is the order of
    // their rows in the file and not of the alphabet.
    const std::string csv = place.folder.write("czk.csv",
        titles + "13/03/2023,10:00:00,CET,Ann,Payment,Completed,THB,5.00,0.00,5.00,5.00\r\n"
            + "14/03/2023,10:00:00,CET,Bob,Payment,Completed,CZK,1000.00,0.00,1000.00,1000.00\r\n"
            + "15/03/2023,10:00:00,CET,Cid,Payment,Completed,EUR,10.00,0.00,10.00,10.00\r\n"
            + "16/03/2023,10:00:00,CET,Dan,Payment,Completed,CZK,-250.00,-5.00,-255.00,745.00\r\n"
            + "17/03/2023,10:00:00,CET,Eve,Payment,Completed,CZK,1.00,0.00,1.00,746.00\r\n");
    const std::string usd = place.folder.write("usd.csv",
        titles + "13/03/2023,10:00:00,CET,Ann,Payment,Completed,USD,5.00,0.00,5.00,5.00\r\n");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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
    // The index counts in the full currency list, not in the box: EUR is the third entry here,
    // index 2, but the fifth of the list offered without a file, index 4.
    QCOMPARE(window.settings_from_controls().currency_index, 4);

    // A code outside the currency list converts and is stored as none of its entries.
    pick(currencies, 0);
    QCOMPARE(qt(window.settings_from_controls().currency_code), QStringLiteral("CZK"));
    QCOMPARE(window.settings_from_controls().currency_index, -1);
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    // The closing balance is that of the last CZK row: 1000.00 less 255.00 is 745.00, and 1.00
    // more is 746.00. The line gives it as credit (C), date 230317, currency, and an amount filled
    // with zeros to 15 characters with a decimal comma.
    const QString written = qt(read_file(place.folder.file("czk.txt")));
    QVERIFY2(
        written.contains(QStringLiteral(":62F:C230317CZK000000000746,00")), qPrintable(written));

    // Switching the language rewrites the entries' texts, and the choice has to survive that
    // although its text changes too.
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
    // The entry for the missing code goes to the end, after "All currencies", so the places of the
    // others do not shift. The stored index is again EUR's place in the full list.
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

void WindowLoadingTest::file_without_the_chosen_currency_chooses_its_main_one()
{
    const Workplace place;
    // USD has two rows and GBP one, so USD is the main currency, and no row is in EUR, the
    // currency chosen at the start. Both facts are needed for the replacement and the sentence
    // about it.
    const std::string usd = place.folder.write("usd.csv",
        testing::export_file({ testing::payment(
                                   "31-03-2023", "Alice", "USD", "-10,00", "0,00", "1001", "90,00"),
            testing::payment("30-03-2023", "Bob", "GBP", "5,00", "0,00", "1002", "5,00"),
            testing::payment("29-03-2023", "Carol", "USD", "100,00", "0,00", "1003", "100,00") }));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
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
        // Both codes have to appear in every language, and a brace left in the line would be a
        // placeholder that was not filled in.
        QVERIFY2(line.contains(u"EUR"_s) && line.contains(u"USD"_s) && !line.contains(u'{'),
            qPrintable(line));
    }
    // The loop leaves the last menu language in use; the texts compared below are English.
    trigger(window, "MenuItem10");
    click(window, "Button2");
    QCOMPARE(services.messages, QStringList());
    QVERIFY(label(window, "LabelResult").startsWith(u"Converted: 2 records taken"_s));

    // Once the user picks a currency, the line no longer speaks of the one replaced; a file that
    // holds the chosen currency keeps it.
    pick(currencies, 1);
    QVERIFY(!label(window, "LabelRecognition").contains(u"EUR"_s));
    // The same file is loaded again with GBP chosen. Its one row is enough to keep it, even though
    // USD has more, and as nothing is replaced the line names no currency.
    choose_file(window, services, usd);
    QCOMPARE(currencies->currentText(), QStringLiteral("GBP (1 row)"));
    QVERIFY(!label(window, "LabelRecognition").contains(u"GBP"_s));
}

void WindowLoadingTest::layout_check_fills_the_grid()
{
    const Workplace place;
    const std::string csv = write_layout_file(place);
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    choose_file(window, services, csv);
    click(window, "Button4");
    QCOMPARE(services.messages, QStringList());
    // cell takes the column first, then the row. Row 0 and column 0 are the headings, so the
    // file's first field is at (1, 1).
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

void WindowLoadingTest::unopenable_file_is_reported_and_the_layout_check_empties_the_grid()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    // The messages are those of the language in use.
    trigger(window, "MenuItem15");
    // The grid is filled from a good file first; without that, the empty cells checked after the
    // failure would prove nothing.
    choose_file(window, services, write_layout_file(place));
    click(window, "Button4");
    QCOMPARE(services.messages, QStringList());

    // Said when chosen, and again by the layout check; the rows of the last file go at once.
    const QString no_input = qt(message_texts(as_language(7), site).msg_no_input_file);
    // missing.csv is never written, so opening it has to fail. The cell checked before Button4 is
    // clicked shows that choosing alone clears the old rows.
    choose_file(window, services, place.folder.file("missing.csv"));
    QCOMPARE(services.messages, QStringList { no_input });
    QCOMPARE(label(window, "LabelRecognition"), QString());
    QCOMPARE(grid->cell(1, 1), QString());
    click(window, "Button4");
    QCOMPARE(services.messages, (QStringList { no_input, no_input }));
    QCOMPARE(grid->cell(1, 1), QString());
    QCOMPARE(grid->cell(50, 2), QString());
}

void WindowLoadingTest::layout_check_without_a_file()
{
    const Workplace place;
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    // What is typed into the path box is not the chosen file (and the box takes no typing).
    QTest::keyClicks(edit(window, "Edit1"), QStringLiteral("x.csv"));
    QCOMPARE(edit(window, "Edit1")->text(), QStringLiteral("*.csv"));
    click(window, "Button4");
    click(window, "Button2");
    // as_language(1) is the language a new window starts in, as no menu entry was triggered here.
    // The layout check and the conversion give the same message, one each.
    const QString no_input = qt(message_texts(as_language(1), site).msg_no_input_file);
    QCOMPARE(services.messages, (QStringList { no_input, no_input }));
    QCOMPARE(child<LayoutGrid>(window, "StringGrid1")->cell(1, 1), QString());
    QVERIFY(services.editor_paths.isEmpty());
}

void WindowLoadingTest::new_file_empties_the_grid_rows()
{
    const Workplace place;
    const std::string other = place.folder.write("activity.csv", activity_export(bookings));
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    choose_file(window, services, write_layout_file(place));
    click(window, "Button4");
    QCOMPARE(grid->cell(1, 1), QStringLiteral("\"Date\""));
    QCOMPARE(grid->cell(1, 2), QStringLiteral("1"));

    // No layout check follows this choice: the old file's rows must not stay beside the new file's
    // name. The loops start at 1 to leave out the headings, which remain.
    choose_file(window, services, other);
    for (int column = 1; column <= LayoutGrid::data_columns; ++column)
        for (int row = 1; row <= LayoutGrid::data_rows; ++row)
            QCOMPARE(grid->cell(column, row), QString());
    QCOMPARE(grid->cell(0, 1), QStringLiteral("Column title"));
}

void WindowLoadingTest::grid_names_the_columns_in_use()
{
    const Workplace place;
    const std::string csv = place.write_example("example.csv");
    RecordingServices services;
    TForm1 window(services, site, place.config_path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* grid = child<LayoutGrid>(window, "StringGrid1");
    // Gives the heading cells, row 0, of the columns asked for. A column in use shows its number
    // and the setting's name, one not in use the number alone.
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
    // Column 41 has no title in the chosen file, so the tooltip is empty, while the grid's heading
    // still names the column as the date's.
    QCOMPARE(box(window, "ComboBox2")->toolTip(), QString());
    QCOMPARE(grid->cell(41, 0), QStringLiteral("41 Date"));

    // The layout check shows the first column in use at the left edge.
    type_into(box(window, "ComboBox2"), QStringLiteral("5"));
    click(window, "Button4");
    // columnAt counts the table's own columns from 0 and cell counts data columns from 1, so 3 is
    // data column 4. With the date moved to 5, the name's column 4 is the first in use.
    QCOMPARE(grid->columnAt(0), 3);
    QCOMPARE(
        headings({ 1, 4, 5, 41 }), (QStringList { u"1"_s, u"4 Name"_s, u"5 Date"_s, u"41"_s }));

    // Structured: two settings may share a column; a long heading widens its column.
    pick(box(window, "ComboBox10"), format_structured);
    QCOMPARE(headings({ 5, 13, 15 }),
        (QStringList { u"5 Date, Type of transaction"_s, u"13 Transaction reference"_s,
            u"15 Address counterpart"_s }));
    // columnWidth(12) is data column 13, by the same shift of one. Column 2, with only its number
    // as heading, keeps the width of 105.
    QVERIFY(grid->columnWidth(12)
        >= grid->horizontalHeader()->fontMetrics().horizontalAdvance(grid->cell(13, 0)));
    QCOMPARE(grid->columnWidth(1), 105);
    trigger(window, "MenuItem5");
    QCOMPARE(
        headings({ 5, 36 }), (QStringList { u"5 Date, Type de transaction"_s, u"36 Balance"_s }));
    trigger(window, "MenuItem4");
    QCOMPARE(grid->cell(5, 0), QStringLiteral("5 Datum, Art von Transaktion"));
}

} // namespace kavrel

// The macro supplies main(), which creates the application object and runs the private slots in
// the order they are declared. The .moc included after it holds the meta-object code of the class,
// needed here because a Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(kavrel::WindowLoadingTest)
#include "window_loading_test.moc"
