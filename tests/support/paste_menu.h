#pragma once

// Pastes into an edit as a user does through its context menu: the menu
// opened from the keyboard, its "Paste" item chosen. False when the menu or
// an enabled "Paste" item is missing.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

inline bool PasteThroughContextMenu(QWidget *edit)
{
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menuEvent);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    QAction *paste = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    const bool ok = paste && paste->isEnabled();
    if (ok)
        paste->trigger();
    menu->close();
    return ok;
}
