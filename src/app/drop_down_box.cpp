#include "drop_down_box.h"

#include "qt_text.h"

#include <QLineEdit>

namespace kavrel {

DropDownBox::DropDownBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "3" into "33" behind the user's back.
    setCompleter(nullptr);
    connect(this, &QComboBox::activated, this, &DropDownBox::pick);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        chosen_ = -1;
        emit changed();
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, &DropDownBox::finish_typing);
}

void DropDownBox::choose(std::int32_t position)
{
    if (position < -1 || position >= count())
        return;
    setCurrentIndex(position);
    // The shown text may have been typed over while the entry stayed current in Qt's eyes.
    setEditText(position >= 0 ? itemText(position) : QString());
    chosen_ = position;
}

void DropDownBox::set_item_texts(const QStringList& texts)
{
    const QString typed = currentText();
    for (int index = 0; index < texts.size() && index < count(); ++index)
        setItemText(index, texts[index]);
    if (chosen_ == -1)
        setEditText(typed);
}

std::string DropDownBox::text() const { return from_qt(currentText()); }

void DropDownBox::pick(int index)
{
    chosen_ = index;
    emit changed();
}

void DropDownBox::finish_typing()
{
    // Typing an entry's exact text and leaving the box picks that entry, as Qt already does for
    // entries other than the current one.
    if (chosen_ != -1)
        return;
    int index = findText(currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An entry that shows more than the value it stands for is picked by that value too.
    if (index < 0 && !currentText().isEmpty())
        index = findData(currentText());
    if (index >= 0) {
        choose(index);
        emit changed();
    }
}

} // namespace kavrel
