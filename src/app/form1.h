#pragma once

#include "convert/currency_files.h"
#include "convert/export_conversion.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <QFutureWatcher>
#include <QMainWindow>
#include <QRect>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QTimer;

namespace kavrel {

class DropDownBox;
class LayoutGrid;
class PlatformServices;
class StatementPreview;

// The main window. Every control has its designed name, as member and as object name, and
// every handler is named after its control and event.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window as designed, then loads the settings of the Kavrel.cfg at config_path
    // into it; closing writes them back there. site_url is the product site's base address, for
    // the help pages and the home page.
    TForm1(PlatformServices& services, std::string site_url, std::string config_path,
        QWidget* parent = nullptr);
    ~TForm1() override;

    // The settings as the window holds them, for a conversion or the configuration file: what
    // the controls show, with the language, the last CSV file, the confirmed account number and
    // the period kept beside them.
    ConversionSettings settings_from_controls() const;
    // Shows settings in every control and keeps what no control shows; the greyed controls, the
    // account label and the texts follow the format and the language shown.
    void show_settings(const ConversionSettings& shown);

    const MessageTexts& message_texts_in_use() const { return texts; }

    // Whether the rows per currency of the loaded file are still being counted: the currency
    // box offers the file's currencies once they are.
    bool counting_currencies() const { return counting_ != nullptr; }

    // Creation and close handlers. Start shows the settings of the window's Kavrel.cfg.
    void load_config();
    void FormClose();

    // Applies language 1 to 7 to every switched text and the message texts; nothing otherwise.
    void apply_language(Language index);

    // Command area.
    void drukknop_change();
    void Button4Click();
    void Button2Click();

    // Settings controls whose change does more than the control shows.
    void ComboBox9Change();
    void ComboBox10Change();
    void Edit2EditingDone();
    // The chosen order of the file's dates: the recognition line shows it.
    void ComboBoxDateFormChange();

    // Menu commands.
    void MenuItem8Click();
    void MenuItem3Click();
    void MenuItem4Click();
    void MenuItem10Click();
    void MenuItem5Click();
    void MenuItem7Click();
    void MenuItem11Click();
    void MenuItem6Click();
    void MenuItem15Click();
    void MenuItem12Click();
    void MenuItem14Click();
    void MenuItem13Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A CSV file dropped anywhere on the window is loaded as Load CSV file loads a chosen one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls area by area, then the handlers they call.
    void create_controls();
    void create_areas();
    void create_command_area();
    void create_general_settings();
    void create_column_settings();
    void create_structured_settings();
    void create_advanced_settings();
    void connect_controls();
    void create_menu();
    // The designed arrangement, area by area: each piece gives the layout of its area.
    void place_controls();
    QLayout* place_command_area();
    QLayout* place_general_settings();
    QLayout* place_column_settings();
    QLayout* place_structured_and_advanced_settings();
    QLayout* place_advanced_settings();
    QLayout* place_result_lines();
    void set_tab_order();
    // Every switched text in language 1 to 7, or as designed (0).
    void show_texts(Language language_index);
    void show_menu_texts(Language language_index);
    // The entries of the chosen file's currencies with their row counts.
    void show_currency_entry_texts(Language language_index);
    // The ten column numbers of settings in their boxes.
    void show_column_numbers(const ConversionSettings& shown);
    void show_message(std::string_view text);
    // Shows what the chosen file was recognised as, in the language in use.
    void show_recognition(Language language_index);
    // What Load CSV file does with the file the user chose or dropped.
    void take_csv_file(const QString& path);
    // What the window shows when the chosen file cannot be opened or read.
    void forget_file(const IoError& error);
    // Counts the rows per currency of the chosen file off the window's thread; the currency box
    // follows when they are in.
    void count_currencies(SourceOpener open);
    void take_currency_counts(std::vector<CurrencyCount> currencies);
    // What the count that ended found; finish_counting waits for it first.
    void take_count();
    void finish_counting();
    // Drops a count that runs; it stops soon after and is never shown.
    void stop_counting();
    // Why the conversion did not write its file, as its message box says; empty when it did.
    std::string stop_reason(const ConversionOutcome& outcome, Language language_index) const;
    // Fills the currency box with the chosen file's currencies and their row counts, or with the
    // currency list when there are none; the code in the box stays in it.
    void fill_currency_box();
    // Shows a code in the currency box as typed, or chosen: its entry, made with a count of 0
    // when the chosen file holds none of it.
    void show_currency(const std::string& code, bool typed);
    // Whether the currency box has "All currencies" chosen.
    bool all_currencies_chosen() const;
    // The code of the chosen entry, or the text typed into the box.
    std::string chosen_currency_code() const;
    // Convert with "All currencies": each currency of the file into its own file.
    void convert_each_currency_file(const ConversionSettings& in_effect);
    // What to show when the chosen file cannot be opened or read.
    std::string input_error_message(const IoError& error) const;
    std::string input_error_message(const IoError& error, Language language_index) const;
    // The result line of one conversion into output, in the language given.
    QString result_line(
        const ConversionOutcome& outcome, const std::string& output, Language language_index) const;
    // The result line of the last Convert, in the language in use; empty before the first.
    void show_result(Language language_index);
    // Names the columns in use on the grid's heading row, in the language given, and gives each
    // column box the title of its column in the chosen file as its tooltip.
    void show_columns_in_use(Language language_index);
    // The ten column boxes' numbers, 0 for a box whose setting the format does not use.
    std::array<std::int32_t, 10> columns_in_use() const;
    // Shrinks the window to the screen's free area where it is larger, and centres it there.
    void fit_to_screen();
    // Makes room for the recognition and result lines as they read now.
    void lay_out_result_lines();
    // Scrolls the grid to the first column in use.
    void scroll_to_first_column_in_use();
    // The order of the dates as chosen, unknown for the file's own; not a setting, never saved.
    DateOrder chosen_date_order() const;
    // The statement preview and the changes that start it anew.
    void create_preview();
    // Works out anew what Convert would write for the loaded file with the settings shown.
    void start_preview();
    // A code being typed into the currency box is previewed once the typing pauses.
    void currency_typed();
    // The output format chosen; MT940 while none is.
    std::int32_t chosen_output_format() const;

    PlatformServices& services_;
    const std::string site_url_;
    const std::string config_path_;
    bool shown_before_ = false;

    // What the window keeps beside its controls. The account number is the one last confirmed:
    // a number being typed counts once the box is left. The period is the one shown or last
    // picked: a value outside the list leaves the box as it is (at start, its designed entry),
    // yet is kept and written back.
    Language language_index_ = language_english;
    std::string last_csv_path_;
    std::string account_number_;
    // The account number as last typed, before the format normalised it.
    std::string account_typed_;
    std::int32_t statement_period_ = designed_period;

    // The run's single instances.
    MessageTexts texts;
    std::string input_file_name;
    std::string output_file_name;
    // The chosen file as UTF-8 CSV: whole, rewritten at most once and off the window's thread
    // for the count and the previews; and its start, which tells what the file is.
    SourceOpener file_source_;
    SourceOpener file_start_;
    // What the chosen file was recognised as; none before a file is chosen or when it could not
    // be read.
    std::optional<ExportReading> recognition_;
    // Why Kavrel.cfg could not be read at start, until the window has said it.
    std::optional<IoError> config_error_;
    // The column titles of the chosen file; none before a file is chosen or when it cannot be read.
    std::vector<std::string> column_titles_;
    // Rows per currency of the chosen file, most first; empty without a file or currency column.
    std::vector<CurrencyCount> file_currencies_;
    // The last Convert's outcome and output, for the result line; none since a file was chosen.
    std::optional<ConversionOutcome> last_conversion_;
    std::string last_output_;
    // The last Convert with "All currencies"; none since a file was chosen or after another
    // Convert.
    std::optional<EachCurrencyOutcome> last_each_;
    // The file's currency with the most rows, kept when a file without currencies follows: it is
    // stored for "All currencies".
    std::string main_currency_;
    // The code chosen before a loaded file that holds none of it; the recognition line says so.
    std::optional<std::string> currency_replaced_;
    // The count of rows per currency that runs for the chosen file, and what stops it.
    struct CurrencyTally {
        // The whole file's reading, its currencies counted, with the order of dates it was read
        // with.
        std::optional<ExportReading> reading;
        DateOrder date_order = DateOrder::unknown;
        std::optional<IoError> error;
    };
    QFutureWatcher<CurrencyTally>* counting_ = nullptr;
    std::shared_ptr<std::atomic<bool>> counting_stop_;
    // Qt draws large areas with the threads of the shared pool: a count must not hold them.
    QThreadPool counting_pool_;

    QWidget* client_ = nullptr;
    // The settings, scrolled when the screen is too small for them.
    QScrollArea* settings_scroll_ = nullptr;
    QWidget* settings_area_ = nullptr;
    // Where the statement preview goes: it shares the room left with the grid.
    QWidget* preview_area_ = nullptr;

    // Command area.
    QPushButton* Button1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button4 = nullptr;
    LayoutGrid* StringGrid1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* LabelRecognition = nullptr;
    QLabel* LabelResult = nullptr;
    StatementPreview* preview_ = nullptr;
    QTimer* typing_pause_ = nullptr;

    // General settings.
    QLabel* Label1 = nullptr;
    DropDownBox* ComboBox10 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label22 = nullptr;
    DropDownBox* ComboBox1 = nullptr;
    QLabel* Label24 = nullptr;
    DropDownBox* ComboBox9 = nullptr;
    QLabel* Label33 = nullptr;
    DropDownBox* ComboBox11 = nullptr;

    // Column numbers.
    QLabel* Label18 = nullptr;
    QLabel* Label4 = nullptr;
    DropDownBox* ComboBox2 = nullptr;
    QLabel* Label5 = nullptr;
    DropDownBox* ComboBox3 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label6 = nullptr;
    DropDownBox* ComboBox4 = nullptr;
    QLabel* Label7 = nullptr;
    DropDownBox* ComboBox5 = nullptr;
    QLabel* Label8 = nullptr;
    DropDownBox* ComboBox6 = nullptr;
    QLabel* Label9 = nullptr;
    DropDownBox* ComboBox7 = nullptr;
    QLabel* Label31 = nullptr;
    QLabel* Label10 = nullptr;
    DropDownBox* ComboBox8 = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* Edit5 = nullptr;

    // Structured format only.
    QLabel* Label15 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label16 = nullptr;
    DropDownBox* ComboBox14 = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label12 = nullptr;
    DropDownBox* ComboBox12 = nullptr;
    QLabel* Label29 = nullptr;
    QLabel* Label11 = nullptr;
    DropDownBox* ComboBox16 = nullptr;
    QLabel* Label32 = nullptr;

    // Advanced settings.
    QLabel* Label3 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label28 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Label30 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* LabelDialect = nullptr;
    DropDownBox* ComboBoxDialect = nullptr;
    QLabel* LabelOutput = nullptr;
    DropDownBox* ComboBoxOutput = nullptr;
    // The order of the file's dates, beside the commands.
    DropDownBox* ComboBoxDateForm = nullptr;

    // Menu.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* MenuItem1 = nullptr;
    QAction* MenuItem8 = nullptr;
    QAction* MenuItem3 = nullptr;
    QMenu* MenuItem9 = nullptr;
    QMenu* MenuItem2 = nullptr;
    QAction* MenuItem12 = nullptr;
    QAction* MenuItem14 = nullptr;
    QAction* MenuItem13 = nullptr;
    // The Language menu's entries in the order of language_menu.
    std::array<QAction*, 7> language_actions_ {};

    // The column boxes in the order of the settings' column fields.
    std::array<DropDownBox*, 10> column_boxes_ {};
    // Enabled only while the format is structured.
    std::array<QWidget*, 11> structured_only_ {};
};

} // namespace kavrel
