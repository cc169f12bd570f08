#pragma once

// Every modal window and every wait for a child window goes through here, so
// that a test can act on the window as soon as it is shown.

#include <QWidget>
#include <functional>

class QDialog;

namespace platform {

// Called with each modal window, waited-for child window or preview right
// after it is shown. Tests install one to fill in, confirm or capture it.
using ShownHook = std::function<void(QWidget *window)>;
void SetShownHook(ShownHook hook); // an empty function removes it
void NotifyShown(QWidget *window);  // for the layers that show windows
// Calls NotifyShown(window) from the event loop that runs next (the modal
// loop or the wait that is about to start), if the window is still shown.
void NotifyShownLater(QWidget *window);

// Shows the dialog modally (through the hook) and returns its result code.
int ExecModal(QDialog *dialog);

// Installs a hook for the lifetime of the object (tests).
class ScopedShownHook {
public:
    explicit ScopedShownHook(ShownHook hook);
    ~ScopedShownHook();
    ScopedShownHook(const ScopedShownHook &) = delete;
    ScopedShownHook &operator=(const ScopedShownHook &) = delete;
};

} // namespace platform
