#pragma once

// Small builders for the controls windows make in code. A control's
// objectName is its component name: code and tests find it with findChild.

#include <QString>

class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace platform {

// Gives the widget its objectName and returns it, for use in one expression.
template <class W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A push button that does not take Enter as the window's default button:
// Enter belongs to the edits, a button acts only when clicked or tabbed to.
QPushButton *NewButton(QWidget *parent, const QString &caption, const char *name);

// A caption; named only when code reads or changes it later.
QLabel *NewLabel(QWidget *parent, const QString &caption, const char *name = nullptr);

} // namespace platform
