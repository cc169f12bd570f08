#include "platform/ui/key_handoff.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <QWindow>
#include <limits>

#if defined(FACTORING_HAVE_XCB) && QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <QSet>
#include <QGuiApplication>
#include <xcb/xcb.h>
#define KEY_HANDOFF_XCB 1
#endif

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


#ifdef KEY_HANDOFF_XCB
// A reply of the X server, freed with this object.
template <class Reply>
struct XcbReply : std::unique_ptr<Reply, void (*)(void *)> {
    explicit XcbReply(Reply *reply) : std::unique_ptr<Reply, void (*)(void *)>(reply, free) {}
};

// The X11 side of the hand-off.
//
// Under X the keys typed around a box are lost before any Qt object sees
// them: Qt sends a key to the window that has the X focus as Qt last heard
// of it (else to the event's window), drops it when that window is not one
// of ours (the focus may be on the window manager's frame or on the root
// for a moment after a box is unmapped), and drops it when a modal box
// blocks that window (keys typed while a box is opening, before the window
// manager gave it the focus). And Qt reads every key already queued by the
// X server before it delivers any, so keys read before the Enter that opens
// or closes a box are delivered after it, to the wrong window.
//
// So from the moment a box is about to open until the keys have settled in
// the window below it, the keyboard's events are taken here as they are
// read, before Qt routes them, and given back one at a time: each is sent
// again through the X server to the window that should get it (the open
// box, else the window the box was shown over) once that window has the X
// focus, and the next only after Qt delivered the one before. Qt then
// handles each as any other key (shortcuts and mnemonics included). Keys
// that Qt had already read when the box opened and then dropped because the
// box blocked their window are given again to the box, first.
//
// The focus itself belongs to the user and the window manager: the window
// manager gives it to a box when the box appears and back to the window
// below when the box goes, and the keys wait for it. The program asks for it
// only where no window manager runs (nobody else would move it), only while
// no other program has it, and stamped with the time of the last event it
// read, so that the X server refuses the request when another program took
// the focus in the meantime. Once the
// focus is on a window of another program, the keys still held here are
// dropped: they were typed for a window that no longer has the keyboard, and
// what is typed next belongs to the other program.
class XcbKeys : public QAbstractNativeEventFilter {
public:
    // Where the keys taken from the X server stand after a flush.
    enum class State {
        Idle,    // none held
        Moving,  // one is on its way to its window
        Waiting, // held until their window has the focus
    };

    // `changed` is called (queued) whenever the keys may move on; `dropped`
    // when the keys held were dropped because another program has the focus.
    XcbKeys(std::function<void()> changed, std::function<void()> dropped)
        : m_changed(std::move(changed)), m_dropped(std::move(dropped))
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        if (QWindow *focus = QGuiApplication::focusWindow())
            m_xFocus = xcb_window_t(focus->winId());
        m_root = x11RootWindow();
        m_activeWindowAtom = atom("_NET_ACTIVE_WINDOW");
        m_windowManagerAtom = atom("WM_S0");
        // The root also reports the window manager's active window, which
        // changes when the user picks another program's window.
        listen(m_root, XCB_EVENT_MASK_PROPERTY_CHANGE);
        listen(windowManagerCheckWindow());
        m_stuck.setSingleShot(true);
        m_stuck.setInterval(200);
        // A key sent again that Qt never delivered (a shortcut took it, or
        // its window went away): the next one goes on.
        QObject::connect(&m_stuck, &QTimer::timeout, [this] {
            m_inFlight = false;
            m_changed();
        });
        qApp->installNativeEventFilter(this);
    }

    bool active() const { return m_connection != nullptr; }

    void boxOpening()
    {
        if (!m_connection)
            return;
        m_engaged = true;
        // Keys read before the box opened and not delivered yet: if the box
        // blocks their window, Qt drops them; they are typed into the box.
        m_lost = m_passed;
        m_passed.clear();
    }

    // Keys taken from the X server and not given back yet.
    int pending() const { return int(m_held.size() + m_lost.size()) + (m_inFlight ? 1 : 0); }

    // The X focus is on a window of another program (as last checked while
    // the keys were held).
    bool focusElsewhere() const { return m_elsewhere; }

    // Qt delivered a key event to its window.
    void seen(const QKeyEvent *key)
    {
        if (!m_connection)
            return;
        const uint8_t code = key->type() == QEvent::KeyRelease ? XCB_KEY_RELEASE : XCB_KEY_PRESS;
        auto matches = [&](const xcb_key_press_event_t &e) {
            return (e.response_type & 0x7f) == code && e.time == xcb_timestamp_t(key->timestamp())
                   && e.detail == key->nativeScanCode();
        };
        if (m_inFlight && matches(m_sent)) {
            m_inFlight = false;
            m_stuck.stop();
            m_changed();
            return;
        }
        // Keys are delivered in the order read: the ones read before this
        // one are delivered too, or were dropped.
        for (QList<xcb_key_press_event_t> *list : {&m_passed, &m_lost}) {
            for (qsizetype i = 0; i < list->size(); ++i) {
                if (matches(list->at(i))) {
                    list->remove(0, i + 1);
                    break;
                }
            }
        }
    }

    // Moves the keys on while `window` (the box, or the window below it)
    // has the X focus and Qt knows it is the focused window. `settled`: no
    // box is open any more, so the keys may go straight to Qt again once
    // none is held and the window below has the focus (or another program
    // took it).
    State flush(QWindow *window, bool settled)
    {
        if (!m_connection || !m_engaged)
            return State::Idle;
        if (m_inFlight)
            return State::Moving;
        if (m_elsewhere) {
            // What was held was dropped; nothing more comes here until the
            // user gives one of our windows the focus again.
            if (settled)
                disengage();
            return State::Idle;
        }
        const bool held = !m_held.isEmpty() || !m_lost.isEmpty();
        if (!window || !window->isVisible())
            return held ? State::Waiting : State::Idle;
        if (m_xFocus != xcb_window_t(window->winId()) || QGuiApplication::focusWindow() != window) {
            // Keys typed while the focus moves reach the window manager's
            // frame or the root: the hand-off stays engaged until it lands.
            if (held)
                askFocus(window);
            return held ? State::Waiting : State::Idle;
        }
        // Qt has delivered (or dropped) everything it read before the window
        // got the focus: what was not delivered was lost, and goes first.
        if (!m_lost.isEmpty()) {
            m_held = m_lost + m_held;
            m_lost.clear();
        }
        if (m_held.isEmpty()) {
            if (settled)
                disengage();
            return State::Idle;
        }
        m_sent = m_held.takeFirst();
        m_sent.event = xcb_window_t(window->winId());
        m_sent.child = XCB_NONE;
        m_sent.pad0 = kMark;
        // Sent events keep their 32 bytes; the server only flags them as sent.
        char bytes[32] = {};
        static_assert(sizeof(xcb_key_press_event_t) == 32);
        memcpy(bytes, &m_sent, sizeof m_sent);
        xcb_send_event(m_connection, false, m_sent.event, XCB_EVENT_MASK_NO_EVENT, bytes);
        xcb_flush(m_connection);
        m_inFlight = true;
        m_stuck.start();
        return State::Moving;
    }

    // Asks the X server to give `window` the focus, where no window manager
    // does it; never once another program has it.
    void askFocus(QWindow *window)
    {
        if (!m_connection || !window || m_elsewhere || m_lastTime == XCB_CURRENT_TIME)
            return;
        const xcb_window_t id = xcb_window_t(window->winId());
        if (m_asked == id || windowManagerWindow() != XCB_NONE)
            return;
        if (checkFocusElsewhere())
            return;
        m_asked = id;
        // The server ignores a request older than the last change of the
        // focus: one made by another program after the check above wins.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, id, m_lastTime);
        xcb_flush(m_connection);
    }

    // Drops every key held here (they waited too long for their window).
    void drop()
    {
        m_held.clear();
        m_lost.clear();
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        noteTime(event);
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_IN: {
            // As Qt follows the X focus: a key goes to the window named here.
            auto *focus = reinterpret_cast<xcb_focus_in_event_t *>(event);
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                m_xFocus = focus->event;
                m_elsewhere = false;
                listenAbove(focus->event);
                if (m_engaged)
                    m_changed();
            }
            return false;
        }
        case XCB_FOCUS_OUT: {
            auto *focus = reinterpret_cast<xcb_focus_out_event_t *>(event);
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                if (m_xFocus == focus->event)
                    m_xFocus = XCB_NONE;
                // Checked now, before Qt handles the events read after this
                // one (a key already sent again among them).
                if (m_engaged)
                    checkFocusElsewhere();
                noRelayToModal(focus);
            }
            return false;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            // The window manager activated another window while the focus
            // was on none of ours (moving from a box to the window below).
            if (property->window == m_root && property->atom == m_activeWindowAtom && m_engaged
                && m_xFocus == XCB_NONE)
                checkFocusElsewhere();
            return false;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            if ((event->response_type & 0x80) && key->pad0 == kMark) {
                // One of ours, given back: Qt routes it to the window it was
                // sent to, unless another program took the focus meanwhile.
                if (!m_elsewhere)
                    return false;
                m_inFlight = false;
                m_stuck.stop();
                m_changed();
                return true;
            }
            const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS;
            // A key released whose press never reached us: the press went
            // elsewhere while the window manager moved the focus between our
            // windows. The press is given back just before its release.
            const bool pressLost = !press && !m_down.contains(key->detail);
            if (press)
                m_down.insert(key->detail);
            else
                m_down.remove(key->detail);
            if (m_engaged && !m_elsewhere) {
                if (pressLost) {
                    xcb_key_press_event_t lost = *key;
                    lost.response_type = XCB_KEY_PRESS;
                    m_held.push_back(lost);
                }
                m_held.push_back(*key);
                m_changed();
                return true;
            }
            m_passed.push_back(*key);
            if (m_passed.size() > 4096)
                m_passed.removeFirst();
            return false;
        }
        default:
            return false;
        }
    }

private:
    // The X server's time as of the last event read that tells it.
    void noteTime(const xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            // These share the key event's layout up to its time.
            if (!(event->response_type & 0x80)) // one sent by a client tells nothing
                m_lastTime = reinterpret_cast<const xcb_key_press_event_t *>(event)->time;
            break;
        case XCB_PROPERTY_NOTIFY:
            m_lastTime = reinterpret_cast<const xcb_property_notify_event_t *>(event)->time;
            break;
        default:
            break;
        }
    }

    void disengage()
    {
        m_engaged = false;
        m_asked = XCB_NONE;
    }

    // Qt answers a window that loses the focus while a modal box blocks it
    // by asking the window manager to activate the box. That request is
    // never wanted: the focus went to the box already (the box appearing is
    // what took it from the window below), or it went to another program,
    // and a request read late, once the user had picked another program's
    // window, would take the focus back from it. The window losing the
    // focus is named as the box itself, which Qt then treats alike but
    // for that request.
    static void noRelayToModal(xcb_focus_out_event_t *focus)
    {
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || !modal->handle() || xcb_window_t(modal->winId()) == focus->event)
            return;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->handle() && xcb_window_t(window->winId()) == focus->event) {
                focus->event = xcb_window_t(modal->winId());
                return;
            }
        }
    }

    // When the X focus is on a window of another program, the keys held
    // are dropped. Returns whether it is.
    bool checkFocusElsewhere()
    {
        if (m_elsewhere)
            return true;
        if (!focusOnAnotherProgram())
            return false;
        m_elsewhere = true;
        m_asked = XCB_NONE;
        drop();
        m_dropped();
        m_changed();
        return true;
    }

    // The X focus is on a window that is neither ours nor the window
    // manager's (nor the root: nobody's).
    bool focusOnAnotherProgram() const
    {
        const XcbReply reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        if (!reply)
            return false;
        const xcb_window_t focus = reply->focus;
        if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == m_root)
            return false;
        // Every window's id carries the bits of the client that made it.
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const uint32_t clientBits = ~setup->resource_id_mask;
        const uint32_t client = focus & clientBits;
        if (client == (setup->resource_id_base & clientBits))
            return false;
        for (xcb_window_t wm : {windowManagerWindow(), windowManagerCheckWindow()}) {
            if (wm != XCB_NONE && client == (wm & clientBits))
                return false; // a frame, or the window manager's own window
        }
        return true;
    }

    xcb_atom_t atom(const QByteArray &name) const
    {
        const XcbReply reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, uint16_t(name.size()), name.constData()), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_window_t x11RootWindow() const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
        return screen.rem ? screen.data->root : XCB_NONE;
    }

    // The window that holds the window manager's selection (none: no window
    // manager runs).
    xcb_window_t windowManagerWindow() const
    {
        if (m_windowManagerAtom == XCB_NONE)
            return XCB_NONE;
        const XcbReply reply(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_windowManagerAtom), nullptr));
        return reply ? reply->owner : XCB_NONE;
    }

    // The window manager's check window, which some window managers, openbox
    // among them, give the focus to while no window has it.
    xcb_window_t windowManagerCheckWindow() const
    {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        if (check == XCB_NONE)
            return XCB_NONE;
        const XcbReply property(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, false, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != int(sizeof(xcb_window_t)))
            return XCB_NONE;
        return *static_cast<xcb_window_t *>(xcb_get_property_value(property.get()));
    }

    // While the focus moves from a box to the window below, the X server
    // sends the keys to whatever holds the focus for that moment: the
    // window manager's frame around the window, its own window, or the root. Those
    // windows report their keys to us too, so that none is lost (they
    // are only ever taken while the hand-off holds the keys). The events
    // asked for are added to those Qt asked for on the same window.
    void listen(xcb_window_t window, uint32_t more = 0)
    {
        if (window == XCB_NONE || m_listened.contains(window))
            return;
        m_listened.insert(window);
        const XcbReply attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        if (!attributes)
            return; // a frame already gone
        const uint32_t mask =
            attributes->your_event_mask | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | more;
        const xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_discard_reply(m_connection, cookie.sequence); // a frame gone meanwhile is no error of ours
    }

    // The windows above one of ours, up to the root (the window manager's
    // frames are not Qt's).
    void listenAbove(xcb_window_t window)
    {
        if (m_walked.contains(window))
            return;
        m_walked.insert(window);
        const XcbReply tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return;
        const xcb_window_t parent = tree->parent;
        if (parent != XCB_NONE && parent != tree->root) {
            listen(parent);
            listenAbove(parent);
        }
    }

    QSet<xcb_window_t> m_listened;
    QSet<xcb_window_t> m_walked;

    // Marks the events sent again (a padding byte the server passes on).
    static constexpr uint8_t kMark = 0x5a;

    std::function<void()> m_changed;
    std::function<void()> m_dropped;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_activeWindowAtom = XCB_NONE;
    xcb_atom_t m_windowManagerAtom = XCB_NONE;
    xcb_window_t m_xFocus = XCB_NONE;
    bool m_elsewhere = false;        // another program has the focus (checked while engaged)
    xcb_timestamp_t m_lastTime = XCB_CURRENT_TIME; // of the last event read that carries one
    QSet<uint8_t> m_down; // keys pressed (as read from the X server) and not released yet
    bool m_engaged = false;
    QList<xcb_key_press_event_t> m_held;   // taken from Qt, in order
    QList<xcb_key_press_event_t> m_passed; // read and left to Qt, not delivered yet
    QList<xcb_key_press_event_t> m_lost;   // read before a box opened, not delivered yet
    xcb_key_press_event_t m_sent{};
    bool m_inFlight = false;
    xcb_window_t m_asked = XCB_NONE; // the window the focus was asked for
    QTimer m_stuck;
};
#endif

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
        m_open.push_back(box);
#ifdef KEY_HANDOFF_XCB
        if (m_xcb)
            m_xcb->boxOpening();
#endif
    }

    void boxClosed(QWidget *box)
    {
        // Keys typed on before the windowing system moved the focus are
        // still addressed to the box closed last: it is kept until the next
        // one closes.
        if (m_box && m_box != box)
            m_box->deleteLater();
        m_box = box;
        m_open.removeAll(box);
        m_open.removeAll(nullptr);
        if (QWidget *owner = boxOwner(box))
            m_owner = owner;
        scheduleFlush();
    }

    int pending() const
    {
#ifdef KEY_HANDOFF_XCB
        if (m_xcb)
            return int(m_held.size()) + m_xcb->pending();
#endif
        return int(m_held.size());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
            if (type == QEvent::WindowActivate && !m_held.isEmpty())
                scheduleFlush();
            return false;
        }
#ifdef KEY_HANDOFF_XCB
        // A key from the windowing system reaches its window once, before
        // the window hands it to a control (a shortcut check comes before).
        if (m_xcb && watched->isWindowType() && type != QEvent::ShortcutOverride && event->spontaneous())
            m_xcb->seen(static_cast<QKeyEvent *>(event));
#endif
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
#ifdef KEY_HANDOFF_XCB
        // Typed before another program took the focus: dropped with the
        // keys held.
        if (m_xcb && m_xcb->focusElsewhere()) {
            key->accept();
            return true;
        }
#endif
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
#ifdef KEY_HANDOFF_XCB
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            m_xcb = std::make_unique<XcbKeys>([this] { scheduleFlush(); }, [this] { m_held.clear(); });
            if (!m_xcb->active())
                m_xcb.reset();
        }
#endif
        // Keys that wait for their window are not kept for ever: when the
        // window does not get the focus (the window manager gave it to
        // none of ours, or to the desktop), they are dropped after a while.
        // Counted in rounds of the event loop's timer, so that a handler
        // that kept the program busy does not count as the window's wait.
        m_patience.setInterval(kPatienceStep);
        connect(&m_patience, &QTimer::timeout, this, [this] {
            if (++m_patienceRounds < kPatienceRounds)
                return;
            m_patience.stop();
            m_held.clear();
#ifdef KEY_HANDOFF_XCB
            if (m_xcb)
                m_xcb->drop();
#endif
            flush();
        });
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
        const bool waiting = !flushKeys();
        if (!waiting) {
            m_patience.stop();
        } else if (!m_patience.isActive()) {
            m_patienceRounds = 0;
            m_patience.start();
        }
    }

    // Returns false while keys wait for their window.
    bool flushKeys()
    {
        while (!m_held.isEmpty()) {
            QWidget *window = target();
            // The keys wait until their window is active and has a control
            // with the focus.
            if (!window || !window->isVisible())
                return false;
            if (QApplication::activeWindow() != window) {
                askFocus(window);
                return false;
            }
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != window)
                return false;
            const HeldKey held = m_held.takeFirst();
            deliver(held, focus);
        }
#ifdef KEY_HANDOFF_XCB
        if (m_xcb) {
            // The keys taken from the X server go on once Qt's own are out:
            // to the box (once it is shown), else to a modal window one of
            // them opened, else to the window the box was shown over.
            m_open.removeAll(nullptr);
            QWindow *window = nullptr;
            if (!m_open.isEmpty())
                window = m_open.last()->window()->windowHandle();
            else if (QWindow *modal = QGuiApplication::modalWindow())
                window = modal;
            else if (m_owner && m_owner->isVisible())
                window = m_owner->windowHandle();
            else
                window = QGuiApplication::focusWindow();
            return m_xcb->flush(window, m_open.isEmpty()) != XcbKeys::State::Waiting;
        }
#endif
        return true;
    }

    // The keys' window is not the active one. Under X the focus is left to
    // the window manager and the user (see XcbKeys); elsewhere the window
    // is activated.
    void askFocus(QWidget *window)
    {
#ifdef KEY_HANDOFF_XCB
        if (m_xcb) {
            m_xcb->askFocus(window->windowHandle());
            return;
        }
#endif
        window->activateWindow();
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
    QList<QPointer<QWidget>> m_open; // boxes opening or open, the front one last
#ifdef KEY_HANDOFF_XCB
    std::unique_ptr<XcbKeys> m_xcb;
#endif
    QList<HeldKey> m_held;
    static constexpr int kPatienceStep = 250; // ms
    static constexpr int kPatienceRounds = 12;
    QTimer m_patience;
    int m_patienceRounds = 0;
    const HeldKey *m_delivering = nullptr;
    ulong m_stamp = 0;
    ulong m_nextStamp = std::numeric_limits<ulong>::max();
};

} // namespace

void InstallKeyHandOff()
{
    KeyHandOff::instance();
}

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
