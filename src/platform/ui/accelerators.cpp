#include "platform/ui/accelerators.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

namespace platform {

namespace {

bool reachable(const QWidget *w)
{
    return w->isVisible() && w->isEnabled();
}

// Qt's rule for a shortcut's context, for an owner inside the window.
bool contextMatches(Qt::ShortcutContext context, const QWidget *owner, const QWidget *focus)
{
    switch (context) {
    case Qt::WidgetShortcut:
        return owner == focus;
    case Qt::WidgetWithChildrenShortcut:
        return focus && (owner == focus || owner->isAncestorOf(focus));
    default:
        return true;
    }
}

bool mnemonicIs(const QString &text, const QKeySequence &key)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return !mnemonic.isEmpty() && mnemonic == key;
}

// The accelerators a widget registers itself (each with its own rule of
// when it registers one).
bool ownAccelerator(QWidget *w, const QKeySequence &key, const QWidget *focus)
{
    if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->shortcut() == key)
        return true;
    if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy() && mnemonicIs(label->text(), key))
        return true;
    if (auto *box = qobject_cast<QGroupBox *>(w); box && mnemonicIs(box->title(), key))
        return true;
    if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabEnabled(i) && mnemonicIs(tabs->tabText(i), key))
                return true;
    }
    if (auto *bar = qobject_cast<QMenuBar *>(w)) {
        for (QAction *a : bar->actions())
            if (a->isVisible() && mnemonicIs(a->text(), key))
                return true;
    }
    for (QAction *a : w->actions())
        if (a->isEnabled() && a->shortcuts().contains(key) && contextMatches(a->shortcutContext(), w, focus))
            return true;
    return false;
}

// The child window of `area` that `widget` is in, or nullptr.
QMdiSubWindow *childWindowOf(QWidget *widget, const QMdiArea *area)
{
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->mdiArea() == area)
            return sub;
    return nullptr;
}

// Watches every key of the application (an application event filter): the
// key reaches the focused widget as a ShortcutOverride first, then Qt's
// shortcut map matches it, and the match is sent as a Shortcut event to the
// shortcut's owner (or, with no match, the key goes on as a KeyPress). The
// menu bar is disabled from the first to whichever of the others follows:
// a disabled widget's shortcuts do not match.
class Arbiter : public QObject {
public:
    Arbiter(QMenuBar *bar, QMdiArea *area) : QObject(bar), m_bar(bar), m_area(area)
    {
        qApp->installEventFilter(this);
    }
    ~Arbiter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (m_held && key->key() == m_heldKey)
                break; // the same keystroke, offered to the parents in turn
            release();
            hold(key);
            break;
        }
        case QEvent::Shortcut:
            release();
            return pressAtOnce(watched, static_cast<QShortcutEvent *>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            release();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void hold(const QKeyEvent *event)
    {
        if (!m_bar || !m_area || (event->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return;
        if (!m_bar->isVisible() || !m_bar->isEnabled() || QApplication::activePopupWidget())
            return;
        QWidget *top = m_bar->window();
        QWidget *focus = QApplication::focusWidget();
        if (focus ? focus->window() != top : QApplication::activeWindow() != top)
            return; // a dialog, a box or another window
        const QKeySequence key(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
        QMdiSubWindow *front = childWindowOf(focus, m_area);
        const bool onFrame = !front;
        if (onFrame)
            front = m_area->activeSubWindow();
        if (!front || !HasAccelerator(front, key, onFrame ? front : focus))
            return;
        // Qt matches a child window's shortcuts only while the focus is in
        // it: the window in front takes the focus from the frame.
        if (onFrame)
            front->setFocus(Qt::ShortcutFocusReason);
        m_bar->setEnabled(false);
        m_held = true;
        m_heldKey = event->key();
        // Never left disabled, whatever follows.
        QTimer::singleShot(0, this, [this] { release(); });
    }

    void release()
    {
        if (!m_held)
            return;
        m_held = false;
        if (m_bar)
            m_bar->setEnabled(true);
    }

    bool pressAtOnce(QObject *watched, const QShortcutEvent *event)
    {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || event->isAmbiguous() || button->shortcut() != event->key() || !reachable(button)
            || !childWindowOf(button, m_area))
            return false;
        button->click();
        return true;
    }

    QPointer<QMenuBar> m_bar;
    QPointer<QMdiArea> m_area;
    bool m_held = false;
    int m_heldKey = 0;
};

} // namespace

bool HasAccelerator(QWidget *window, const QKeySequence &key, QWidget *focus)
{
    if (!window || key.isEmpty() || !reachable(window))
        return false;
    const QWidget *top = window->window();
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets))
        if (w->window() == top && reachable(w) && ownAccelerator(w, key, focus))
            return true;
    for (QShortcut *s : window->findChildren<QShortcut *>()) {
        auto *owner = qobject_cast<QWidget *>(s->parent());
        if (s->isEnabled() && s->keys().contains(key) && owner && owner->window() == top && reachable(owner)
            && contextMatches(s->context(), owner, focus))
            return true;
    }
    return false;
}

void ChildWindowAcceleratorsFirst(QMenuBar *menuBar, QMdiArea *area)
{
    if (menuBar && area)
        new Arbiter(menuBar, area);
}

} // namespace platform
