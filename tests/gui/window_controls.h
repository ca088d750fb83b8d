#pragma once

#include <QAction>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <string_view>

namespace kavrel::testing {

inline QString qt(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window's control of that name. A missing one fails the test that asked for it; the
// stand-in returned then, a child of the window, lets that test run on to its end instead of
// ending every other test with it.
template <class Control> Control* child(QWidget& window, const char* name)
{
    if (auto* control = window.findChild<Control*>(QString::fromLatin1(name)))
        return control;
    QTest::qFail(
        qPrintable(QString(QStringLiteral("the window has no ") + QString::fromLatin1(name))),
        __FILE__, __LINE__);
    return new Control(&window);
}

// A greyed command does nothing when clicked or triggered: the test would go on unaware.
inline void click(QWidget& window, const char* name)
{
    QPushButton* button = child<QPushButton>(window, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

inline void trigger(QWidget& window, const char* name)
{
    QAction* action = child<QAction>(window, name);
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
}

} // namespace kavrel::testing
