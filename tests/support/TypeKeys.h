#pragma once
// Types a text into a widget as the user's key presses, one character at a time. QTest's key
// table names ASCII only: a character beyond it comes as a key press that carries just its text,
// as a keyboard layout with that character sends it.
#include <QString>
#include <QTest>
#include <QWidget>

inline void TypeKeys(QWidget* pWidget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(pWidget, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, pWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
