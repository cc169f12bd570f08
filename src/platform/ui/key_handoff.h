#pragma once

// Keys typed while a box closes.
//
// A clerk (or a barcode reader) types on while the Enter that closes a box is
// still being handled. The keys that follow at once are addressed to the box:
// the windowing system sent them to the window that had the focus when they
// were typed. Qt would drop them with the box, and the rest would land
// wherever the focus happened to be while the window below was activated
// again. Here a closed box is kept (hidden) until the next one closes; the
// keys that still reach it, and every key after them until they are all
// handed on, are held and then delivered in order, as typed, to the widget
// that has the focus once the window below is active again (the control the
// window chose while the box was open, or after it), or to the next box when
// one of them opens another. Handed-on keys reach the focused control and
// its window's key preview; the application's shortcut map (mnemonics) does
// not see them again.
//
// Under X11 the keys are mostly lost before Qt delivers them to any object
// (Qt drops a key addressed to a window that is not its own or that a modal
// box blocks, and reads a whole run of keys before it delivers the one that
// opens or closes a box). There the keyboard's events are taken as they are
// read, from the moment a box is about to open until the keys have settled
// in the window below it, and given back one at a time through the X server
// to the box, then to the window below once it has the focus: Qt handles
// each as a key typed there, shortcuts included.
//
// A click read while keys are held waits behind them, and is given to the
// window it was given on, at its place, once they are delivered.
//
// Under a window manager the focus is never taken: the window manager gives
// it to the box and back to the window below, and the keys wait for it.
// Without one the program sets it itself, on the box or the window below,
// only while no other program's window has it. When the user gives the
// focus to another program's window, the keys still held wait, however
// long, until the user comes back to the program; what is typed meanwhile
// goes to that program, and what is typed once back comes after them. A
// window the program shows while another program has the focus does not
// take it (under a window manager) and asks for attention.
//
// An Alt+letter that presses a button is delivered, as a shortcut, before
// the box that button opens: it never reaches the box.

#include <QPointer>
#include <QWidget>

namespace platform {

// Starts watching the keyboard (the application object calls it once the
// application exists, so the keys read before the first box are known).
void InstallKeyHandOff();
// Called by the box layer before a box is shown. `owner` is the window the
// box is shown over (nullptr: the box has none).
void BoxOpening(QWidget *box, QWidget *owner);
// Called right after the box's modal loop ended; the hand-off takes the box
// over and deletes it later.
void BoxClosed(QWidget *box);

// Keys held and not yet delivered (tests).
int PendingHandOffKeys();

} // namespace platform
