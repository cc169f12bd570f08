#pragma once

// Accelerators (Alt+letter) of the child windows of the MDI frame.
//
// Qt looks an accelerator up among the shortcuts of the whole top-level
// window: the menu bar's "&Sair" and the "&Sair" of the child window in
// front are one and the same key to it. Both match, the menu bar (made
// first) takes the first press, and the child's button only gets the focus
// on the next one. Here the window in front comes first:
// - an Alt+letter that reaches a visible, enabled control of the child
//   window in front is that window's alone: the menu bar keeps out of it for
//   that keystroke, and Qt's own matching does the rest (a button is
//   pressed, a label's buddy or a group box takes the focus, two controls
//   with one letter take the focus in turn and neither is pressed);
// - a letter the window in front has no control for is the menu bar's, as
//   is every letter when no child window is open;
// - the window in front is the child window that has the focus, or, while
//   the focus is on the frame itself (its tool bar, or nowhere, as after the
//   focused field of a register was disabled), the active child window,
//   which then takes the focus for the keystroke;
// - a button reached by its accelerator is pressed at once, not after Qt's
//   100 ms press animation: the keys typed right after it (a clerk at full
//   speed) reach what the button opened, not the control behind it.

#include <QKeySequence>

class QMdiArea;
class QMenuBar;
class QWidget;

namespace platform {

// Whether `key` reaches a visible, enabled control of `window` (and its
// children) as Qt's shortcut map would match it while `focus` has the focus:
// a button, a label with a buddy, a group box, a tab, a menu bar, an action
// or a QShortcut (the controls' own accelerators).
bool HasAccelerator(QWidget *window, const QKeySequence &key, QWidget *focus);

// Gives the child windows of `area` their accelerators before `menuBar`
// (both of the same main window), as described above. Lasts as long as the
// menu bar.
void ChildWindowAcceleratorsFirst(QMenuBar *menuBar, QMdiArea *area);

} // namespace platform
