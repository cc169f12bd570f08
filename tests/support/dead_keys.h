#pragma once

// Types a text into a widget as a clerk does on a Brazilian (ABNT2)
// keyboard: an accented letter is a dead key ("~", "´", "`", "^", "¨")
// followed by the plain letter, every other character one key.
//
// The windowing system's input method composes the two keys for a widget
// that takes input methods: it sends the dead key's mark as the text being
// composed (pre-edit), then the composed letter as its commit string. A
// widget that takes no input method gets no composition: the dead key gives
// nothing and the plain letter arrives as a key. The event loop then runs
// once, as it does after the input method has spoken.

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QtTest>

inline bool TakesInputMethod(QWidget *widget)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(widget, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The dead key's mark for a combining accent; null when there is none.
inline QChar DeadKeyMark(QChar accent)
{
    switch (accent.unicode()) {
    case 0x0303: return QChar(u'~');
    case 0x0301: return QChar(u'\u00B4');
    case 0x0300: return QChar(u'`');
    case 0x0302: return QChar(u'^');
    case 0x0308: return QChar(u'\u00A8');
    default: return QChar();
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
        const QChar mark = parts.size() == 2 ? DeadKeyMark(parts.at(1)) : QChar();
        if (mark.isNull()) {
            TypeKey(widget, c);
            continue;
        }
        if (!TakesInputMethod(widget)) {
            TypeKey(widget, parts.at(0));
            continue;
        }
        QInputMethodEvent composing(QString(mark), {});
        QApplication::sendEvent(widget, &composing);
        QInputMethodEvent composed;
        composed.setCommitString(QString(c));
        QApplication::sendEvent(widget, &composed);
        // What the input method handed over is delivered as the window
        // system's events are, by the event loop.
        QCoreApplication::processEvents();
    }
}
