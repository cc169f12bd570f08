#pragma once

// Types a text into a widget as a clerk does on a Brazilian (ABNT2)
// keyboard: an accented letter is a dead key ("~", "´", "`", "^", "¨")
// followed by the plain letter, every other character one key. Under X the
// program gets the dead key as a key of its own (it starts without an input
// method) and composes the letter itself; each key goes through the event
// loop as the window system's keys do.

#include <QApplication>
#include <QtTest>

// The dead key of a combining accent; 0 when there is none.
inline int DeadKeyFor(QChar accent)
{
    switch (accent.unicode()) {
    case 0x0303: return Qt::Key_Dead_Tilde;
    case 0x0301: return Qt::Key_Dead_Acute;
    case 0x0300: return Qt::Key_Dead_Grave;
    case 0x0302: return Qt::Key_Dead_Circumflex;
    case 0x0308: return Qt::Key_Dead_Diaeresis;
    default: return 0;
    }
}

// One key giving `c` ("ç" and "º" have keys of their own).
inline void TypeKey(QWidget *widget, QChar c)
{
    if (c.unicode() < 128)
        QTest::keyClick(widget, c.toLatin1());
    else
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

inline void TypeWithDeadKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const QString parts = QString(c).normalized(QString::NormalizationForm_D);
        const int dead = parts.size() == 2 ? DeadKeyFor(parts.at(1)) : 0;
        if (dead != 0) {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(dead), QString(), Qt::NoModifier);
            TypeKey(widget, parts.at(0));
        } else {
            TypeKey(widget, c);
        }
        QCoreApplication::processEvents();
    }
}
