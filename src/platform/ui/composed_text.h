#pragma once

// Letters composed from several keys.
//
// On a Brazilian keyboard "~" then "a" gives "ã": the first key is a dead
// key, and the windowing system's input method hands the widget the
// composed letter as an input-method event (its commit string) instead of a
// key press. An edit that upper-cases, filters or counts what is typed in
// its key handling would never see that letter: a name edit would show
// "cão" while it stores "CÃO", a digits-only edit would take "ã".
//
// Once installed, every composed text that reaches a widget is typed as
// keys instead, one key press and release per character, without
// modifiers: each edit takes it, upper-cases it, refuses it or cuts it at
// its maximum length exactly as the same letter typed on a key of its own,
// through the same key handling (the window's key preview included). The
// keys join the window system's queue of events, as the keys typed around
// the letter do: under X, Qt reads every key waiting at the X server before
// it delivers any, and the input method hands the letter over as it is
// read, ahead of the keys read before it ("cão" would come out "ãco"). So
// the letter is delivered by the event loop, after the keys typed before
// it, to the control that has the focus by then.
// A composition still in progress (the dead key's mark, the pre-edit text)
// is not shown in the widget: showing it would already remove a selected
// text that the composed letter may then be refused over. An input-method
// event that replaces text around the cursor is left to the widget.

//
// Under X the program composes the dead keys itself, as they are delivered:
// the application is started without an input method (unless
// QT_IM_MODULE names one), so a dead key reaches the program as a key of
// its own, in its place among the others. Qt's own compose method works
// when the keys are read from the X server, ahead of their delivery: a
// dead key read before an Enter typed ahead of it was handled lost its
// accent when that Enter moved the focus on (the field entered resets the
// method as it sets its text). A dead key followed by a letter it marks
// gives the marked letter (acute and c give "ç", as Brazilian keyboards
// do); by a blank or by itself again, the accent alone; by another
// character, the accent and that character; by a key that types nothing
// (Enter, Tab, an arrow), that key alone. Shift, AltGr and the other
// modifiers keep the accent waiting.

namespace platform {

// Before the application object is made: the input method the program
// starts with (none unless QT_IM_MODULE names one; see above).
void ChooseInputMethod();

// Installs the delivery for the whole application; calling it again does
// nothing. The application object and every window call it.
void DeliverComposedTextAsKeys();

} // namespace platform
