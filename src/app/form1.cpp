#include "form1.h"

#include "drop_down_box.h"
#include "layout_grid.h"
#include "platform_services.h"
#include "qt_platform_services.h"
#include "qt_text.h"
#include "statement_preview.h"

#include "convert/convert_command.h"
#include "convert/currency_files.h"
#include "convert/file_names.h"
#include "convert/outcome_messages.h"
#include "io/byte_stream.h"
#include "io/text_encoding.h"
#include "lang/account_messages.h"
#include "lang/captions.h"
#include "paypal/export_rows.h"
#include "paypal/layout_check.h"
#include "settings/config_file.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <utility>

namespace kavrel {

namespace {

    // The client area's size as designed. The window opens as wide, and taller by the room the
    // preview asks for, where the screen has it.
    constexpr QSize designed_client_size(976, 448);
    constexpr int margin = 8;
    // Two digits and the arrow.
    constexpr int column_box_width = 70;
    // A label or tag beside its box in the settings' grids.
    constexpr Qt::Alignment beside = Qt::AlignLeft | Qt::AlignVCenter;

    // A scroll area that asks for the whole of what it holds, and scrolls only in a window too
    // small to show it all.
    class WholeScrollArea final : public QScrollArea {
    public:
        using QScrollArea::QScrollArea;
        QSize sizeHint() const override
        {
            if (!widget())
                return QScrollArea::sizeHint();
            const int frame = 2 * frameWidth();
            QSize whole = widget()->sizeHint() + QSize(frame, frame);
            // Narrower than what it holds, it needs the room of its scroll bar as well.
            if (width() < widget()->minimumSizeHint().width() + frame)
                whole.rheight() += horizontalScrollBar()->sizeHint().height();
            return whole;
        }

    protected:
        void resizeEvent(QResizeEvent* event) override
        {
            QScrollArea::resizeEvent(event);
            if (widget()
                && (event->oldSize().width() < widget()->minimumSizeHint().width())
                    != (width() < widget()->minimumSizeHint().width()))
                updateGeometry();
        }
    };

    // A source that ends early once stop is set: a count nobody waits for stops reading.
    class StoppableSource final : public ByteSource {
    public:
        StoppableSource(
            std::unique_ptr<ByteSource> source, std::shared_ptr<const std::atomic<bool>> stop)
            : source_(std::move(source))
            , stop_(std::move(stop))
        {
        }
        std::size_t read(char* destination, std::size_t size) override
        {
            return *stop_ ? 0 : source_->read(destination, size);
        }
        bool failed() const override { return source_->failed(); }
        int error_number() const override { return source_->error_number(); }

    private:
        std::unique_ptr<ByteSource> source_;
        std::shared_ptr<const std::atomic<bool>> stop_;
    };

    QString text_of(Caption destination, Language language_index)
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
        for (std::int32_t number = language_number(designed_texts); number <= language_count;
             ++number)
            texts << text_of(destination, static_cast<Language>(number));
        return texts;
    }

    // The width a drop-down box needs to show the widest of the texts whole, with the arrow and
    // the frame the style draws around them.
    int box_width_for(const QComboBox* box, const QStringList& texts)
    {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = true;
        option.rect = QRect(0, 0, 200, box->sizeHint().height());
        const int field
            = box->style()
                  ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                  .width();
        int widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(text));
        // Never below what the style asks for the box at its least.
        return std::max(widest + option.rect.width() - field + 2, box->minimumSizeHint().width());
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

    // The data of the currency box's entry that converts each currency into its own file.
    const QString all_currencies_data = QStringLiteral("*");

    // The captions of the column boxes' labels, in the order of the settings' column fields.
    constexpr std::array<Caption, 10> column_captions { Caption::Label4, Caption::Label5,
        Caption::Label6, Caption::Label7, Caption::Label8, Caption::Label9, Caption::Label10,
        Caption::Label16, Caption::Label12, Caption::Label11 };

} // namespace

TForm1::TForm1(
    PlatformServices& services, std::string site_url, std::string config_path, QWidget* parent)
    : QMainWindow(parent)
    , services_(services)
    , site_url_(std::move(site_url))
    , config_path_(std::move(config_path))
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
    // As designed where the layouts ask for less; showing fits it to the screen.
    resize(sizeHint() + (designed_client_size - client_->sizeHint()).expandedTo(QSize(0, 0)));
}

TForm1::~TForm1()
{
    if (counting_) {
        QFutureWatcher<CurrencyTally>* counting = counting_;
        stop_counting();
        counting->waitForFinished();
    }
    // A window destroyed while shown moves the focus out of its controls as it goes, and an edit
    // box that loses the focus reports it: no handler may run on what is already gone.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
}

void TForm1::create_controls()
{
    create_areas();
    create_command_area();
    create_general_settings();
    create_column_settings();
    create_structured_settings();
    create_advanced_settings();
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

    connect_controls();
}

void TForm1::create_areas()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client_);
    // The settings scroll only when the screen is too small for the window.
    settings_scroll_ = make<WholeScrollArea>(client_, "SettingsScroll");
    settings_scroll_->setFrameShape(QFrame::NoFrame);
    settings_scroll_->setWidgetResizable(true);
    // Tab goes from control to control; the area scrolls to show the one it reaches.
    settings_scroll_->setFocusPolicy(Qt::NoFocus);
    settings_area_ = make<QWidget>(settings_scroll_, "SettingsArea");
    preview_area_ = make<QWidget>(client_, "PreviewArea");
    auto* preview_layout = new QVBoxLayout(preview_area_);
    preview_layout->setContentsMargins(0, 0, 0, 0);
}

void TForm1::create_command_area()
{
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
}

void TForm1::create_general_settings()
{
    Label1 = make_label(settings_area_, "Label1", format_label);
    ComboBox10 = make<DropDownBox>(settings_area_, "ComboBox10");
    for (const std::string_view item : format_items)
        ComboBox10->addItem(to_qt(item));
    Label2 = make_label(settings_area_, "Label2");
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Edit2 = make<QLineEdit>(settings_area_, "Edit2");
    Label22 = make_label(settings_area_, "Label22");
    ComboBox1 = make<DropDownBox>(settings_area_, "ComboBox1");
    for (const std::string_view code : currency_list)
        ComboBox1->addItem(to_qt(code), to_qt(code));
    Label24 = make_label(settings_area_, "Label24");
    ComboBox9 = make<DropDownBox>(settings_area_, "ComboBox9");
    ComboBox9->addItems({ QString(), QString() });
    Label33 = make_label(settings_area_, "Label33");
    ComboBox11 = make<DropDownBox>(settings_area_, "ComboBox11");
    ComboBox11->addItems({ QString(), QString() });
}

void TForm1::create_column_settings()
{
    Label18 = make_label(settings_area_, "Label18");
    Label4 = make_label(settings_area_, "Label4");
    ComboBox2 = make<DropDownBox>(settings_area_, "ComboBox2");
    Label5 = make_label(settings_area_, "Label5");
    ComboBox3 = make<DropDownBox>(settings_area_, "ComboBox3");
    Label13 = make_label(settings_area_, "Label13", tag_name);
    Label6 = make_label(settings_area_, "Label6");
    ComboBox4 = make<DropDownBox>(settings_area_, "ComboBox4");
    Label7 = make_label(settings_area_, "Label7");
    ComboBox5 = make<DropDownBox>(settings_area_, "ComboBox5");
    Label8 = make_label(settings_area_, "Label8");
    ComboBox6 = make<DropDownBox>(settings_area_, "ComboBox6");
    Label9 = make_label(settings_area_, "Label9");
    ComboBox7 = make<DropDownBox>(settings_area_, "ComboBox7");
    Label31 = make_label(settings_area_, "Label31", tag_invoice);
    Label10 = make_label(settings_area_, "Label10");
    ComboBox8 = make<DropDownBox>(settings_area_, "ComboBox8");
    Label14 = make_label(settings_area_, "Label14");
    Edit5 = make<QLineEdit>(settings_area_, "Edit5");
}

void TForm1::create_structured_settings()
{
    Label15 = make_label(settings_area_, "Label15");
    Label25 = make_label(settings_area_, "Label25", structured_column_heading);
    Label16 = make_label(settings_area_, "Label16");
    ComboBox14 = make<DropDownBox>(settings_area_, "ComboBox14");
    Label26 = make_label(settings_area_, "Label26", tag_address);
    Label12 = make_label(settings_area_, "Label12");
    ComboBox12 = make<DropDownBox>(settings_area_, "ComboBox12");
    Label29 = make_label(settings_area_, "Label29", tag_reference);
    Label11 = make_label(settings_area_, "Label11");
    ComboBox16 = make<DropDownBox>(settings_area_, "ComboBox16");
    Label32 = make_label(settings_area_, "Label32", tag_type);
}

void TForm1::create_advanced_settings()
{
    Label3 = make_label(settings_area_, "Label3");
    Label27 = make_label(settings_area_, "Label27");
    Label28 = make_label(settings_area_, "Label28");
    Edit3 = make<QLineEdit>(settings_area_, "Edit3");
    Label30 = make_label(settings_area_, "Label30");
    Edit4 = make<QLineEdit>(settings_area_, "Edit4");
    LabelDialect = make_label(settings_area_, "LabelDialect");
    ComboBoxDialect = make<DropDownBox>(settings_area_, "ComboBoxDialect");
    // Two fixed choices: nothing to type.
    ComboBoxDialect->setEditable(false);
    ComboBoxDialect->addItems({ QString(), QString() });
    // Beside the MT940 format: the file format that Convert writes.
    LabelOutput = make_label(settings_area_, "LabelOutput");
    ComboBoxOutput = make<DropDownBox>(settings_area_, "ComboBoxOutput");
    ComboBoxOutput->setEditable(false);
    ComboBoxOutput->addItems({ QString(), QString(), QString() });
}

void TForm1::connect_controls()
{
    connect(Button1, &QPushButton::clicked, this, &TForm1::drukknop_change);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ComboBox9, &DropDownBox::changed, this, &TForm1::ComboBox9Change);
    // The note on a currency the file did not hold is about the choice it replaced.
    connect(ComboBox1, &DropDownBox::changed, this, [this] {
        if (!currency_replaced_)
            return;
        currency_replaced_.reset();
        show_recognition(language_index_);
    });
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

// The designed arrangement in layouts: the commands on top, the settings in their three areas
// below, the recognition and result lines under them, and the room left to the grid and the
// preview. The commands and the boxes of the left column are as wide as their longest text in
// any language, so that switching the language does not move them.
void TForm1::place_controls()
{
    QLayout* const command_area = place_command_area();
    QLayout* const general = place_general_settings();
    QLayout* const columns = place_column_settings();
    QLayout* const right = place_structured_and_advanced_settings();
    QLayout* const lines = place_result_lines();

    // The areas keep their order and spread over a wider window.
    auto* settings = new QGridLayout(settings_area_);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(0);
    settings->addLayout(general, 0, 0);
    settings->setColumnMinimumWidth(1, margin);
    settings->setColumnStretch(1, 1);
    settings->addLayout(columns, 0, 2);
    settings->setColumnMinimumWidth(3, margin);
    settings->setColumnStretch(3, 1);
    settings->addLayout(right, 0, 4);
    settings->setRowStretch(1, 1);
    settings_scroll_->setWidget(settings_area_);

    auto* window_area = new QVBoxLayout(client_);
    window_area->setContentsMargins(6, margin, 6, margin / 2);
    window_area->setSpacing(12);
    // The grid's rows are few: the preview takes the most of the room beyond what they need.
    window_area->addLayout(command_area, 1);
    window_area->addWidget(settings_scroll_);
    window_area->addLayout(lines);
    window_area->addWidget(preview_area_, 2);
}

// The commands, as wide as the widest of their texts, beside the file box and the grid.
QLayout* TForm1::place_command_area()
{
    int button_width = 144;
    const std::array<std::pair<QPushButton*, Caption>, 3> buttons { { { Button1, Caption::Button1 },
        { Button4, Caption::Button4 }, { Button2, Caption::Button2 } } };
    for (const auto& [button, destination] : buttons)
        button_width = std::max(button_width, widest_line(button, all_languages(destination)) + 24);
    QStringList date_forms;
    for (const Caption item : { Caption::date_form_item_file, Caption::date_form_item_day_first,
             Caption::date_form_item_month_first, Caption::date_form_item_year_first })
        date_forms << all_languages(item);
    button_width = std::max(button_width, box_width_for(ComboBoxDateForm, date_forms));
    auto* commands = new QVBoxLayout;
    commands->setSpacing(7);
    for (QWidget* command :
        std::initializer_list<QWidget*> { Button1, Button4, ComboBoxDateForm, Button2 }) {
        command->setFixedWidth(button_width);
        commands->addWidget(command);
    }
    commands->addStretch(1);
    auto* file = new QVBoxLayout;
    file->setSpacing(7);
    file->addWidget(Edit1);
    file->addWidget(StringGrid1, 1);
    auto* command_area = new QHBoxLayout;
    command_area->setSpacing(margin);
    command_area->addLayout(commands);
    command_area->addLayout(file, 1);
    return command_area;
}

// Left: the formats, the account number, the currency, the period and the order of the dates.
QLayout* TForm1::place_general_settings()
{
    // The account box shows the longest IBAN whole: Mauritius' 30 positions hold the most wide
    // capitals. The size hint leaves out the text's side margins.
    const int line_edit_frame
        = Edit2->sizeHint().width() - 17 * Edit2->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    Edit2->setFixedWidth(std::max(160,
        Edit2->fontMetrics().horizontalAdvance(QStringLiteral("MU17BOMM0101101030300200000MUR"))
            + line_edit_frame + 8));
    ComboBox10->setFixedWidth(std::max(
        104, box_width_for(ComboBox10, { to_qt(format_items[0]), to_qt(format_items[1]) })));
    QStringList words = all_languages(Caption::period_monthly);
    words << all_languages(Caption::period_daily) << all_languages(Caption::order_ascending)
          << all_languages(Caption::order_descending);
    const int word_box_width = std::max(100, box_width_for(ComboBox9, words));
    ComboBox9->setFixedWidth(word_box_width);
    ComboBox11->setFixedWidth(word_box_width);
    // Wide enough for a code with a six-digit row count, and for "All currencies", in every
    // language.
    QStringList currency_entries = all_languages(Caption::currency_all);
    for (std::int32_t number = 1; number <= language_count; ++number)
        currency_entries << to_qt(currency_item("WWW", 999999, static_cast<Language>(number)));
    ComboBox1->setFixedWidth(std::max(100, box_width_for(ComboBox1, currency_entries)));
    auto* general = new QVBoxLayout;
    general->setSpacing(1);
    general->addSpacing(margin);
    // The output format shares the first row with the MT940 format, in the room the account
    // box leaves beside it.
    auto* formats = new QGridLayout;
    formats->setHorizontalSpacing(margin);
    formats->setVerticalSpacing(1);
    formats->addWidget(Label1, 0, 0);
    formats->addWidget(ComboBox10, 1, 0, Qt::AlignLeft);
    formats->addWidget(LabelOutput, 0, 1);
    formats->addWidget(ComboBoxOutput, 1, 1, Qt::AlignLeft);
    formats->setColumnStretch(2, 1);
    general->addLayout(formats);
    const std::array<std::pair<QLabel*, QWidget*>, 4> general_rows { { { Label2, Edit2 },
        { Label22, ComboBox1 }, { Label24, ComboBox9 }, { Label33, ComboBox11 } } };
    for (const auto& [label, control] : general_rows) {
        general->addSpacing(label == Label2 ? 16 : 7);
        general->addWidget(label);
        general->addWidget(control, 0, Qt::AlignLeft);
    }
    general->addStretch(1);
    return general;
}

// Middle: a label, its column box and the tag it fills, row by row.
QLayout* TForm1::place_column_settings()
{
    auto* columns = new QGridLayout;
    columns->setHorizontalSpacing(8);
    columns->setVerticalSpacing(2);
    columns->addWidget(Label18, 0, 1, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    const std::array<QLabel*, 7> column_labels { Label4, Label5, Label6, Label7, Label8, Label9,
        Label10 };
    for (DropDownBox* column_box : column_boxes_)
        column_box->setFixedWidth(column_box_width);
    for (std::size_t row = 0; row < column_labels.size(); ++row) {
        const int line = static_cast<int>(row) + 1;
        columns->addWidget(column_labels[row], line, 0, beside);
        columns->addWidget(column_boxes_[row], line, 1);
    }
    columns->addWidget(Label13, 2, 2, beside);
    columns->addWidget(Label31, 6, 2, beside);
    columns->addWidget(Label14, 8, 0, beside);
    Edit5->setMinimumWidth(120);
    Edit5->setMaximumWidth(192);
    columns->addWidget(Edit5, 8, 1, 1, 2);
    return columns;
}

// Right: the columns of the structured format only, and the advanced settings below them.
QLayout* TForm1::place_structured_and_advanced_settings()
{
    Edit3->setFixedWidth(157);
    Edit4->setFixedWidth(157);
    auto* right = new QGridLayout;
    right->setHorizontalSpacing(8);
    right->setVerticalSpacing(2);
    right->addWidget(Label15, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    right->addWidget(Label25, 0, 1, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    const std::array<std::array<QWidget*, 3>, 3> structured_rows { {
        { Label16, ComboBox14, Label26 },
        { Label12, ComboBox12, Label29 },
        { Label11, ComboBox16, Label32 },
    } };
    for (std::size_t row = 0; row < structured_rows.size(); ++row) {
        const int line = static_cast<int>(row) + 1;
        right->addWidget(structured_rows[row][0], line, 0, beside);
        right->addWidget(structured_rows[row][1], line, 1);
        right->addWidget(structured_rows[row][2], line, 2, beside);
    }
    right->setRowMinimumHeight(4, 6);
    right->addLayout(place_advanced_settings(), 5, 0, 1, 3);
    right->setColumnStretch(3, 1);
    return right;
}

QLayout* TForm1::place_advanced_settings()
{
    // The advanced rows have their own columns. The dialect box is long in some languages: its
    // label goes above it, so that the right area stays narrow enough for a small screen.
    auto* advanced = new QGridLayout;
    advanced->setHorizontalSpacing(8);
    advanced->setVerticalSpacing(2);
    advanced->addWidget(Label3, 0, 0, 1, 2);
    advanced->addWidget(Label27, 1, 0, 1, 2);
    const std::array<std::pair<QLabel*, QWidget*>, 2> advanced_rows { { { Label28, Edit3 },
        { Label30, Edit4 } } };
    for (std::size_t row = 0; row < advanced_rows.size(); ++row) {
        const int line = static_cast<int>(row) + 2;
        advanced->addWidget(advanced_rows[row].first, line, 0, beside);
        advanced->addWidget(advanced_rows[row].second, line, 1, Qt::AlignLeft);
    }
    advanced->addWidget(LabelDialect, 4, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    advanced->addWidget(ComboBoxDialect, 5, 0, 1, 2, Qt::AlignLeft);
    advanced->setColumnStretch(2, 1);
    return advanced;
}

QLayout* TForm1::place_result_lines()
{
    // What the chosen file was recognised as and what the last Convert did, between the
    // settings and the preview: never scrolled out of sight with the settings. Three lines are
    // kept for them, so that a result of a few lines does not move the preview.
    auto* said = new QVBoxLayout;
    said->setSpacing(4);
    said->addWidget(LabelRecognition);
    said->addWidget(LabelResult);
    said->addStretch(1);
    auto* lines = new QGridLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(said, 0, 0);
    lines->setRowMinimumHeight(0, 8 + 3 * LabelResult->fontMetrics().lineSpacing());
    return lines;
}

void TForm1::set_tab_order()
{
    const std::array<QWidget*, 26> order { Edit1, Button1, Button2, StringGrid1, Button4,
        ComboBoxDateForm, ComboBox1, Edit2, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6,
        ComboBox7, ComboBox8, ComboBox9, ComboBox10, ComboBoxOutput, ComboBox12, ComboBox14,
        ComboBox16, Edit3, Edit4, ComboBoxDialect, Edit5, ComboBox11 };
    for (std::size_t index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!shown_before_) {
        shown_before_ = true;
        fit_to_screen();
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

void TForm1::fit_to_screen()
{
    const QScreen* desktop = screen();
    if (!desktop)
        return;
    // The frame the window system draws around the window needs room on the screen too.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect room = desktop->availableGeometry().marginsRemoved(frame);
    const QSize fitted = size().boundedTo(room.size()).expandedTo(minimumSizeHint());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, fitted, room));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    stop_counting();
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
    // position stored for it is the code's in the currency list. "All currencies" is no code: the
    // file's main currency stands for it, so that the next start has a currency to show.
    const std::int32_t currency = ComboBox1->chosen();
    shown.currency_code = all_currencies_chosen() ? main_currency_ : chosen_currency_code();
    shown.currency_index
        = currency >= 0 || all_currencies_chosen() ? currency_position(shown.currency_code) : -1;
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
    shown.output_format = chosen_output_format();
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
    ComboBoxOutput->choose(shown.output_format);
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
    if (auto read = read_config_lines(config_path_); read.has_value())
        stored = std::move(read.value());
    else
        config_error_ = read.error();
    show_settings(settings_after_start(stored));
}

void TForm1::FormClose()
{
    // Closing goes on whether or not the file could be written; the user learns that the
    // settings are lost while the window is still there.
    const Status saved = write_config(config_path_, config_lines(settings_from_controls()));
    if (!saved)
        show_message(config_save_error_message(
            with_reason_in(saved.error(), language_index_), language_index_));
}

void TForm1::show_texts(Language language_index)
{
    show_menu_texts(language_index);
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
    if (!file_currencies_.empty())
        show_currency_entry_texts(language_index);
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
    const QStringList dialects { text_of(Caption::dialect_item_designed, language_index),
        text_of(Caption::dialect_item_standard, language_index) };
    ComboBoxDialect->set_item_texts(dialects);
    // Its entries are long in some languages only: the advanced rows take no more than they need.
    ComboBoxDialect->setFixedWidth(box_width_for(ComboBoxDialect, dialects));
    LabelOutput->setText(text_of(Caption::LabelOutput, language_index));
    const QStringList outputs { text_of(Caption::output_item_mt940, language_index),
        text_of(Caption::output_item_camt053, language_index),
        text_of(Caption::output_item_ofx, language_index) };
    ComboBoxOutput->set_item_texts(outputs);
    ComboBoxOutput->setFixedWidth(box_width_for(ComboBoxOutput, outputs));
    show_columns_in_use(language_index);
    show_recognition(language_index);
}

void TForm1::show_menu_texts(Language language_index)
{
    MenuItem1->setTitle(text_of(Caption::MenuItem1, language_index));
    MenuItem8->setText(text_of(Caption::MenuItem8, language_index));
    MenuItem3->setText(text_of(Caption::MenuItem3, language_index));
    MenuItem9->setTitle(text_of(Caption::MenuItem9, language_index));
    MenuItem2->setTitle(text_of(Caption::MenuItem2, language_index));
    MenuItem12->setText(text_of(Caption::MenuItem12, language_index));
    MenuItem14->setText(text_of(Caption::MenuItem14, language_index));
    MenuItem13->setText(text_of(Caption::MenuItem13, language_index));
}

void TForm1::show_currency_entry_texts(Language language_index)
{
    QStringList currencies;
    for (int entry = 0; entry < ComboBox1->count(); ++entry) {
        const QString entry_data = ComboBox1->itemData(entry).toString();
        if (entry_data == all_currencies_data) {
            currencies << text_of(Caption::currency_all, language_index);
            continue;
        }
        const std::string code = from_qt(entry_data);
        const auto counted = std::find_if(file_currencies_.begin(), file_currencies_.end(),
            [&](const CurrencyCount& currency) { return currency.code == code; });
        currencies << to_qt(currency_item(
            code, counted == file_currencies_.end() ? 0 : counted->rows, language_index));
    }
    ComboBox1->set_item_texts(currencies);
}

void TForm1::show_recognition(Language language_index)
{
    QString line
        = recognition_ ? to_qt(recognition_line(*recognition_, language_index)) : QString();
    if (recognition_ && currency_replaced_) {
        if (!line.endsWith(QLatin1Char('.')))
            line += QLatin1Char('.');
        line += QLatin1Char(' ')
            + to_qt(main_currency_line(*currency_replaced_, main_currency_, language_index));
    }
    LabelRecognition->setText(line);
    lay_out_result_lines();
}

std::string TForm1::stop_reason(const ConversionOutcome& outcome, Language language_index) const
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
    const bool all = all_currencies_chosen();
    const std::int32_t chosen = ComboBox1->chosen();
    const std::string code = all ? main_currency_ : chosen_currency_code();
    currency_replaced_.reset();
    ComboBox1->clear();
    if (file_currencies_.empty()) {
        for (const std::string_view listed : currency_list)
            ComboBox1->addItem(to_qt(listed), to_qt(listed));
        show_currency(code, !all && chosen < 0);
        return;
    }
    for (const CurrencyCount& currency : file_currencies_)
        ComboBox1->addItem(to_qt(currency_item(currency.code, currency.rows, language_index_)),
            to_qt(currency.code));
    const auto holds = [this](const std::string& held) {
        return std::any_of(
            file_currencies_.begin(), file_currencies_.end(), [&](const CurrencyCount& currency) {
                return currency.code == held && currency.rows > 0;
            });
    };
    // Offered when the file has a currency that can stand for it in Kavrel.cfg.
    if (currency_code_valid(main_currency_) && holds(main_currency_)) {
        ComboBox1->addItem(text_of(Caption::currency_all, language_index_), all_currencies_data);
        if (all) {
            ComboBox1->choose(ComboBox1->count() - 1);
            return;
        }
        // A currency the file has no row of would convert nothing: the file's main one is meant.
        if (!holds(code)) {
            if (!code.empty())
                currency_replaced_ = code;
            show_currency(main_currency_, false);
            return;
        }
    }
    show_currency(code, !all && chosen < 0);
}

bool TForm1::all_currencies_chosen() const
{
    const std::int32_t chosen = ComboBox1->chosen();
    return chosen >= 0 && ComboBox1->itemData(chosen).toString() == all_currencies_data;
}

std::string TForm1::chosen_currency_code() const
{
    const std::int32_t chosen = ComboBox1->chosen();
    return chosen >= 0 ? from_qt(ComboBox1->itemData(chosen).toString()) : ComboBox1->text();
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
    return input_error_message(error, language_index_);
}

std::string TForm1::input_error_message(const IoError& error, Language language_index) const
{
    // A file that opens but does not read (its encoding, say) is there: its reason says why.
    return error.kind == IoError::Kind::open_input ? texts.msg_no_input_file
                                                   : describe(error, language_index);
}

QString TForm1::result_line(
    const ConversionOutcome& outcome, const std::string& output, Language language_index) const
{
    const std::string reason = stop_reason(outcome, language_index);
    QString line = to_qt(reason.empty() ? conversion_summary(outcome.result, outcome.balance,
                             output, language_index, outcome.unchecked)
                                        : not_converted_line(reason, language_index));
    // A misfit that only warned stays in sight after its message box: it may be why
    // what followed went wrong.
    if (outcome.pre_test_passed && !outcome.misfits.empty()) {
        if (!line.endsWith(QLatin1Char('.')))
            line += QLatin1Char('.');
        line += QLatin1Char(' ') + to_qt(misfits_line(outcome.misfits, texts));
    }
    return line;
}

void TForm1::show_result(Language language_index)
{
    QStringList lines;
    if (last_conversion_)
        lines << result_line(*last_conversion_, last_output_, language_index);
    if (last_each_) {
        if (last_each_->error)
            lines << to_qt(not_converted_line(
                input_error_message(*last_each_->error, language_index), language_index));
        // A line per currency, each naming its file.
        for (const CurrencyConversion& conversion : last_each_->conversions) {
            if (conversion.code.empty())
                continue;
            const QString code = to_qt(conversion.code) + QStringLiteral(": ");
            lines << code
                    + (conversion.output_file_name.empty()
                            ? to_qt(not_converted_line(
                                currency_item(conversion.code, conversion.rows, language_index),
                                language_index))
                            : result_line(
                                conversion.outcome, conversion.output_file_name, language_index));
        }
        if (lines.isEmpty())
            lines << to_qt(not_converted_line(
                no_records_message(texts, last_each_->reading.currencies, language_index),
                language_index));
    }
    LabelResult->setText(lines.join(QLatin1Char('\n')));
    lay_out_result_lines();
}

void TForm1::lay_out_result_lines()
{
    // At once, not when the event loop comes round: what follows may look at the window first.
    // The settings' texts may have changed with the language, and their scroll area sizes them
    // only when told.
    if (!client_->layout())
        return;
    settings_area_->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(settings_scroll_, &request);
    client_->layout()->activate();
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

void TForm1::show_columns_in_use(Language language_index)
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

void TForm1::apply_language(Language index)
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
    last_each_.reset();
    show_result(language_index_);

    stop_counting();
    currency_replaced_.reset();

    // Copies of one opener share what it rewrote: a file not in UTF-8 is rewritten once, by the
    // count that reads the whole file off the window's thread. The header and the first rows
    // tell what the file is: only the start is read here.
    // The last file's rewritten text can be a large temporary file, which takes a while to
    // remove: it is let go beside the window.
    if (file_source_)
        counting_pool_.start(std::function<void()>([previous = std::move(file_source_)] {}));
    file_source_ = file_opener(input_file_name);
    Expected<std::string> start = text_file_start(input_file_name);
    if (!start) {
        file_start_ = nullptr;
        forget_file(start.error());
        return;
    }
    file_start_ = text_opener(std::move(start.value()));
    Expected<ExportReading> reading = read_export(file_start_, settings_from_controls(),
        ColumnChoice { .date_order = chosen_date_order() }, false);
    if (!reading) {
        forget_file(reading.error());
        return;
    }
    recognition_ = std::move(reading.value());
    // Until the rows are counted, the entries name their codes without the other file's counts.
    if (!file_currencies_.empty()) {
        QStringList codes;
        for (int entry = 0; entry < ComboBox1->count(); ++entry) {
            const QString code = ComboBox1->itemData(entry).toString();
            codes << (code == all_currencies_data ? ComboBox1->itemText(entry) : code);
        }
        ComboBox1->set_item_texts(codes);
    }
    column_titles_.clear();
    if (Expected<std::unique_ptr<ByteSource>> source = file_start_(); source)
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
    count_currencies(file_source_);
    start_preview();
}

void TForm1::forget_file(const IoError& error)
{
    recognition_.reset();
    column_titles_.clear();
    file_currencies_.clear();
    preview_->clear();
    fill_currency_box();
    show_columns_in_use(language_index_);
    show_recognition(language_index_);
    show_message(input_error_message(error));
}

void TForm1::count_currencies(SourceOpener open)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    counting_stop_ = stop;
    counting_ = new QFutureWatcher<CurrencyTally>(this);
    connect(counting_, &QFutureWatcherBase::finished, this, &TForm1::take_count);
    const SourceOpener stoppable = [open = std::move(open), stop]() {
        Expected<std::unique_ptr<ByteSource>> source = open();
        if (!source)
            return source;
        return Expected<std::unique_ptr<ByteSource>>(
            std::make_unique<StoppableSource>(std::move(source.value()), stop));
    };
    counting_->setFuture(QtConcurrent::run(&counting_pool_,
        [stoppable, settings = settings_from_controls(),
            choice = ColumnChoice { .date_order = chosen_date_order() }] {
            Expected<ExportReading> reading = read_export(stoppable, settings, choice, true);
            return reading ? CurrencyTally { std::move(reading.value()), choice.date_order, {} }
                           : CurrencyTally { {}, choice.date_order, reading.error() };
        }));
}

void TForm1::take_count()
{
    QFutureWatcher<CurrencyTally>* counting = std::exchange(counting_, nullptr);
    counting->disconnect(this);
    counting->deleteLater();
    counting_stop_.reset();
    CurrencyTally tally = counting->result();
    if (tally.error) {
        forget_file(*tally.error);
        return;
    }
    // The whole file may tell more than its start did, as the order of its dates, unless
    // another order was chosen meanwhile.
    if (recognition_ && tally.date_order == chosen_date_order())
        recognition_ = *tally.reading;
    take_currency_counts(std::move(tally.reading->currencies));
}

void TForm1::finish_counting()
{
    if (!counting_)
        return;
    counting_->waitForFinished();
    take_count();
}

void TForm1::stop_counting()
{
    if (!counting_)
        return;
    *counting_stop_ = true;
    counting_->disconnect(this);
    connect(counting_, &QFutureWatcherBase::finished, counting_, &QObject::deleteLater);
    counting_ = nullptr;
    counting_stop_.reset();
}

void TForm1::take_currency_counts(std::vector<CurrencyCount> currencies)
{
    if (!recognition_)
        return;
    recognition_->currencies = currencies;
    file_currencies_ = std::move(currencies);
    std::stable_sort(file_currencies_.begin(), file_currencies_.end(),
        [](const CurrencyCount& a, const CurrencyCount& b) { return a.rows > b.rows; });
    // Rows without a code of three capitals cannot be converted on their own; a file with none
    // keeps the main currency of the one before.
    if (const auto main = std::find_if(file_currencies_.begin(), file_currencies_.end(),
            [](const CurrencyCount& currency) { return currency_code_valid(currency.code); });
        main != file_currencies_.end())
        main_currency_ = main->code;
    const bool all_before = all_currencies_chosen();
    const std::string code_before = chosen_currency_code();
    fill_currency_box();
    show_recognition(language_index_);
    // All currencies waited for the list; another currency chosen needs a preview of its own.
    if (all_before || all_currencies_chosen() || chosen_currency_code() != code_before)
        start_preview();
}

void TForm1::Button4Click()
{
    StringGrid1->clear_rows();
    // The loaded file's opener has rewritten it once already where it is not in UTF-8.
    const SourceOpener open = file_source_ ? file_source_ : file_opener(input_file_name);
    const Expected<LayoutRows> rows = [&]() -> Expected<LayoutRows> {
        Expected<std::unique_ptr<ByteSource>> source = open();
        if (!source)
            return source.error();
        return layout_rows(**source);
    }();
    if (!rows) {
        show_message(input_error_message(rows.error()));
        return;
    }
    StringGrid1->set_row(1, rows->header);
    StringGrid1->set_row(2, rows->data);
    scroll_to_first_column_in_use();
    if (const auto problem = layout_problem(*rows, open))
        show_message(problem_message(*problem, ExportReading {}, language_index_));
}

void TForm1::Button2Click()
{
    // The currency to convert may still follow from the file's rows.
    finish_counting();
    const ConversionSettings in_effect = settings_from_controls();
    if (!input_file_name.empty())
        output_file_name
            = output_file_name_for(input_file_name, output_extension(in_effect.output_format));
    // The box keeps a number its format cannot hold as typed: it is refused here, never cut.
    if (const auto misfit = account_misfit(in_effect.account_number, in_effect.mt940_format)) {
        last_conversion_.reset();
        last_each_.reset();
        show_result(language_index_);
        show_message(account_message(
            *misfit, in_effect.account_number, in_effect.mt940_format, language_index_));
        return;
    }
    if (all_currencies_chosen()) {
        convert_each_currency_file(in_effect);
        return;
    }
    // The boxes hold the columns, whether recognised when the file was chosen or typed since.
    const ConversionOutcome outcome = [&] {
        const BusyCursor busy(services_);
        return convert_export_file(input_file_name, output_file_name, in_effect, texts,
            ColumnChoice { .recognise = false, .given = {}, .date_order = chosen_date_order() });
    }();
    const Language language = language_index_;
    // The result line stays after the message boxes are gone, with the same reason.
    last_each_.reset();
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

void TForm1::convert_each_currency_file(const ConversionSettings& in_effect)
{
    EachCurrencyOutcome each = [&] {
        const BusyCursor busy(services_);
        return convert_each_currency(input_file_name, output_file_name, in_effect, texts,
            ColumnChoice { .recognise = false, .given = {}, .date_order = chosen_date_order() });
    }();
    const Language language = language_index_;
    last_conversion_.reset();
    last_each_ = std::move(each);
    show_result(language);
    if (last_each_->error) {
        show_message(input_error_message(*last_each_->error));
        return;
    }
    // One message for all the currencies: what stopped one, and the balances that do not follow.
    QStringList said;
    bool misfits_said = false;
    for (const CurrencyConversion& conversion : last_each_->conversions) {
        if (conversion.output_file_name.empty())
            continue;
        const ConversionOutcome& outcome = conversion.outcome;
        if (!misfits_said && !outcome.misfits.empty()
            && (outcome.problem || outcome.pre_test_passed)) {
            said << to_qt(misfits_line(outcome.misfits, texts));
            misfits_said = true;
        }
        const std::string stopped = stop_reason(outcome, language);
        const std::string finding
            = stopped.empty() ? balance_message(outcome.balance, language) : stopped;
        if (!finding.empty())
            said << to_qt(conversion.code) + QStringLiteral(": ") + to_qt(finding);
    }
    if (!said.isEmpty())
        show_message(from_qt(said.join(QLatin1Char('\n'))));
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
    Expected<ExportReading> reading = read_export(file_start_, settings_from_controls(),
        ColumnChoice { .date_order = chosen_date_order() }, false);
    if (reading) {
        // The rows per currency are the file's, whatever the order of its dates.
        reading->currencies = std::move(recognition_->currencies);
        recognition_ = std::move(reading.value());
    }
    show_recognition(language_index_);
    start_preview();
}

void TForm1::create_preview()
{
    preview_ = new StatementPreview(preview_area_);
    preview_area_->layout()->addWidget(preview_);
    preview_->set_reason([this](const ConversionOutcome& outcome) {
        return to_qt(stop_reason(outcome, language_index_));
    });
    typing_pause_ = new QTimer(this);
    typing_pause_->setSingleShot(true);
    typing_pause_->setInterval(300);
    connect(typing_pause_, &QTimer::timeout, this, &TForm1::start_preview);
    connect(ComboBox1, &DropDownBox::changed, this, [this] {
        if (ComboBox1->chosen() >= 0)
            start_preview();
        else
            currency_typed();
    });
    connect(ComboBox11, &DropDownBox::changed, this, &TForm1::start_preview);
}

void TForm1::currency_typed()
{
    // What the preview shows is the code before the typing: it goes at once.
    preview_->clear();
    typing_pause_->start();
}

std::int32_t TForm1::chosen_output_format() const
{
    const std::int32_t chosen = ComboBoxOutput->chosen();
    return chosen == output_camt053 || chosen == output_ofx ? chosen : output_mt940;
}

void TForm1::start_preview()
{
    typing_pause_->stop();
    // All currencies are known once the rows are counted.
    if (!recognition_ || (counting_ && all_currencies_chosen())) {
        preview_->clear();
        return;
    }
    // As Convert takes them: the columns the boxes hold, and with All currencies each currency
    // of the file that can have a file of its own.
    std::vector<std::string> currencies;
    if (all_currencies_chosen())
        for (const CurrencyCount& currency : recognition_->currencies)
            if (currency_code_valid(currency.code))
                currencies.push_back(currency.code);
    preview_->start(PreviewRequest { file_source_, settings_from_controls(), texts,
        ColumnChoice { .recognise = false, .given = {}, .date_order = chosen_date_order() },
        std::move(currencies) });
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

void TForm1::MenuItem4Click() { apply_language(Language::german); }
void TForm1::MenuItem10Click() { apply_language(Language::english); }
void TForm1::MenuItem5Click() { apply_language(Language::french); }
void TForm1::MenuItem7Click() { apply_language(Language::italian); }
void TForm1::MenuItem11Click() { apply_language(Language::dutch); }
void TForm1::MenuItem6Click() { apply_language(Language::polish); }
void TForm1::MenuItem15Click() { apply_language(Language::spanish); }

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
