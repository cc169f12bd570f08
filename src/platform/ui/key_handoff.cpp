#include "platform/ui/key_handoff.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <limits>

namespace platform {

namespace {

// A box shown through the box layer carries the window it was shown over.
const char *const kBoxOwner = "platformBoxOwner";

QWidget *boxOwner(QWidget *window)
{
    // Held weakly: the window below may be gone before its closed box is.
    return qobject_cast<QWidget *>(window->property(kBoxOwner).value<QPointer<QObject>>().data());
}

// A key as it was typed, to be typed again elsewhere.
struct HeldKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
    quint32 nativeScanCode;
    quint32 nativeVirtualKey;
    quint32 nativeModifiers;
};

class KeyHandOff : public QObject {
public:
    static KeyHandOff &instance()
    {
        static KeyHandOff *handOff = new KeyHandOff(qApp);
        return *handOff;
    }

    void boxOpening(QWidget *box, QWidget *owner)
    {
        box->setProperty(kBoxOwner, QVariant::fromValue(QPointer<QObject>(owner ? owner->window() : nullptr)));
    }

    void boxClosed(QWidget *box)
    {
        // Keys typed on before the windowing system moved the focus are
        // still addressed to the box closed last: it is kept until the next
        // one closes.
        if (m_box && m_box != box)
            m_box->deleteLater();
        m_box = box;
        if (!m_held.isEmpty())
            scheduleFlush();
    }

    int pending() const { return int(m_held.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
            if (type == QEvent::WindowActivate && !m_held.isEmpty())
                scheduleFlush();
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_delivering && key->key() == m_delivering->key && key->timestamp() == m_stamp)
            return false; // the key being handed on
        // A key sent to a box that is no longer shown (its modal loop may
        // not even have returned yet) was typed after the key that closed it.
        QWidget *window = static_cast<QWidget *>(watched)->window();
        // (A box shown over no window has nowhere to hand them.)
        const bool toClosedBox = !window->isVisible() && boxOwner(window);
        if (!toClosedBox && m_held.isEmpty())
            return false;
        if (toClosedBox)
            m_owner = boxOwner(window);
        // Held: no shortcut acts on it now, and the key itself waits its turn.
        if (type == QEvent::ShortcutOverride) {
            key->accept();
            return true;
        }
        m_held.push_back({type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                          key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers()});
        scheduleFlush();
        return true;
    }

private:
    explicit KeyHandOff(QObject *parent) : QObject(parent)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] {
            if (!m_held.isEmpty())
                scheduleFlush();
        });
    }

    void scheduleFlush()
    {
        QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
    }

    // The window the held keys belong to now: a box open meanwhile, else the
    // window the last box was shown over.
    QWidget *target() const
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal->window();
        if (m_owner)
            return m_owner;
        return QApplication::activeWindow();
    }

    void flush()
    {
        while (!m_held.isEmpty()) {
            QWidget *window = target();
            // The keys wait until their window is active and has a control
            // with the focus.
            if (!window || !window->isVisible())
                return;
            if (QApplication::activeWindow() != window) {
                window->activateWindow();
                return;
            }
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != window)
                return;
            const HeldKey held = m_held.takeFirst();
            deliver(held, focus);
        }
    }

    // Delivers the key as the keyboard does: the focused control may claim
    // it before the window's shortcuts, then it goes to the window, which
    // gives it to the control with the focus (or to a popup or grabber).
    void deliver(const HeldKey &held, QWidget *focus)
    {
        QWindow *window = focus->window()->windowHandle();
        const ulong stamp = --m_nextStamp;
        const HeldKey *previous = m_delivering;
        const ulong previousStamp = m_stamp;
        m_delivering = &held;
        m_stamp = stamp;
        if (held.type == QEvent::KeyPress) {
            QKeyEvent override(QEvent::ShortcutOverride, held.key, held.modifiers, held.nativeScanCode,
                               held.nativeVirtualKey, held.nativeModifiers, held.text, held.autoRepeat);
            override.setTimestamp(stamp);
            QCoreApplication::sendEvent(focus, &override);
        }
        QKeyEvent key(held.type, held.key, held.modifiers, held.nativeScanCode, held.nativeVirtualKey,
                      held.nativeModifiers, held.text, held.autoRepeat);
        key.setTimestamp(stamp);
        if (window)
            QCoreApplication::sendEvent(window, &key);
        else
            QCoreApplication::sendEvent(focus, &key);
        m_delivering = previous;
        m_stamp = previousStamp;
    }

    QPointer<QWidget> m_box;
    QPointer<QWidget> m_owner;
    QList<HeldKey> m_held;
    const HeldKey *m_delivering = nullptr;
    ulong m_stamp = 0;
    ulong m_nextStamp = std::numeric_limits<ulong>::max();
};

} // namespace

void BoxOpening(QWidget *box, QWidget *owner)
{
    KeyHandOff::instance().boxOpening(box, owner);
}

void BoxClosed(QWidget *box)
{
    KeyHandOff::instance().boxClosed(box);
}

int PendingHandOffKeys()
{
    return KeyHandOff::instance().pending();
}

} // namespace platform
