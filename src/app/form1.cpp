#include "form1.h"

#include "drop_down_box.h"
#include "layout_grid.h"
#include "platform_services.h"
#include "qt_platform_services.h"
#include "qt_text.h"
#include "statement_preview.h"

#include "csv/export_rows.h"
#include "csv/file_names.h"
#include "csv/layout_check.h"
#include "lang/account_messages.h"
#include "lang/captions.h"
#include "mt940/convert_command.h"
#include "mt940/outcome_messages.h"
#include "settings/config_file.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace kavrel {

namespace {

    constexpr int client_width = 976;
    constexpr int client_height = 448;
    constexpr int row_height = 23;
    constexpr int margin = 8;

    QString text_of(Caption destination, std::int32_t language_index)
    {
        return to_qt(caption(destination, language_index));
    }

    // Chooses the entry at position, or, for a position outside the list, none with the text
    // as a user would have typed it.
    void show_choice(DropDownBox* box, std::int32_t position, const QString& typed)
    {
        if (position >= 0 && position < box->count()) {
            box->choose(position);
        } else {
            box->choose(-1);
            box->setEditText(typed);
        }
    }

    // A column number in its box: "1" is entry 0, and 0 (no column) an empty box.
    void show_column(DropDownBox* box, std::int32_t column)
    {
        show_choice(box, column - 1, column == 0 ? QString() : QString::number(column));
    }

    template <class Control> Control* make(QWidget* parent, const char* name)
    {
        auto* control = new Control(parent);
        control->setObjectName(QString::fromLatin1(name));
        return control;
    }

    QLabel* make_label(QWidget* parent, const char* name, std::string_view fixed_text = {})
    {
        auto* label = make<QLabel>(parent, name);
        label->setTextFormat(Qt::PlainText);
        label->setText(to_qt(fixed_text));
        return label;
    }

    QStringList column_numbers()
    {
        QStringList numbers;
        for (std::int32_t column = 1; column <= column_list_size; ++column)
            numbers << QString::number(column);
        return numbers;
    }

    // Width of the widest line among the texts in the widget's font, measured as a label does.
    int widest_line(const QWidget* widget, const QStringList& texts)
    {
        int widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest,
                widget->fontMetrics()
                    .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text)
                    .width());
        return widest;
    }

    // Every text a destination shows in any language, the designed one included.
    QStringList all_languages(Caption destination)
    {
        QStringList texts;
        for (std::int32_t language = designed_texts; language <= language_count; ++language)
            texts << text_of(destination, language);
        return texts;
    }

    // Puts a label on the row of a control of row_height, centred on it.
    void place_beside(QLabel* label, int left, int row_top, int width)
    {
        const int height = label->fontMetrics().height();
        label->setGeometry(left, row_top + (row_height - height) / 2, width, height);
    }

    void place_at(QLabel* label, int left, int top, int width)
    {
        label->setGeometry(left, top, width, label->fontMetrics().height());
    }

    // The one local CSV file a drag carries; nothing for several files, other files or text.
    std::optional<QString> dragged_csv_file(const QMimeData* data)
    {
        if (!data || !data->hasUrls() || data->urls().size() != 1)
            return std::nullopt;
        const QUrl url = data->urls().front();
        if (!url.isLocalFile())
            return std::nullopt;
        const QString path = url.toLocalFile();
        if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            return std::nullopt;
        return path;
    }

    // Where an address leads, as a user would type it into a browser or a file manager: a local
    // file's path, else the address itself.
    QString address_location(const std::string& address)
    {
        const QUrl url(to_qt(address));
        return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : to_qt(address);
    }

    // The captions of the column boxes' labels, in the order of the settings' column fields.
    constexpr std::array<Caption, 10> column_captions { Caption::Label4, Caption::Label5,
        Caption::Label6, Caption::Label7, Caption::Label8, Caption::Label9, Caption::Label10,
        Caption::Label16, Caption::Label12, Caption::Label11 };

} // namespace

TForm1::TForm1(PlatformServices& services, std::string site_url, QWidget* parent)
    : QMainWindow(parent)
    , services_(services)
    , site_url_(std::move(site_url))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(to_qt(window_caption));
    create_controls();
    create_preview();
    create_menu();
    show_texts(designed_texts);
    place_controls();
    set_tab_order();
    load_config();
}

TForm1::~TForm1()
{
    // A window destroyed while shown moves the focus out of its controls as it goes, and an edit
    // box that loses the focus reports it: no handler may run on what is already gone.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
}

void TForm1::create_controls()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(client_width, client_height);
    setCentralWidget(client_);
    // The border cannot be dragged: the window is as large as its client area and menu.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Button1 = make<QPushButton>(client_, "Button1");
    Edit1 = make<QLineEdit>(client_, "Edit1");
    Edit1->setText(to_qt(input_designed_text));
    // Only the file dialog sets the input file; a typed path would not be used.
    Edit1->setReadOnly(true);
    Button4 = make<QPushButton>(client_, "Button4");
    StringGrid1 = make<LayoutGrid>(client_, "StringGrid1");
    Button2 = make<QPushButton>(client_, "Button2");
    LabelRecognition = make_label(client_, "LabelRecognition");
    LabelRecognition->setWordWrap(true);
    LabelRecognition->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelResult = make_label(client_, "LabelResult");
    LabelResult->setWordWrap(true);
    LabelResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The output path and the reason can be copied from it.
    LabelResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Enter presses the button that has the focus, as Space does.
    for (QPushButton* button : { Button1, Button4, Button2 })
        button->setAutoDefault(true);

    Label1 = make_label(client_, "Label1", format_label);
    ComboBox10 = make<DropDownBox>(client_, "ComboBox10");
    for (const std::string_view item : format_items)
        ComboBox10->addItem(to_qt(item));
    Label2 = make_label(client_, "Label2");
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Edit2 = make<QLineEdit>(client_, "Edit2");
    Label22 = make_label(client_, "Label22");
    ComboBox1 = make<DropDownBox>(client_, "ComboBox1");
    for (const std::string_view code : currency_list)
        ComboBox1->addItem(to_qt(code), to_qt(code));
    Label24 = make_label(client_, "Label24");
    ComboBox9 = make<DropDownBox>(client_, "ComboBox9");
    ComboBox9->addItems({ QString(), QString() });
    Label33 = make_label(client_, "Label33");
    ComboBox11 = make<DropDownBox>(client_, "ComboBox11");
    ComboBox11->addItems({ QString(), QString() });

    Label18 = make_label(client_, "Label18");
    Label4 = make_label(client_, "Label4");
    ComboBox2 = make<DropDownBox>(client_, "ComboBox2");
    Label5 = make_label(client_, "Label5");
    ComboBox3 = make<DropDownBox>(client_, "ComboBox3");
    Label13 = make_label(client_, "Label13", tag_name);
    Label6 = make_label(client_, "Label6");
    ComboBox4 = make<DropDownBox>(client_, "ComboBox4");
    Label7 = make_label(client_, "Label7");
    ComboBox5 = make<DropDownBox>(client_, "ComboBox5");
    Label8 = make_label(client_, "Label8");
    ComboBox6 = make<DropDownBox>(client_, "ComboBox6");
    Label9 = make_label(client_, "Label9");
    ComboBox7 = make<DropDownBox>(client_, "ComboBox7");
    Label31 = make_label(client_, "Label31", tag_invoice);
    Label10 = make_label(client_, "Label10");
    ComboBox8 = make<DropDownBox>(client_, "ComboBox8");
    Label14 = make_label(client_, "Label14");
    Edit5 = make<QLineEdit>(client_, "Edit5");

    Label15 = make_label(client_, "Label15");
    Label25 = make_label(client_, "Label25", structured_column_heading);
    Label16 = make_label(client_, "Label16");
    ComboBox14 = make<DropDownBox>(client_, "ComboBox14");
    Label26 = make_label(client_, "Label26", tag_address);
    Label12 = make_label(client_, "Label12");
    ComboBox12 = make<DropDownBox>(client_, "ComboBox12");
    Label29 = make_label(client_, "Label29", tag_reference);
    Label11 = make_label(client_, "Label11");
    ComboBox16 = make<DropDownBox>(client_, "ComboBox16");
    Label32 = make_label(client_, "Label32", tag_type);

    Label3 = make_label(client_, "Label3");
    Label27 = make_label(client_, "Label27");
    Label28 = make_label(client_, "Label28");
    Edit3 = make<QLineEdit>(client_, "Edit3");
    Label30 = make_label(client_, "Label30");
    Edit4 = make<QLineEdit>(client_, "Edit4");
    LabelDialect = make_label(client_, "LabelDialect");
    ComboBoxDialect = make<DropDownBox>(client_, "ComboBoxDialect");
    // Two fixed choices: nothing to type.
    ComboBoxDialect->setEditable(false);
    ComboBoxDialect->addItems({ QString(), QString() });
    // Beside the commands: it is about the file chosen, not a setting, and is never saved.
    ComboBoxDateForm = make<DropDownBox>(client_, "ComboBoxDateForm");
    ComboBoxDateForm->setEditable(false);
    ComboBoxDateForm->addItems({ QString(), QString(), QString(), QString() });
    ComboBoxDateForm->choose(0);

    column_boxes_ = { ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7, ComboBox8,
        ComboBox14, ComboBox12, ComboBox16 };
    const QStringList numbers = column_numbers();
    for (DropDownBox* column_box : column_boxes_)
        column_box->addItems(numbers);
    // The one designed value that can stay in sight: a stored period outside the list keeps it.
    // Every other control shows the settings the start gives it.
    ComboBox9->choose(designed_period);

    structured_only_ = { ComboBox12, ComboBox14, ComboBox16, Label11, Label12, Label13, Label16,
        Label26, Label29, Label31, Label32 };

    connect(Button1, &QPushButton::clicked, this, &TForm1::drukknop_change);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ComboBox9, &DropDownBox::changed, this, &TForm1::ComboBox9Change);
    connect(ComboBox10, &DropDownBox::changed, this, &TForm1::ComboBox10Change);
    connect(ComboBoxDateForm, &DropDownBox::changed, this, &TForm1::ComboBoxDateFormChange);
    connect(Edit2, &QLineEdit::editingFinished, this, &TForm1::Edit2EditingDone);
    for (DropDownBox* column_box : column_boxes_)
        connect(column_box, &DropDownBox::changed, this, [this, column_box] {
            show_columns_in_use(language_index_);
            StringGrid1->show_column(column_from_text(column_box->text()));
        });

    setAcceptDrops(true);
    // The edit boxes take dropped text themselves; a dropped CSV file is the window's.
    for (QWidget* control : client_->findChildren<QWidget*>())
        if (control->acceptDrops())
            control->installEventFilter(this);
}

void TForm1::create_menu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    MenuItem1 = MainMenu1->addMenu(QString());
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem8 = MenuItem1->addAction(QString(), this, &TForm1::MenuItem8Click);
    MenuItem8->setObjectName(QStringLiteral("MenuItem8"));
    MenuItem3 = MenuItem1->addAction(QString(), this, &TForm1::MenuItem3Click);
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));

    MenuItem9 = MainMenu1->addMenu(QString());
    MenuItem9->setObjectName(QStringLiteral("MenuItem9"));
    // The handlers in the order the menu lists the languages.
    constexpr std::array<void (TForm1::*)(), language_menu.size()> language_handlers {
        &TForm1::MenuItem4Click, &TForm1::MenuItem10Click, &TForm1::MenuItem5Click,
        &TForm1::MenuItem7Click, &TForm1::MenuItem11Click, &TForm1::MenuItem6Click,
        &TForm1::MenuItem15Click
    };
    // One language is in use at a time: the menu shows which.
    auto* languages = new QActionGroup(MenuItem9);
    languages->setExclusive(true);
    for (std::size_t index = 0; index < language_menu.size(); ++index) {
        QAction* entry = MenuItem9->addAction(
            to_qt(language_menu[index].caption), this, language_handlers[index]);
        entry->setObjectName(to_qt(language_menu[index].object_name));
        entry->setCheckable(true);
        languages->addAction(entry);
        language_actions_[index] = entry;
    }

    MenuItem2 = MainMenu1->addMenu(QString());
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    MenuItem12 = MenuItem2->addAction(QString(), this, &TForm1::MenuItem12Click);
    MenuItem12->setObjectName(QStringLiteral("MenuItem12"));
    MenuItem14 = MenuItem2->addAction(QString(), this, &TForm1::MenuItem14Click);
    MenuItem14->setObjectName(QStringLiteral("MenuItem14"));
    MenuItem13 = MenuItem2->addAction(QString(), this, &TForm1::MenuItem13Click);
    MenuItem13->setObjectName(QStringLiteral("MenuItem13"));
}

// The designed places, moved apart where the texts of some language are wider than the design
// allows for in this platform's fonts; each area and the order of its rows stay.
void TForm1::place_controls()
{
    const int right_edge = client_width - margin;

    // Command area.
    int button_width = 144;
    const std::array<std::pair<QPushButton*, Caption>, 3> buttons { { { Button1, Caption::Button1 },
        { Button4, Caption::Button4 }, { Button2, Caption::Button2 } } };
    for (const auto& [button, destination] : buttons)
        button_width = std::max(button_width, widest_line(button, all_languages(destination)) + 24);
    // The date order's entries in any language, and the arrow.
    QStringList date_forms;
    for (const Caption item : { Caption::date_form_item_file, Caption::date_form_item_day_first,
             Caption::date_form_item_month_first, Caption::date_form_item_year_first })
        date_forms << all_languages(item);
    QStyleOptionComboBox date_form_option;
    date_form_option.initFrom(ComboBoxDateForm);
    date_form_option.rect = QRect(0, 0, 200, row_height);
    button_width = std::max(button_width,
        widest_line(ComboBoxDateForm, date_forms) + date_form_option.rect.width()
            - ComboBoxDateForm->style()
                  ->subControlRect(QStyle::CC_ComboBox, &date_form_option,
                      QStyle::SC_ComboBoxEditField, ComboBoxDateForm)
                  .width());
    Button1->setGeometry(margin, 8, button_width, 25);
    Button4->setGeometry(margin, 40, button_width, 25);
    ComboBoxDateForm->setGeometry(margin, 72, button_width, row_height);
    Button2->setGeometry(margin, 104, button_width, 25);
    const int command_left = margin + button_width + 8;
    const int command_width = client_width - 3 - command_left;
    Edit1->setGeometry(command_left, 8, command_width, row_height);
    StringGrid1->setGeometry(command_left, 40, command_width, 89);

    // General settings, left. The account box shows the longest IBAN whole: Mauritius' 30
    // positions hold the most wide capitals. The size hint leaves out the text's side margins.
    const int line_edit_frame
        = Edit2->sizeHint().width() - 17 * Edit2->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    const int account_width = std::max(160,
        Edit2->fontMetrics().horizontalAdvance(QStringLiteral("MU17BOMM0101101030300200000MUR"))
            + line_edit_frame + 8);
    QStringList account_texts = all_languages(Caption::account_first_line);
    account_texts << all_languages(Caption::account_hint_structured)
                  << all_languages(Caption::account_hint_unstructured);
    const int left_width = std::max({ account_width, widest_line(Label2, account_texts),
        widest_line(Label1, { to_qt(format_label) }),
        widest_line(Label22, all_languages(Caption::Label22)),
        widest_line(Label24, all_languages(Caption::Label24)),
        widest_line(Label33, all_languages(Caption::Label33)) });
    // The word lists are as wide as their longest word in any language, and their arrow.
    const int arrow_width = ComboBox9->sizeHint().width()
        - ComboBox9->fontMetrics().horizontalAdvance(ComboBox9->itemText(0));
    QStringList words = all_languages(Caption::period_monthly);
    words << all_languages(Caption::period_daily) << all_languages(Caption::order_ascending)
          << all_languages(Caption::order_descending);
    const int word_box_width = std::max(100, widest_line(ComboBox9, words) + arrow_width);
    place_at(Label1, margin, 152, left_width);
    ComboBox10->setGeometry(margin, 168, 104, row_height);
    Label2->setGeometry(margin, 208, left_width, 241 - 208);
    Edit2->setGeometry(margin, 241, account_width, row_height);
    place_at(Label22, margin, 272, left_width);
    // Wide enough for a code with a six-digit row count in every language, within the column.
    QStringList counted_currencies;
    for (std::int32_t language = 1; language <= language_count; ++language)
        counted_currencies << to_qt(currency_item("WWW", 999999, language));
    const int currency_width = std::min(
        left_width, std::max(100, widest_line(ComboBox1, counted_currencies) + arrow_width));
    ComboBox1->setGeometry(margin, 288, currency_width, row_height);
    place_at(Label24, margin, 319, left_width);
    ComboBox9->setGeometry(margin, 336, word_box_width, row_height);
    place_at(Label33, margin, 368, left_width);
    ComboBox11->setGeometry(margin, 384, word_box_width, row_height);

    // Column numbers, middle.
    const std::array<std::pair<QLabel*, Caption>, 7> column_labels { { { Label4, Caption::Label4 },
        { Label5, Caption::Label5 }, { Label6, Caption::Label6 }, { Label7, Caption::Label7 },
        { Label8, Caption::Label8 }, { Label9, Caption::Label9 }, { Label10, Caption::Label10 } } };
    int column_label_width = 0;
    for (const auto& [label, destination] : column_labels)
        column_label_width
            = std::max(column_label_width, widest_line(label, all_languages(destination)));
    const int column_label_left = std::max(224, margin + left_width + 16);
    // The invoice prefix shares its row only with the period box of the left column.
    const int prefix_label_left = std::max(192, margin + word_box_width + 16);
    const int prefix_label_width = widest_line(Label14, all_languages(Caption::Label14));
    const int selector_left = std::max({ 312, column_label_left + column_label_width + 12,
        prefix_label_left + prefix_label_width + 12 });
    const int tag_left = selector_left + 96;
    const int tag_width = widest_line(Label31,
                              { to_qt(tag_name), to_qt(tag_invoice), to_qt(tag_address),
                                  to_qt(tag_reference), to_qt(tag_type) })
        + 2;
    place_at(
        Label18, selector_left + 7, 144, widest_line(Label18, all_languages(Caption::Label18)) + 2);
    constexpr std::array<int, 7> column_rows { 168, 193, 217, 241, 265, 288, 312 };
    for (std::size_t row = 0; row < column_rows.size(); ++row) {
        place_beside(
            column_labels[row].first, column_label_left, column_rows[row], column_label_width + 2);
        column_boxes_[row]->setGeometry(selector_left, column_rows[row], 76, row_height);
    }
    place_beside(Label13, tag_left, column_rows[1], tag_width);
    place_beside(Label31, tag_left, column_rows[5], tag_width);
    place_beside(Label14, prefix_label_left, 336, prefix_label_width + 2);

    // Structured format only and advanced settings, right: the selectors as far right as the
    // labels need, the tags no further than the right edge.
    const std::array<std::pair<QLabel*, Caption>, 3> right_labels { { { Label16, Caption::Label16 },
        { Label12, Caption::Label12 }, { Label11, Caption::Label11 } } };
    int right_label_width = widest_line(Label15, all_languages(Caption::Label15)) - 8;
    for (const auto& [label, destination] : right_labels)
        right_label_width
            = std::max(right_label_width, widest_line(label, all_languages(destination)));
    const int right_left = std::max(528, tag_left + tag_width + 16);
    const int right_tag_left
        = std::min(std::max(736, right_left + right_label_width + 16) + 88, right_edge - tag_width);
    const int right_selector_left = right_tag_left - 88;
    // The invoice prefix box gives up what the right area needs of its designed width.
    Edit5->setGeometry(
        selector_left, 336, std::min(192, right_left - 16 - selector_left), row_height);
    place_at(Label15, right_left, 144, widest_line(Label15, all_languages(Caption::Label15)) + 2);
    place_at(Label25, right_selector_left + 8, 144,
        widest_line(Label25, { to_qt(structured_column_heading) }) + 2);
    const std::array<std::pair<QLabel*, DropDownBox*>, 3> structured_rows {
        { { Label16, ComboBox14 }, { Label12, ComboBox12 }, { Label11, ComboBox16 } }
    };
    const std::array<QLabel*, 3> structured_tags { Label26, Label29, Label32 };
    for (std::size_t row = 0; row < structured_rows.size(); ++row) {
        place_beside(
            structured_rows[row].first, right_left, column_rows[row], right_label_width + 2);
        structured_rows[row].second->setGeometry(
            right_selector_left, column_rows[row], 76, row_height);
        place_beside(structured_tags[row], right_tag_left, column_rows[row], tag_width);
    }
    // The advanced rows close up under the structured ones, to leave a row for the dialect.
    // Their boxes stand under the selectors above, or as far left as the dialect box needs.
    const int right_width = right_edge - right_left;
    const int advanced_label_width
        = std::max({ widest_line(Label28, all_languages(Caption::Label28)),
            widest_line(Label30, all_languages(Caption::Label30)),
            widest_line(LabelDialect, all_languages(Caption::LabelDialect)) });
    QStringList dialects = all_languages(Caption::dialect_item_designed);
    dialects << all_languages(Caption::dialect_item_standard);
    int dialect_text_width = 0;
    for (const QString& text : dialects)
        dialect_text_width
            = std::max(dialect_text_width, ComboBoxDialect->fontMetrics().horizontalAdvance(text));
    // The longest entry in any language and what the style draws around the text.
    QStyleOptionComboBox option;
    option.initFrom(ComboBoxDialect);
    option.rect = QRect(0, 0, 200, row_height);
    const int dialect_width = dialect_text_width + option.rect.width()
        - ComboBoxDialect->style()
              ->subControlRect(
                  QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, ComboBoxDialect)
              .width();
    const int advanced_left = std::max(right_left + advanced_label_width + 12,
        std::min(right_selector_left, right_edge - dialect_width));
    const int code_width = std::min(157, right_edge - advanced_left);
    place_at(Label3, right_left, 248, right_width);
    place_at(Label27, right_left, 268, right_width);
    place_beside(Label28, right_left, 290, advanced_label_width + 2);
    Edit3->setGeometry(advanced_left, 290, code_width, row_height);
    place_beside(Label30, right_left, 314, advanced_label_width + 2);
    Edit4->setGeometry(advanced_left, 314, code_width, row_height);
    place_beside(LabelDialect, right_left, 338, advanced_label_width + 2);
    ComboBoxDialect->setGeometry(
        advanced_left, 338, std::min(right_edge - advanced_left, dialect_width), row_height);

    // What the chosen file was recognised as and what the last Convert did, under the column
    // boxes and the advanced settings, beside the left column's last rows.
    const int lines_left = std::max(column_label_left, prefix_label_left);
    const int lines_top = 338 + row_height + 6;
    result_area_ = QRect(
        lines_left, lines_top, right_edge - lines_left, client_height - margin / 2 - lines_top);
    place_result_lines();
}

void TForm1::place_result_lines()
{
    const int width = result_area_.width();
    const int recognition_height
        = LabelRecognition->text().isEmpty() ? 0 : LabelRecognition->heightForWidth(width);
    LabelRecognition->setGeometry(
        result_area_.left(), result_area_.top(), width, recognition_height);
    const int result_top
        = result_area_.top() + recognition_height + (recognition_height > 0 ? 4 : 0);
    LabelResult->setGeometry(
        result_area_.left(), result_top, width, result_area_.bottom() + 1 - result_top);
}

void TForm1::set_tab_order()
{
    const std::array<QWidget*, 25> order { Edit1, Button1, Button2, StringGrid1, Button4,
        ComboBoxDateForm, ComboBox1, Edit2, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6,
        ComboBox7, ComboBox8, ComboBox9, ComboBox10, ComboBox12, ComboBox14, ComboBox16, Edit3,
        Edit4, ComboBoxDialect, Edit5, ComboBox11 };
    for (std::size_t index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!shown_before_) {
        shown_before_ = true;
        if (const QScreen* desktop = screen())
            setGeometry(QStyle::alignedRect(
                Qt::LeftToRight, Qt::AlignCenter, size(), desktop->availableGeometry()));
        // Said once the window is there, so the message box has it as its parent on screen.
        if (config_error_)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    show_message(config_error_message(
                        with_reason_in(*config_error_, language_index_), language_index_));
                    config_error_.reset();
                },
                Qt::QueuedConnection);
    }
    QMainWindow::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (dragged_csv_file(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragged_csv_file(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = dragged_csv_file(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    take_csv_file(*path);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Over an edit box a CSV file is still the window's; other drags go to the box.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!dragged_csv_file(drag->mimeData()))
            break;
        if (event->type() == QEvent::Drop)
            dropEvent(drag);
        else
            drag->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::scroll_to_first_column_in_use()
{
    const std::array<std::int32_t, 10> columns = columns_in_use();
    std::int32_t first = 0;
    for (const std::int32_t column : columns)
        if (column >= 1 && column <= LayoutGrid::data_columns && (first == 0 || column < first))
            first = column;
    StringGrid1->scroll_to_column(first);
}

ConversionSettings TForm1::settings_from_controls() const
{
    ConversionSettings shown;
    const std::array<std::int32_t*, 10> columns = column_fields(shown);
    for (std::size_t index = 0; index < columns.size(); ++index)
        *columns[index] = column_from_text(column_boxes_[index]->text());
    shown.account_number = account_number_;
    // An entry shows its row count beside the code; the settings keep the code alone, and the
    // position stored for it is the code's in the currency list.
    const std::int32_t currency = ComboBox1->chosen();
    shown.currency_code
        = currency >= 0 ? from_qt(ComboBox1->itemData(currency).toString()) : ComboBox1->text();
    shown.currency_index = currency >= 0 ? currency_position(shown.currency_code) : -1;
    shown.mt940_format = ComboBox10->chosen();
    shown.statement_period = statement_period_;
    shown.date_order = ComboBox11->chosen();
    shown.sepa_code_credit = from_qt(Edit3->text());
    shown.sepa_code_debit = from_qt(Edit4->text());
    shown.invoice_prefix = from_qt(Edit5->text());
    shown.language_index = language_index_;
    shown.last_csv_path = last_csv_path_;
    shown.mt940_dialect
        = ComboBoxDialect->chosen() == dialect_standard ? dialect_standard : dialect_designed;
    return shown;
}

void TForm1::show_column_numbers(const ConversionSettings& shown)
{
    const std::array<std::int32_t, 10> columns = column_values(shown);
    for (std::size_t index = 0; index < columns.size(); ++index)
        show_column(column_boxes_[index], columns[index]);
}

void TForm1::show_settings(const ConversionSettings& shown)
{
    show_column_numbers(shown);
    account_number_ = shown.account_number;
    account_typed_ = shown.account_number;
    Edit2->setText(to_qt(shown.account_number));
    const bool listed = shown.currency_index >= 0
        && shown.currency_index < static_cast<std::int32_t>(currency_list.size());
    show_currency(listed
            ? std::string(currency_list[static_cast<std::size_t>(shown.currency_index)])
            : shown.currency_code,
        !listed);
    ComboBox10->choose(shown.mt940_format);
    statement_period_ = shown.statement_period;
    ComboBox9->choose(shown.statement_period);
    ComboBox11->choose(shown.date_order);
    Edit3->setText(to_qt(shown.sepa_code_credit));
    Edit4->setText(to_qt(shown.sepa_code_debit));
    Edit5->setText(to_qt(shown.invoice_prefix));
    ComboBoxDialect->choose(shown.mt940_dialect);
    last_csv_path_ = shown.last_csv_path;
    if (valid_language(shown.language_index))
        language_index_ = shown.language_index;
    // Applies the language too, and normalises the account number for the format.
    ComboBox10Change();
}

void TForm1::load_config()
{
    // A file that exists but cannot be read counts as none: the window opens with the defaults
    // and says why once it shows.
    std::optional<ConfigLines> stored;
    if (auto read = read_config_lines(config_file_name); read.has_value())
        stored = std::move(read.value());
    else
        config_error_ = read.error();
    show_settings(settings_after_start(stored));
}

void TForm1::FormClose()
{
    // Closing goes on whether or not the file could be written; the user learns that the
    // settings are lost while the window is still there.
    const Status saved = write_config(config_file_name, config_lines(settings_from_controls()));
    if (!saved)
        show_message(config_save_error_message(
            with_reason_in(saved.error(), language_index_), language_index_));
}

void TForm1::show_texts(std::int32_t language_index)
{
    MenuItem1->setTitle(text_of(Caption::MenuItem1, language_index));
    MenuItem8->setText(text_of(Caption::MenuItem8, language_index));
    MenuItem3->setText(text_of(Caption::MenuItem3, language_index));
    MenuItem9->setTitle(text_of(Caption::MenuItem9, language_index));
    MenuItem2->setTitle(text_of(Caption::MenuItem2, language_index));
    MenuItem12->setText(text_of(Caption::MenuItem12, language_index));
    MenuItem14->setText(text_of(Caption::MenuItem14, language_index));
    MenuItem13->setText(text_of(Caption::MenuItem13, language_index));
    Button1->setText(text_of(Caption::Button1, language_index));
    Button2->setText(text_of(Caption::Button2, language_index));
    Button4->setText(text_of(Caption::Button4, language_index));
    const std::array<std::pair<QLabel*, Caption>, 20> labels { { { Label3, Caption::Label3 },
        { Label4, Caption::Label4 }, { Label5, Caption::Label5 }, { Label6, Caption::Label6 },
        { Label7, Caption::Label7 }, { Label8, Caption::Label8 }, { Label9, Caption::Label9 },
        { Label10, Caption::Label10 }, { Label11, Caption::Label11 }, { Label12, Caption::Label12 },
        { Label14, Caption::Label14 }, { Label15, Caption::Label15 }, { Label16, Caption::Label16 },
        { Label18, Caption::Label18 }, { Label22, Caption::Label22 }, { Label24, Caption::Label24 },
        { Label27, Caption::Label27 }, { Label28, Caption::Label28 }, { Label30, Caption::Label30 },
        { Label33, Caption::Label33 } } };
    for (const auto& [label, destination] : labels)
        label->setText(text_of(destination, language_index));
    // With no format chosen the label keeps what it says.
    if (const std::optional<std::string> account
        = account_label(language_index, ComboBox10->chosen()))
        Label2->setText(to_qt(*account));
    if (!file_currencies_.empty()) {
        QStringList currencies;
        for (int entry = 0; entry < ComboBox1->count(); ++entry) {
            const std::string code = from_qt(ComboBox1->itemData(entry).toString());
            const auto counted = std::find_if(file_currencies_.begin(), file_currencies_.end(),
                [&](const CurrencyCount& currency) { return currency.code == code; });
            currencies << to_qt(currency_item(
                code, counted == file_currencies_.end() ? 0 : counted->rows, language_index));
        }
        ComboBox1->set_item_texts(currencies);
    }
    ComboBox9->set_item_texts({ text_of(Caption::period_monthly, language_index),
        text_of(Caption::period_daily, language_index) });
    ComboBox11->set_item_texts({ text_of(Caption::order_ascending, language_index),
        text_of(Caption::order_descending, language_index) });
    StringGrid1->set_heading_column(text_of(Caption::grid_heading, language_index),
        text_of(Caption::grid_header_row, language_index),
        text_of(Caption::grid_data_row, language_index));
    Button1->setToolTip(text_of(Caption::Button1_hint, language_index));
    ComboBoxDateForm->set_item_texts({ text_of(Caption::date_form_item_file, language_index),
        text_of(Caption::date_form_item_day_first, language_index),
        text_of(Caption::date_form_item_month_first, language_index),
        text_of(Caption::date_form_item_year_first, language_index) });
    ComboBoxDateForm->setToolTip(text_of(Caption::ComboBoxDateForm_hint, language_index));
    LabelDialect->setText(text_of(Caption::LabelDialect, language_index));
    ComboBoxDialect->set_item_texts({ text_of(Caption::dialect_item_designed, language_index),
        text_of(Caption::dialect_item_standard, language_index) });
    show_columns_in_use(language_index);
    show_recognition(language_index);
}

void TForm1::show_recognition(std::int32_t language_index)
{
    LabelRecognition->setText(
        recognition_ ? to_qt(recognition_line(*recognition_, language_index)) : QString());
    place_result_lines();
}

std::string TForm1::stop_reason(const ConversionOutcome& outcome, std::int32_t language_index) const
{
    if (outcome.error)
        return outcome.error->kind == IoError::Kind::open_input
            ? texts.msg_no_input_file
            : describe(*outcome.error, language_index);
    if (outcome.problem)
        return problem_message(*outcome.problem, outcome.reading, language_index);
    if (!outcome.pre_test_passed)
        return misfits_line(outcome.misfits, texts);
    if (!outcome.result.records_found)
        return no_records_message(texts, outcome.reading.currencies, language_index);
    return {};
}

void TForm1::fill_currency_box()
{
    const std::int32_t chosen = ComboBox1->chosen();
    const std::string code
        = chosen >= 0 ? from_qt(ComboBox1->itemData(chosen).toString()) : ComboBox1->text();
    ComboBox1->clear();
    if (file_currencies_.empty()) {
        for (const std::string_view listed : currency_list)
            ComboBox1->addItem(to_qt(listed), to_qt(listed));
    } else {
        for (const CurrencyCount& currency : file_currencies_)
            ComboBox1->addItem(to_qt(currency_item(currency.code, currency.rows, language_index_)),
                to_qt(currency.code));
    }
    show_currency(code, chosen < 0);
}

void TForm1::show_currency(const std::string& code, bool typed)
{
    int entry = typed ? -1 : ComboBox1->findData(to_qt(code));
    if (!typed && entry < 0 && !file_currencies_.empty()) {
        // The chosen code stays chosen, saying that the file holds none of it.
        ComboBox1->addItem(to_qt(currency_item(code, 0, language_index_)), to_qt(code));
        entry = ComboBox1->count() - 1;
    }
    show_choice(ComboBox1, entry, to_qt(code));
}

std::string TForm1::input_error_message(const IoError& error) const
{
    // A file that opens but does not read (its encoding, say) is there: its reason says why.
    return error.kind == IoError::Kind::open_input ? texts.msg_no_input_file
                                                   : describe(error, language_index_);
}

void TForm1::show_result(std::int32_t language_index)
{
    QString line;
    if (last_conversion_) {
        const std::string reason = stop_reason(*last_conversion_, language_index);
        line = to_qt(reason.empty()
                ? conversion_summary(last_conversion_->result, last_conversion_->balance,
                    last_output_, language_index, last_conversion_->unchecked)
                : not_converted_line(reason, language_index));
        // A misfit that only warned stays in sight after its message box: it may be why
        // what followed went wrong.
        if (last_conversion_->pre_test_passed && !last_conversion_->misfits.empty()) {
            if (!line.endsWith(QLatin1Char('.')))
                line += QLatin1Char('.');
            line += QLatin1Char(' ') + to_qt(misfits_line(last_conversion_->misfits, texts));
        }
    }
    LabelResult->setText(line);
    place_result_lines();
}

std::array<std::int32_t, 10> TForm1::columns_in_use() const
{
    std::array<std::int32_t, 10> columns {};
    for (std::size_t index = 0; index < columns.size(); ++index)
        // The structured-only boxes are greyed while the format leaves their values out.
        if (column_boxes_[index]->isEnabled())
            columns[index] = column_from_text(column_boxes_[index]->text());
    return columns;
}

void TForm1::show_columns_in_use(std::int32_t language_index)
{
    const std::array<std::int32_t, 10> columns = columns_in_use();
    std::array<QString, LayoutGrid::data_columns> names;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (columns[index] < 1 || columns[index] > LayoutGrid::data_columns)
            continue;
        QString& name = names[static_cast<std::size_t>(columns[index] - 1)];
        if (!name.isEmpty())
            name += QStringLiteral(", ");
        name += text_of(column_captions[index], language_index).trimmed();
    }
    StringGrid1->name_columns(names);

    for (std::size_t index = 0; index < column_boxes_.size(); ++index) {
        const std::int32_t column = column_from_text(column_boxes_[index]->text());
        const bool titled
            = column >= 1 && static_cast<std::size_t>(column) <= column_titles_.size();
        column_boxes_[index]->setToolTip(
            titled ? to_qt(column_titles_[static_cast<std::size_t>(column - 1)]) : QString());
    }
}

void TForm1::apply_language(std::int32_t index)
{
    if (!valid_language(index))
        return;
    language_index_ = index;
    for (std::size_t entry = 0; entry < language_menu.size(); ++entry)
        language_actions_[entry]->setChecked(language_menu[entry].language_index == index);
    show_texts(index);
    texts = message_texts(index, site_url_);
    show_result(index);
    preview_->show_texts(index);
    // Qt's own buttons and dialogs speak the language too.
    use_toolkit_language(index);
}

void TForm1::show_message(std::string_view text) { services_.show_message(to_qt(text)); }

void TForm1::drukknop_change()
{
    const QString start_folder = last_csv_path_.empty()
        ? QDir::currentPath()
        : QFileInfo(to_qt(last_csv_path_)).absolutePath();
    const QString filter = to_qt(csv_filter_description) + QStringLiteral(" (")
        + to_qt(csv_filter_pattern) + QStringLiteral(")");
    const std::optional<QString> chosen = services_.choose_open_file(filter, start_folder);
    if (!chosen)
        return;
    take_csv_file(*chosen);
}

void TForm1::take_csv_file(const QString& path)
{
    input_file_name = from_qt(path);
    Edit1->setText(path);
    output_file_name = output_file_name_for(input_file_name);
    last_csv_path_ = input_file_name;
    // The rows shown, the preview and the last result were another file's.
    StringGrid1->clear_rows();
    preview_->clear();
    last_conversion_.reset();
    show_result(language_index_);

    // Copies of one opener share what it decoded: a file not in UTF-8 is rewritten once here.
    const SourceOpener open = file_opener(input_file_name);
    // The whole file is read for the rows per currency that the currency box offers.
    Expected<ExportReading> reading = read_export(
        open, settings_from_controls(), ColumnChoice { .date_order = chosen_date_order() }, true);
    if (!reading) {
        recognition_.reset();
        column_titles_.clear();
        file_currencies_.clear();
        fill_currency_box();
        show_columns_in_use(language_index_);
        show_recognition(language_index_);
        show_message(input_error_message(reading.error()));
        return;
    }
    recognition_ = std::move(reading.value());
    file_currencies_ = recognition_->currencies;
    std::stable_sort(file_currencies_.begin(), file_currencies_.end(),
        [](const CurrencyCount& a, const CurrencyCount& b) { return a.rows > b.rows; });
    fill_currency_box();
    column_titles_.clear();
    if (Expected<std::unique_ptr<ByteSource>> source = open(); source)
        column_titles_ = read_header(**source);
    // A header that is not recognised leaves the columns as the user set them.
    if (recognition_->columns_recognised) {
        ConversionSettings recognised = settings_from_controls();
        set_configured_columns(recognised, recognition_->columns);
        show_column_numbers(recognised);
    }
    show_columns_in_use(language_index_);
    scroll_to_first_column_in_use();
    show_recognition(language_index_);
    start_preview();
}

void TForm1::Button4Click()
{
    StringGrid1->clear_rows();
    const Expected<LayoutRows> rows = layout_check(input_file_name);
    if (!rows) {
        show_message(input_error_message(rows.error()));
        return;
    }
    StringGrid1->set_row(1, rows->header);
    StringGrid1->set_row(2, rows->data);
    scroll_to_first_column_in_use();
    if (const auto problem = layout_problem(*rows, file_opener(input_file_name)))
        show_message(problem_message(*problem, ExportReading {}, language_index_));
}

void TForm1::Button2Click()
{
    const ConversionSettings in_effect = settings_from_controls();
    // The box keeps a number its format cannot hold as typed: it is refused here, never cut.
    if (const auto misfit = account_misfit(in_effect.account_number, in_effect.mt940_format)) {
        last_conversion_.reset();
        show_result(language_index_);
        show_message(account_message(
            *misfit, in_effect.account_number, in_effect.mt940_format, language_index_));
        return;
    }
    // The boxes hold the columns, whether recognised when the file was chosen or typed since.
    const ConversionOutcome outcome = [&] {
        const BusyCursor busy(services_);
        return convert_export_file(input_file_name, output_file_name, in_effect, texts,
            ColumnChoice { .recognise = false, .given = {}, .date_order = chosen_date_order() });
    }();
    const std::int32_t language = language_index_;
    // The result line stays after the message boxes are gone, with the same reason.
    last_conversion_ = outcome;
    last_output_ = output_file_name;
    show_result(language);
    const std::string stopped = stop_reason(outcome, language);
    if (outcome.error) {
        show_message(stopped);
        return;
    }
    // A failed pre-test's reason is its misfits: they are said once, not before it again.
    if (!outcome.misfits.empty() && (outcome.problem || outcome.pre_test_passed))
        show_message(misfits_line(outcome.misfits, texts));
    if (!stopped.empty()) {
        show_message(stopped);
        return;
    }
    if (outcome.balance.count > 0)
        show_message(balance_message(outcome.balance, language));
    if (outcome.written && !services_.open_in_editor(to_qt(output_file_name)))
        show_message(editor_not_started_message(output_file_name, language));
}

void TForm1::ComboBox9Change()
{
    statement_period_ = ComboBox9->chosen();
    start_preview();
}

void TForm1::ComboBox10Change()
{
    const std::int32_t format = ComboBox10->chosen();
    if (format == format_unstructured || format == format_structured)
        for (QWidget* control : structured_only_)
            control->setEnabled(format == format_structured);
    apply_language(language_index_);
    Edit2EditingDone();
}

DateOrder TForm1::chosen_date_order() const
{
    switch (ComboBoxDateForm->chosen()) {
    case 1:
        return DateOrder::day_month_year;
    case 2:
        return DateOrder::month_day_year;
    case 3:
        return DateOrder::year_month_day;
    default:
        return DateOrder::unknown;
    }
}

void TForm1::ComboBoxDateFormChange()
{
    if (!recognition_)
        return;
    // Only the date form changes: the columns stay as the boxes hold them.
    Expected<ExportReading> reading = read_export(file_opener(input_file_name),
        settings_from_controls(), ColumnChoice { .date_order = chosen_date_order() }, false);
    if (reading)
        recognition_ = std::move(reading.value());
    show_recognition(language_index_);
    start_preview();
}

void TForm1::create_preview()
{
    preview_ = new StatementPreview(this);
    preview_->set_reason([this](const ConversionOutcome& outcome) {
        return to_qt(stop_reason(outcome, language_index_));
    });
    // Until the window is laid out, the preview sits below the designed controls.
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("PreviewDock"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setWidget(preview_);
    preview_->setMinimumHeight(220);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    connect(ComboBox1, &DropDownBox::changed, this, &TForm1::start_preview);
    connect(ComboBox11, &DropDownBox::changed, this, &TForm1::start_preview);
}

void TForm1::start_preview()
{
    if (!recognition_) {
        preview_->clear();
        return;
    }
    // As Convert takes them: the columns the boxes hold.
    preview_->start(PreviewRequest { file_opener(input_file_name), settings_from_controls(), texts,
        ColumnChoice { .recognise = false, .given = {}, .date_order = chosen_date_order() }, {} });
}

void TForm1::Edit2EditingDone()
{
    // The box shows the number as the format keeps it; what the user typed is kept beside it, so
    // that a format switched back gives it back.
    if (Edit2->isModified() || Edit2->text() != to_qt(account_number_))
        account_typed_ = from_qt(Edit2->text());
    const std::string normalized = account_number_in_format(account_typed_, ComboBox10->chosen());
    Edit2->setText(to_qt(normalized));
    account_number_ = normalized;
}

void TForm1::MenuItem8Click()
{
    if (!services_.ask_yes_no(to_qt(default_settings_question(language_index_))))
        return;
    ConversionSettings defaults = settings_from_controls();
    reset_to_defaults(defaults);
    // The loaded file's columns are what the file holds, not a setting to forget.
    if (recognition_ && recognition_->columns_recognised)
        set_configured_columns(defaults, recognition_->columns);
    show_settings(defaults);
    start_preview();
}

void TForm1::MenuItem3Click() { close(); }

void TForm1::MenuItem4Click() { apply_language(3); }
void TForm1::MenuItem10Click() { apply_language(1); }
void TForm1::MenuItem5Click() { apply_language(4); }
void TForm1::MenuItem7Click() { apply_language(6); }
void TForm1::MenuItem11Click() { apply_language(2); }
void TForm1::MenuItem6Click() { apply_language(5); }
void TForm1::MenuItem15Click() { apply_language(7); }

void TForm1::MenuItem12Click()
{
    if (!services_.open_url(to_qt(texts.help_url)))
        show_message(
            help_not_opened_message(from_qt(address_location(texts.help_url)), language_index_));
}
void TForm1::MenuItem14Click() { services_.open_url(to_qt(home_address(site_url_))); }
void TForm1::MenuItem13Click()
{
    show_message(about_text(from_qt(address_location(home_address(site_url_)))));
}

} // namespace kavrel
