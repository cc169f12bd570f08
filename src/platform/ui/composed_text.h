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

namespace platform {

// Installs the delivery for the whole application; calling it again does
// nothing. The application object and every window call it.
void DeliverComposedTextAsKeys();

} // namespace platform
