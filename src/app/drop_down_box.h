#pragma once

#include <QComboBox>
#include <QStringList>

#include <cstdint>
#include <string>

namespace kavrel {

// An editable drop-down box that knows which entry the user chose: the entry last picked from
// the list or set by the program, or none (-1) as soon as the user types into the box.
class DropDownBox final : public QComboBox {
    Q_OBJECT

public:
    explicit DropDownBox(QWidget* parent);

    // Position of the chosen entry, counted from 0; -1 when none is chosen.
    std::int32_t chosen() const { return chosen_; }

    // A position inside the list chooses that entry and shows its text; -1 chooses none and
    // empties the box; any other position leaves the box as it is.
    void choose(std::int32_t position);

    // Replaces the entries' texts in place; the chosen entry stays chosen and shows its new text,
    // and a typed text stays when none is chosen.
    void set_item_texts(const QStringList& texts);

    // The text the box shows, as UTF-8.
    std::string text() const;

signals:
    // The user picked an entry or edited the text.
    void changed();

private:
    void pick(int index);
    void finish_typing();
    std::int32_t chosen_ = -1;
};

} // namespace kavrel
