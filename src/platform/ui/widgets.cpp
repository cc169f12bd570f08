/*
 * Builds buttons and labels in code. A button is always named and loses auto-default, so Enter
 * stays with the edits. A label is named only when a name is passed.
 */
#include "platform/ui/widgets.h"

#include <QLabel>
#include <QPushButton>

namespace platform {

QPushButton *NewButton(QWidget *parent, const QString &caption, const char *name)
{
    auto *button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

QLabel *NewLabel(QWidget *parent, const QString &caption, const char *name)
{
    auto *label = new QLabel(caption, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace platform
