#pragma once

// Driving the settlement window and its dialogs as a user does: typing
// into the edits, clicking buttons and cells.

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

// A click in the middle of a widget.
inline void clica(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Replaces what an edit holds by typed text (nothing typed empties it).
inline void digita(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

// A date typed as its digits; a null date empties the edit.
inline void digitaData(QLineEdit *edit, const QDate &date)
{
    digita(edit, date.isNull() ? QString() : date.toString(QStringLiteral("ddMMyyyy")));
}

// A click on a cell of a grid.
inline void clicaCelula(QAbstractItemView *view, int row, int column)
{
    const QRect rect = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}
