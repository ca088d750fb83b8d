/*
 * Previews the statements of one or more currencies on a worker thread and shows them in two
 * tables, one of totals and one of single statements, both filled from the same result. start
 * lists a run and makes it current, run_preview does the work in the pool, and finish takes the
 * result back on the window's thread. While a run works, the two sides share its
 * ConversionControl: progress is read from it and the cancel flag written to it. Cancelled runs
 * stay listed until they end, but their results are dropped. Outcomes are kept, not just their
 * texts, so a change of language needs no new run.
 */
#include "statement_preview.h"

#include "qt_text.h"

#include "lang/captions.h"
#include "paypal/amounts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kavrel {

namespace {

    constexpr int column_count = 7;
    // The order of both title lists must match the column numbers in PreviewModel::data: the
    // currency first, the balance check last.
    constexpr std::array<Caption, column_count> statement_columns { Caption::Label6,
        Caption::preview_period, Caption::preview_entries, Caption::preview_fees,
        Caption::preview_opening, Caption::preview_closing, Caption::preview_balances };
    constexpr std::array<Caption, column_count> totals_columns { Caption::Label6,
        Caption::preview_statements, Caption::preview_entries, Caption::preview_fees,
        Caption::preview_opening, Caption::preview_closing, Caption::preview_balances };

    QString text_of(Caption destination, Language language_index)
    {
        return to_qt(caption(destination, language_index));
    }

    // Two decimals after the language's decimal mark, the sign in front.
    QString amount_text(Cents value, Language language_index)
    {
        // The sign is written apart because % on a negative value gives a negative remainder:
        // -1205 becomes a minus, 12 whole units and the hundredths 0 and 5.
        const Cents magnitude = value < 0 ? -value : value;
        const auto hundredths = static_cast<int>(magnitude % 100);
        std::string text = value < 0 ? "-" : "";
        text += cents_digits(magnitude / 100);
        text += language_index == language_english ? '.' : ',';
        text += static_cast<char>('0' + hundredths / 10);
        text += static_cast<char>('0' + hundredths % 10);
        return to_qt(text);
    }

    // The statement's month (monthly statements) or day, from its closing date in YYMMDD.
    QString period_text(std::string_view closing_date, std::int32_t statement_period)
    {
        // A date of another length is shown as it is; the indexing below needs all six characters.
        if (closing_date.size() != 6)
            return to_qt(closing_date);
        const int year_in_century = (closing_date[0] - '0') * 10 + (closing_date[1] - '0');
        // MT940 dates have two year digits; PayPal's history starts long after 1970.
        const int century = year_in_century < 70 ? 20 : 19;
        // 240315 gives 2024-03 when statement_period is 0 and 2024-03-15 otherwise.
        QString text = QString::number(century) + to_qt(closing_date.substr(0, 2))
            + QLatin1Char('-') + to_qt(closing_date.substr(2, 2));
        if (statement_period != 0)
            text += QLatin1Char('-') + to_qt(closing_date.substr(4, 2));
        return text;
    }

    // Gives an empty text when there was no Balance column to check, one caption when the balances
    // follow, and otherwise another caption with the line numbers of the breaks in parentheses.
    QString balances_text(const CurrencyPreview& currency, Language language_index)
    {
        const ConversionOutcome& outcome = currency.outcome;
        if (outcome.unchecked.no_balance_column)
            return {};
        if (outcome.balance.count == 0)
            return text_of(Caption::preview_follow, language_index);
        QString lines;
        for (const std::uint64_t line : outcome.balance.first_lines)
            lines += (lines.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(line);
        if (outcome.balance.count > outcome.balance.first_lines.size())
            lines += QStringLiteral(", …");
        return text_of(Caption::preview_break, language_index) + QStringLiteral(" (")
            + text_of(Caption::preview_lines, language_index) + QLatin1Char(' ') + lines
            + QLatin1Char(')');
    }

    // A table of the preview's, read-only, one row picked at a time.
    QTableView* make_table(QWidget* parent, const char* name, PreviewModel* model)
    {
        auto* view = new QTableView(parent);
        view->setObjectName(QLatin1String(name));
        // The view does not own its model; both models are children of the StatementPreview.
        view->setModel(model);
        view->verticalHeader()->hide();
        // Rows of one line of text: more statements in sight on a small screen.
        const int row_height = view->fontMetrics().height() + 8;
        view->verticalHeader()->setMinimumSectionSize(row_height);
        view->verticalHeader()->setDefaultSectionSize(row_height);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->horizontalHeader()->setStretchLastSection(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab walks the settings; the tables are read, and clicked into to copy a row.
        view->setFocusPolicy(Qt::ClickFocus);
        return view;
    }

} // namespace

// Runs on a pool thread, so it works only with its arguments and must not touch a widget. The
// currencies are taken one after the other in the order of the request.
PreviewResult run_preview(const PreviewRequest& request, ConversionControl& control)
{
    PreviewResult result;
    std::vector<std::string> codes = request.currencies;
    // Without a list, the currency of the settings is previewed alone.
    if (codes.empty())
        codes.push_back(request.settings.currency_code);
    for (const std::string& code : codes) {
        ConversionSettings settings = request.settings;
        settings.currency_code = code;
        result.currencies.push_back(
            preview_currency(request.open, settings, request.texts, request.choice, &control));
        // Checked after the result is stored, so the currency that was being read when the cancel
        // came is still in the list; later ones are missing.
        if (control.cancel)
            break;
    }
    return result;
}

void PreviewModel::show(const PreviewResult& result, std::int32_t statement_period)
{
    beginResetModel();
    // The rows hold pointers into result_, so the copy comes first and the loop walks the copy,
    // not the argument. The pointers last until the next call; the reset around them makes the
    // views drop what they knew of the old rows.
    result_ = result;
    statement_period_ = statement_period;
    shown_.clear();
    for (const CurrencyPreview& currency : result_.currencies) {
        // A currency without a written outcome gets no row; show_result turns it into a line of
        // the note instead.
        if (!currency.outcome.written)
            continue;
        if (rows_ == Rows::totals) {
            // A totals row has no single statement, so that pointer is null; data tests rows_
            // before it would use it.
            shown_.push_back(Row { currency.code, nullptr, &currency,
                summary_totals(currency.statements, currency.newest_first) });
            continue;
        }
        for (const StatementSummary& statement : currency.statements)
            shown_.push_back(Row { currency.code, &statement, &currency, {} });
    }
    endResetModel();
}

void PreviewModel::set_language(Language language_index)
{
    language_index_ = language_index;
    // An empty table has no first cell to name. Announcing changed data instead of a reset keeps
    // the selection and the scroll position.
    if (!shown_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, column_count - 1));
    emit headerDataChanged(Qt::Horizontal, 0, column_count - 1);
}

// A valid parent is a cell, and the cells of a table have no children.
int PreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : column_count;
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= shown_.size())
        return {};
    const int column = index.column();
    // Columns 1 to 5, the period or number of statements up to the closing balance, line up on the
    // right; the currency and the balance check on the left.
    if (role == Qt::TextAlignmentRole)
        return column >= 1 && column <= 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const Row& row = shown_[static_cast<std::size_t>(index.row())];
    if (column == 0)
        return to_qt(row.code);
    if (rows_ == Rows::totals) {
        switch (column) {
        case 1:
            return QString::number(row.totals.statements);
        case 2:
            return QString::number(row.totals.entries);
        case 3:
            return amount_text(row.totals.fees, language_index_);
        case 4:
            return amount_text(row.totals.first_opening, language_index_);
        case 5:
            return amount_text(row.totals.last_closing, language_index_);
        default:
            return balances_text(*row.currency, language_index_);
        }
    }
    // Only rows of the statements table get here, and their statement pointer is set.
    const StatementSummary& statement = *row.statement;
    switch (column) {
    case 1:
        return period_text(statement.closing_date, statement_period_);
    case 2:
        return QString::number(statement.entries);
    case 3:
        return amount_text(statement.fees, language_index_);
    case 4:
        return amount_text(statement.opening, language_index_);
    case 5:
        return amount_text(statement.closing, language_index_);
    default:
        // Without a Balance column nothing was checked.
        if (row.currency->outcome.unchecked.no_balance_column)
            return QString();
        // This is the verdict for one statement; the totals table gives the line numbers for the
        // whole currency.
        return text_of(
            statement.follows ? Caption::preview_follow : Caption::preview_break, language_index_);
    }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= column_count)
        return {};
    const auto& titles = rows_ == Rows::totals ? totals_columns : statement_columns;
    return text_of(titles[static_cast<std::size_t>(section)], language_index_);
}

StatementPreview::StatementPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StatementPreview"));
    // Squeezed below what it shows, the preview scrolls instead of cutting its parts off.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PreviewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    caption_ = new QLabel(content);
    caption_->setObjectName(QStringLiteral("PreviewCaption"));
    totals_model_ = new PreviewModel(PreviewModel::Rows::totals, this);
    statements_model_ = new PreviewModel(PreviewModel::Rows::statements, this);
    totals_ = make_table(content, "PreviewTotals", totals_model_);
    statements_ = make_table(content, "PreviewTable", statements_model_);
    note_ = new QLabel(content);
    note_->setObjectName(QStringLiteral("PreviewNote"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_ = new QProgressBar(content);
    progress_->setObjectName(QStringLiteral("PreviewProgress"));
    cancel_ = new QPushButton(content);
    cancel_->setObjectName(QStringLiteral("PreviewCancel"));
    connect(cancel_, &QPushButton::clicked, this, &StatementPreview::cancel);
    // The worker sends no progress signal, so the timer looks at its control 20 times a second
    // while runs are listed.
    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(50);
    connect(progress_timer_, &QTimer::timeout, this, &StatementPreview::show_progress);

    // lay_out needs all the parts to exist. show_texts comes last, as it writes to the labels, the
    // button and both models.
    lay_out(scroll, content);
    show_busy(false);
    show_texts(language_index_);
}

void StatementPreview::lay_out(QScrollArea* scroll, QWidget* content)
{
    fit_totals(1);
    // Squeezed, the statements keep two rows in sight and scroll.
    statements_->setMinimumHeight(statements_->horizontalHeader()->sizeHint().height()
        + 2 * statements_->verticalHeader()->defaultSectionSize() + 2 * statements_->frameWidth());
    auto* progress_row = new QHBoxLayout;
    progress_row->addWidget(progress_, 1);
    progress_row->addWidget(cancel_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption_);
    column->addWidget(totals_);
    column->addWidget(note_);
    column->addLayout(progress_row);
    // The totals have a fixed height, so the stretch gives spare room to the statements.
    column->addWidget(statements_, 1);
    scroll->setWidget(content);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    // Without this the layout would force its minimum size on the widget, and it could not be
    // squeezed far enough for the scroll area to take over.
    whole->setSizeConstraint(QLayout::SetNoConstraint);
    whole->addWidget(scroll);
}

// A caption of 16, spacing of 6, totals of 50, a heading of 24, 10 rows of 22 and a frame of 1
// give 16 + 6 + 50 + 6 + 24 + 220 + 2 = 324. The maximum height of the totals is the one
// fit_totals fixed, valid before the layout has run. The note and the progress row are not in this
// sum.
int StatementPreview::height_for_statements(int rows) const
{
    const QWidget* content = caption_->parentWidget();
    const int spacing = content->layout()->spacing();
    // Never less than the parts need, or the preview would scroll as a whole.
    return std::max(content->minimumSizeHint().height(),
        caption_->sizeHint().height() + spacing + totals_->maximumHeight() + spacing
            + statements_->horizontalHeader()->sizeHint().height()
            + rows * statements_->verticalHeader()->defaultSectionSize()
            + 2 * statements_->frameWidth());
}

StatementPreview::~StatementPreview()
{
    // Disconnecting comes first, so finish is not called on an object that is going away. All runs
    // are told to stop before the first wait, so they wind down together.
    for (Run& run : runs_) {
        run.watcher->disconnect(this);
        run.control->cancel = true;
    }
    for (Run& run : runs_)
        run.watcher->waitForFinished();
}

void StatementPreview::start(PreviewRequest request)
{
    // Tells earlier runs to stop and empties the tables, so no old result stands beside the new
    // progress bar.
    clear();
    // Has to be read before the request is moved into the worker below.
    statement_period_ = request.settings.statement_period;
    // Shared by the Run and the worker's function, so it lives until both have let go of it.
    auto control = std::make_shared<ConversionControl>();
    auto* watcher = new QFutureWatcher<PreviewResult>(this);
    // Connected before setFuture, so even a run that ends at once is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { finish(watcher); });
    runs_.push_back(Run { control, watcher });
    current_ = watcher;
    watcher->setFuture(QtConcurrent::run(&pool_,
        [request = std::move(request), control] { return run_preview(request, *control); }));
    // A range of 0 to 0 makes the bar show activity without a value, until show_progress knows the
    // total.
    progress_->setRange(0, 0);
    show_busy(true);
    progress_timer_->start();
}

void StatementPreview::clear()
{
    // The runs are only flagged here; finish takes each off the list when its worker has ended.
    for (Run& run : runs_)
        run.control->cancel = true;
    current_ = nullptr;
    cancelled_shown_ = false;
    show_busy(false);
    // An empty result clears both tables, the kept reasons and the note.
    show_result(PreviewResult {});
}

void StatementPreview::cancel()
{
    if (!current_)
        return;
    // clear also empties the note and resets cancelled_shown_, so both are set after it.
    clear();
    cancelled_shown_ = true;
    show_note(text_of(Caption::preview_cancelled, language_index_));
    // Sent at once, without waiting for the worker. When that run ends, current_ no longer points
    // to it, so finish sends no second signal.
    emit settled();
}

void StatementPreview::finish(QFutureWatcher<PreviewResult>* watcher)
{
    const auto found = std::find_if(
        runs_.begin(), runs_.end(), [watcher](const Run& run) { return run.watcher == watcher; });
    if (found == runs_.end())
        return;
    // A dropped run may end after the one that replaced it: only the current one is shown.
    const bool shown = watcher == current_;
    if (shown)
        current_ = nullptr;
    runs_.erase(found);
    // finish is called from the watcher's own signal, so deletion is put off until control is back
    // in the event loop; its result can still be read below.
    watcher->deleteLater();
    // Dropped runs may still be listed, so the timer goes on until the last one has ended.
    if (runs_.empty())
        progress_timer_->stop();
    if (!shown)
        return;
    show_busy(false);
    show_result(watcher->result());
    emit settled();
}

void StatementPreview::fit_totals(int rows)
{
    // A row per currency, and no empty one; past a few, the totals scroll.
    constexpr int most_rows = 4;
    const int row_height = totals_->verticalHeader()->defaultSectionSize();
    // No currency still leaves room for one row, and 6 currencies get the height of 4.
    totals_->setFixedHeight(totals_->horizontalHeader()->sizeHint().height()
        + std::clamp(rows, 1, most_rows) * row_height + 2 * totals_->frameWidth());
}

void StatementPreview::show_result(const PreviewResult& result)
{
    totals_model_->show(result, statement_period_);
    // The model has to be filled first, as its row count sets the height.
    fit_totals(totals_model_->rowCount());
    statements_model_->show(result, statement_period_);
    reasons_.clear();
    // A cancelled currency needs no explanation. The others are copied, so their reasons can be
    // worded again in another language.
    for (const CurrencyPreview& currency : result.currencies)
        if (!currency.outcome.written && !currency.outcome.cancelled)
            reasons_.push_back(currency);
    show_reasons();
}

void StatementPreview::show_reasons()
{
    QString note;
    for (const CurrencyPreview& currency : reasons_) {
        // Without a reason_ function, or when it returns an empty text, the currency adds no line
        // to the note.
        if (!reason_)
            continue;
        const QString reason = reason_(currency.outcome);
        if (reason.isEmpty())
            continue;
        note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + to_qt(currency.code)
            + QStringLiteral(": ") + reason;
    }
    show_note(note);
}

void StatementPreview::show_note(const QString& note)
{
    note_->setText(note);
    // Hidden when empty, so it takes no room in the layout.
    note_->setVisible(!note.isEmpty());
}

void StatementPreview::show_progress()
{
    if (runs_.empty())
        return;
    // start appends runs, so the last one is the newest.
    const ConversionControl& control = *runs_.back().control;
    // Read once, because the worker may change it: the value tested against 0 is then the one
    // divided by.
    const std::uint64_t total = control.bytes_total;
    if (total == 0) {
        progress_->setRange(0, 0);
        return;
    }
    progress_->setRange(0, 1000);
    // Multiplied before dividing, as whole numbers would otherwise give 0: 250 of 2000 bytes gives
    // 125 of 1000. The smaller of read and total keeps the bar from passing 1000.
    progress_->setValue(
        static_cast<int>(std::min<std::uint64_t>(control.bytes_read, total) * 1000 / total));
}

void StatementPreview::show_busy(bool busy)
{
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
}

void StatementPreview::show_texts(Language language_index)
{
    // Stored first, since later notes and results take their language from it.
    language_index_ = language_index;
    caption_->setText(text_of(Caption::preview_caption, language_index));
    cancel_->setText(text_of(Caption::preview_cancel, language_index));
    // The note holds either the cancelled text or the reasons, and the flag tells which one to
    // word again.
    if (cancelled_shown_)
        show_note(text_of(Caption::preview_cancelled, language_index));
    else
        show_reasons();
    totals_model_->set_language(language_index);
    statements_model_->set_language(language_index);
}

} // namespace kavrel
