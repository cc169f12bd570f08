#include "platform/ui/modal.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {
ShownHook &hook()
{
    static ShownHook h;
    return h;
}
} // namespace

void SetShownHook(ShownHook h)
{
    hook() = std::move(h);
}

void NotifyShown(QWidget *window)
{
    if (!window || !hook())
        return;
    // A copy, so that the hook may replace itself or open further windows.
    ShownHook h = hook();
    h(window);
}

void NotifyShownLater(QWidget *window)
{
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, window, [target] {
        if (target && target->isVisible())
            NotifyShown(target);
    });
}

int ExecModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    // The timer fires inside the dialog's own event loop, once it is shown.
    NotifyShownLater(dialog);
    return dialog->exec();
}

ScopedShownHook::ScopedShownHook(ShownHook h)
{
    SetShownHook(std::move(h));
}

ScopedShownHook::~ScopedShownHook()
{
    SetShownHook(nullptr);
}

} // namespace platform
