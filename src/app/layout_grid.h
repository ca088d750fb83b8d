#pragma once

#include "settings/conversion_settings.h"

#include <QTableWidget>

#include <array>
#include <string>
#include <vector>

namespace kavrel {

// The layout check's grid: a heading row with the column numbers 1 to 50, a heading column with
// the titles of the two rows, and two rows of CSV text. The headings stay in place while the
// cells scroll sideways. Cells are addressed as in the window's design: (column, row) with
// column 0 and row 0 the headings.
class LayoutGrid final : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int data_columns = column_list_size;
    static constexpr int data_rows = 2;

    explicit LayoutGrid(QWidget* parent);

    QString cell(int column, int row) const;
    // Column 0: the corner heading and the titles of rows 1 and 2.
    void set_heading_column(const QString& corner, const QString& row1, const QString& row2);
    // Puts the first 50 fields into row 1 or 2, leaving the remaining cells of the row empty.
    void set_row(int row, const std::vector<std::string>& fields);
    // Empties rows 1 and 2 of columns 1 to 50.
    void clear_rows();
    // The heading of each of columns 1 to 50: its number, followed by names[column - 1] when that
    // is not empty. A named column widens to show its heading whole; the others keep their width.
    void name_columns(const std::array<QString, data_columns>& names);
    // Scrolls so that column 1 to 50 is the first one shown, as far as the grid scrolls.
    void scroll_to_column(int column);
    // Scrolls as little as it takes to show column 1 to 50 whole; nothing for other numbers.
    void show_column(int column);

    // As tall as the heading row, the two rows and the scroll bar, at least.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rows_height() const;

    QWidget* corner_ = nullptr;
    QString corner_text_;
    static constexpr int column_width = 105;
};

} // namespace kavrel
