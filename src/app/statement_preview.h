#pragma once

#include "convert/export_conversion.h"
#include "convert/statement_summary.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableView;
class QTimer;

namespace kavrel {

// What a preview converts: the same conversion as Convert, once per currency, into no file.
struct PreviewRequest {
    SourceOpener open;
    ConversionSettings settings;
    MessageTexts texts;
    ColumnChoice choice;
    std::vector<std::string> currencies; // settings.currency_code alone when empty
};

struct PreviewResult {
    std::vector<CurrencyPreview> currencies;
};

// Works out a request on this thread; stops early when control is cancelled.
PreviewResult run_preview(const PreviewRequest& request, ConversionControl& control);

// Rows of statements or of totals per currency, formatted when shown.
class PreviewModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Rows { statements, totals };
    explicit PreviewModel(Rows rows, QObject* parent = nullptr)
        : QAbstractTableModel(parent)
        , rows_(rows)
    {
    }
    void show(const PreviewResult& result, std::int32_t statement_period);
    void set_language(Language language_index);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        std::string code;
        const StatementSummary* statement = nullptr; // for a statement row
        const CurrencyPreview* currency = nullptr; // for a totals row
        SummaryTotals totals;
    };
    const Rows rows_;
    PreviewResult result_;
    std::vector<Row> shown_;
    std::int32_t statement_period_ = 0;
    Language language_index_ = language_english;
};

// The statements Convert would write for the loaded file, worked out off the window's thread
// with a progress bar and Cancel; a new start or a clear drops what runs.
class StatementPreview final : public QWidget {
    Q_OBJECT

public:
    explicit StatementPreview(QWidget* parent = nullptr);
    // Cancels what runs and waits for it, so that no conversion outlives the window.
    ~StatementPreview() override;

    // Empties the preview and works out this request in its place.
    void start(PreviewRequest request);
    // Empties the preview; what runs is cancelled.
    void clear();
    // What Cancel does: the running preview stops and none is shown.
    void cancel();
    bool running() const { return !runs_.empty(); }
    // The preview asks for the room of its totals and several statements, and needs the room of
    // a few: on a small screen the settings scroll before it shrinks further.
    QSize sizeHint() const override { return { 0, height_for_statements(5) }; }
    QSize minimumSizeHint() const override { return { 0, height_for_statements(2) }; }
    // The height that shows the caption, the totals and this many statement rows whole.
    int height_for_statements(int rows) const;
    void show_texts(Language language_index);
    // Why a currency would not be written, as the window words it.
    void set_reason(std::function<QString(const ConversionOutcome&)> reason)
    {
        reason_ = std::move(reason);
    }

signals:
    // A preview was shown or cancelled.
    void settled();

private:
    struct Run {
        std::shared_ptr<ConversionControl> control;
        QFutureWatcher<PreviewResult>* watcher = nullptr;
    };
    void finish(QFutureWatcher<PreviewResult>* watcher);
    void show_result(const PreviewResult& result);
    // Places the parts in content, which scrolls when squeezed.
    void lay_out(QScrollArea* scroll, QWidget* content);
    // Makes the totals as tall as this many rows of them.
    void fit_totals(int rows);
    // Why the currencies of the last preview would not be written, in the language in use.
    void show_reasons();
    // The reasons or the cancel under the totals; nothing takes room when there is none.
    void show_note(const QString& note);
    void show_progress();
    void show_busy(bool busy);

    QLabel* caption_ = nullptr;
    QTableView* totals_ = nullptr;
    QLabel* note_ = nullptr;
    QTableView* statements_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* progress_timer_ = nullptr;
    PreviewModel* totals_model_ = nullptr;
    PreviewModel* statements_model_ = nullptr;
    std::vector<Run> runs_; // the current one is shown when it ends; the others were dropped
    // Qt draws large areas with the threads of the shared pool: a preview must not hold them.
    QThreadPool pool_;
    // The run whose result is shown when it ends; none once it ended or was dropped.
    QFutureWatcher<PreviewResult>* current_ = nullptr;
    std::int32_t statement_period_ = 0;
    Language language_index_ = language_english;
    bool cancelled_shown_ = false;
    std::function<QString(const ConversionOutcome&)> reason_;
    std::vector<CurrencyPreview> reasons_; // of the last preview, the currencies not written
};

} // namespace kavrel
