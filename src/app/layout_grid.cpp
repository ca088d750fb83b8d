/*
 * Shapes a Qt table into two data rows under numbered headings, addressed by (column, row) pairs
 * in which 0 means a heading and data starts at 1; the methods subtract one where they reach Qt's
 * zero-based model. The constructor fixes the behaviour of the table, and later calls change only
 * texts, column widths and the scroll position. The corner has no item in the model, so its text
 * lives in corner_text_, which set_heading_column writes and both cell and the painting in
 * eventFilter read. Row heights follow the widget's height through resizeEvent.
 */
#include "layout_grid.h"

#include "qt_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include <algorithm>

namespace kavrel {

LayoutGrid::LayoutGrid(QWidget* parent)
    : QTableWidget(data_rows, data_columns, parent)
{
    QFont grid_font = font();
    grid_font.setPixelSize(11);
    grid_font.setBold(true);
    setFont(grid_font);
    horizontalHeader()->setFont(grid_font);
    verticalHeader()->setFont(grid_font);

    QStringList numbers;
    for (int column = 1; column <= data_columns; ++column)
        numbers << QString::number(column);
    setHorizontalHeaderLabels(numbers);
    horizontalHeader()->setDefaultSectionSize(column_width);
    // Fixed stops the user from dragging the borders. Code can still resize sections, which
    // name_columns and resizeEvent rely on.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is always there, so rows_height always counts its height.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    // Any column, a widened one included, can be brought to the left edge.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the grid for the next control instead of walking its cells.
    setTabKeyNavigation(false);

    // Qt paints the corner as an empty header section; the design puts a heading there.
    corner_ = findChild<QAbstractButton*>();
    // findChild gives null when the table has no such button, so corner_ is checked before it is
    // used.
    if (corner_)
        corner_->installEventFilter(this);
}

int LayoutGrid::rows_height() const
{
    return horizontalHeader()->sizeHint().height() + rowHeight(0) + rowHeight(1)
        + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
}

QSize LayoutGrid::sizeHint() const { return { QTableWidget::sizeHint().width(), rows_height() }; }

QSize LayoutGrid::minimumSizeHint() const
{
    return { QTableWidget::minimumSizeHint().width(), rows_height() };
}

QString LayoutGrid::cell(int column, int row) const
{
    // The corner is tested first: both heading branches below would match it and ask the model for
    // section -1.
    if (row == 0 && column == 0)
        return corner_text_;
    if (row == 0)
        return model()->headerData(column - 1, Qt::Horizontal).toString();
    if (column == 0)
        return model()->headerData(row - 1, Qt::Vertical).toString();
    // A cell that was never filled, or was cleared, has no item and reads as an empty text.
    const QTableWidgetItem* cell_item = item(row - 1, column - 1);
    return cell_item ? cell_item->text() : QString();
}

void LayoutGrid::set_heading_column(const QString& corner, const QString& row1, const QString& row2)
{
    corner_text_ = corner;
    setVerticalHeaderLabels({ row1, row2 });
    // The heading column is as wide as its widest title, the corner's included.
    const int corner_width = fontMetrics().horizontalAdvance(corner) + 16;
    verticalHeader()->setMinimumWidth(corner_width);
    // eventFilter paints this text, so a new one shows only after a repaint.
    if (corner_)
        corner_->update();
}

// Cells past the last field are left as they were, so clear_rows has to come first when a shorter
// row replaces a longer one. The table owns the new items and deletes those they replace.
void LayoutGrid::set_row(int row, const std::vector<std::string>& fields)
{
    const std::size_t shown = std::min<std::size_t>(fields.size(), data_columns);
    for (std::size_t index = 0; index < shown; ++index)
        setItem(row - 1, static_cast<int>(index), new QTableWidgetItem(to_qt(fields[index])));
}

// Removes the cells' items but keeps the headings and the size of the table.
void LayoutGrid::clear_rows() { clearContents(); }

void LayoutGrid::name_columns(const std::array<QString, data_columns>& names)
{
    const QFontMetrics metrics = horizontalHeader()->fontMetrics();
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8;
    for (int column = 1; column <= data_columns; ++column) {
        const QString& name = names[static_cast<std::size_t>(column - 1)];
        const QString heading
            = name.isEmpty() ? QString::number(column) : QString::number(column) + u' ' + name;
        if (QTableWidgetItem* heading_item = horizontalHeaderItem(column - 1))
            heading_item->setText(heading);
        else
            setHorizontalHeaderItem(column - 1, new QTableWidgetItem(heading));
        // With a header margin of 4 the padding is 16: a heading 120 pixels wide gives 136, one of
        // 60 stays at 105. A column whose name is gone shrinks back the same way.
        horizontalHeader()->resizeSection(
            column - 1, std::max(column_width, metrics.horizontalAdvance(heading) + padding));
    }
}

void LayoutGrid::scroll_to_column(int column)
{
    if (column < 1 || column > data_columns)
        return;
    // The scroll range follows resized columns only once Qt has laid them out.
    updateGeometries();
    // A section's position is in pixels and fits the scroll bar's value only because the
    // constructor chose ScrollPerPixel. With all columns 105 wide, column 3 starts at 210; the bar
    // itself limits values past its end.
    horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(column - 1));
}

void LayoutGrid::show_column(int column)
{
    if (column < 1 || column > data_columns)
        return;
    updateGeometries();
    // scrollTo needs a cell, so the one in the first data row stands for the whole column.
    scrollTo(model()->index(0, column - 1), QAbstractItemView::EnsureVisible);
}

// A viewport 80 pixels high gives rows of 40; one of 20 with text 14 high gives 18, the least that
// holds the text.
void LayoutGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // The two rows share the height below the headings, so no empty band is left above the scroll
    // bar.
    verticalHeader()->setDefaultSectionSize(
        std::max(fontMetrics().height() + 4, viewport()->height() / data_rows));
}

bool LayoutGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only painting is taken over. Returning true keeps the button from painting itself over the
    // heading, while its other events go on to the base class.
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QStylePainter painter(corner_);
        QStyleOptionHeader option;
        option.initFrom(corner_);
        option.rect = corner_->rect();
        option.text = corner_text_;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.state |= QStyle::State_Raised;
        painter.setFont(font());
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

} // namespace kavrel
