#include "layout_grid.h"

#include "qt_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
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
    horizontalHeader()->setDefaultSectionSize(105);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);

    // Qt paints the corner as an empty header section; the design puts a heading there.
    corner_ = findChild<QAbstractButton*>();
    if (corner_)
        corner_->installEventFilter(this);
}

QString LayoutGrid::cell(int column, int row) const
{
    if (row == 0 && column == 0)
        return corner_text_;
    if (row == 0)
        return model()->headerData(column - 1, Qt::Horizontal).toString();
    if (column == 0)
        return model()->headerData(row - 1, Qt::Vertical).toString();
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
    if (corner_)
        corner_->update();
}

void LayoutGrid::set_row(int row, const std::vector<std::string>& fields)
{
    const std::size_t shown = std::min<std::size_t>(fields.size(), data_columns);
    for (std::size_t index = 0; index < shown; ++index)
        setItem(row - 1, static_cast<int>(index), new QTableWidgetItem(to_qt(fields[index])));
}

void LayoutGrid::clear_rows() { clearContents(); }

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
