#pragma once

// What a user does in the main window, as its tests do it: by the controls' object names, with
// the keys and clicks a user would use.

#include "drop_down_box.h"
#include "form1.h"
#include "recording_services.h"
#include "window_controls.h"

#include "settings/config_file.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>

#include <string>

namespace kavrel::testing {

// The site the windows under test are given; their help pages lie below it.
inline const std::string site = "https://www.example.org";

// The column boxes in the order of the settings' column fields.
inline const char* const column_box_names[] = { "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5",
    "ComboBox6", "ComboBox7", "ComboBox8", "ComboBox14", "ComboBox12", "ComboBox16" };

inline DropDownBox* box(QWidget& window, const char* name)
{
    return child<DropDownBox>(window, name);
}
inline QLineEdit* edit(QWidget& window, const char* name) { return child<QLineEdit>(window, name); }
inline QString label(QWidget& window, const char* name)
{
    return child<QLabel>(window, name)->text();
}

// Picks an entry with the arrow keys, as a user does: the box reports the pick. A greyed box
// takes no keys and keeps its entry.
inline void pick(DropDownBox* box, int index)
{
    if (box->currentIndex() == index)
        QTest::keyClick(box, index > 0 ? Qt::Key_Up : Qt::Key_Down);
    for (int step = 0; step <= box->count() && box->currentIndex() != index; ++step)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

// Replaces the text of a box by typing, without leaving it.
inline void type_into(QLineEdit* line, const QString& text)
{
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}
inline void type_into(DropDownBox* box, const QString& text) { type_into(box->lineEdit(), text); }

// Types and leaves the box with Enter.
inline void enter_into(QLineEdit* line, const QString& text)
{
    type_into(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

inline QStringList column_box_texts(QWidget& window)
{
    QStringList texts;
    for (const char* name : column_box_names)
        texts << box(window, name)->currentText();
    return texts;
}

// Chooses path with Load CSV file and waits until the currency box offers its currencies.
inline void choose_file(TForm1& window, RecordingServices& services, const std::string& path)
{
    services.dialog_answers << qt(path);
    click(window, "Button1");
    QTRY_VERIFY(!window.counting_currencies());
}

inline QStringList as_list(const ConfigLines& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << qt(line);
    return list;
}

} // namespace kavrel::testing
