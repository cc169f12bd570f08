#include "platform/ui/key_handoff.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>

#if defined(FACTORING_HAVE_XCB) && QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSet>
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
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

// What the user did, as read from the X server: a key pressed or released
// (the event as read), or a mouse button pressed or released on one of our
// windows (read as an XInput 2 event, which is how Qt asks for them).
struct XInput {
    bool click = false;
    xcb_key_press_event_t key{}; // a key
    // a click
    QEvent::Type type = QEvent::None; // MouseButtonPress or MouseButtonRelease
    xcb_timestamp_t time = 0;
    xcb_window_t window = XCB_NONE;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons; // held once this one is pressed or released
    Qt::KeyboardModifiers modifiers;
    QPointF local;
    QPointF global;
    bool seenByQt = false; // read before a box opened: Qt took it for a click, and dropped it

    bool isPress() const
    {
        return click ? type == QEvent::MouseButtonPress : (key.response_type & 0x7f) == XCB_KEY_PRESS;
    }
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
// or closes a box are delivered after it, to the wrong window. Clicks fare
// alike: a click read with the keys is delivered before the keys that wait
// for a box, or dropped while the box blocks its window.
//
// So from the moment a box is about to open until the keys have settled in
// the window below it, the keyboard's events are taken here as they are
// read, before Qt routes them, and given back one at a time: each is sent
// again through the X server to the window that should get it (the open
// box, else the window the box was shown over) once that window has the X
// focus, and the next only after Qt delivered the one before. Qt then
// handles each as any other key (shortcuts and mnemonics included). Keys
// that Qt had already read when the box opened and then dropped because the
// box blocked their window are given again to the box, first. A click read
// while keys are held (or read before the box opened and dropped) waits in
// the same queue and is given to its window, at the place it was clicked,
// once the keys before it are delivered and the window has the focus (a
// click on a window a box blocks is dropped then, as Qt drops it). The keys
// have settled once none is held and the X focus, as read, is on the window
// Qt has as focused: the X server sends the keys typed for a box to the box
// until the focus leaves it, and tells of that only after them, so a key
// read after the box closed may still be the box's, and Qt would drop it.
//
// The focus itself belongs to the user and the window manager: the window
// manager gives it to a box when the box appears and back to the window
// below when the box goes, and the keys wait for it. The program asks for it
// only where no window manager runs (nobody else would move it), only while
// no other program has it, and stamped with the time of the last event it
// read, so that the X server refuses the request when another program took
// the focus in the meantime. While another program has the focus the keys
// held wait, however long: they were typed for this program before the
// switch, and go on, in order, when the user comes back to it, before what
// is typed then. A window the program shows while another program has the
// focus is shown without taking it (see showing()).
class XcbKeys : public QAbstractNativeEventFilter {
public:
    // Where the keys taken from the X server stand after a flush.
    enum class State {
        Idle,    // none held
        Moving,  // one is on its way to its window
        Waiting, // held until their window has the focus
    };

    // `changed` is called (queued) whenever the keys may move on.
    explicit XcbKeys(std::function<void()> changed) : m_changed(std::move(changed))
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        if (QWindow *focus = QGuiApplication::focusWindow())
            m_xFocus = xcb_window_t(focus->winId());
        m_root = x11RootWindow();
        m_windowManagerAtom = atom("WM_S0");
        m_frameExtentsAtom = atom("_NET_FRAME_EXTENTS");
        m_requestFrameExtentsAtom = atom("_NET_REQUEST_FRAME_EXTENTS");
        const XcbReply xinput(xcb_query_extension_reply(
            m_connection, xcb_query_extension(m_connection, 15, "XInputExtension"), nullptr));
        if (xinput && xinput->present)
            m_xinput = xinput->major_opcode;
        // The root tells the time of the window manager's changes (the
        // active window), which stamps a request for the focus.
        listen(m_root, XCB_EVENT_MASK_PROPERTY_CHANGE);
        listen(windowManagerCheckWindow());
        m_stuck.setSingleShot(true);
        m_stuck.setInterval(200);
        // A key sent again that Qt read and never delivered to a window (an
        // input method named in QT_IM_MODULE took it) lets the next one go
        // on. One the X server has not given back yet is waited for while
        // its window is there; once the window is destroyed (the server
        // drops an event sent to it) it waits again, first, for the next.
        QObject::connect(&m_stuck, &QTimer::timeout, [this] {
            if (!m_inFlight)
                return;
            if (!m_readBack) {
                if (ourWindow(m_sentTo)) {
                    m_stuck.start();
                    return;
                }
                m_held.prepend(m_sent);
            }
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
        // Keys and clicks read before the box opened and not delivered yet:
        // if the box blocks their window, Qt drops them; the keys are typed
        // into the box, the clicks given to their window in their turn.
        m_lost = m_passed;
        m_passed.clear();
        for (XInput &input : m_lost)
            input.seenByQt = input.click;
    }

    // Keys and clicks taken from the X server and not given back yet.
    int pending() const { return int(m_held.size() + m_lost.size()) + (m_inFlight ? 1 : 0); }

    // Qt delivered a key (or offered it to the shortcuts, which deliver it
    // as a shortcut or a key press) to its window.
    void seen(const QKeyEvent *key)
    {
        if (!m_connection)
            return;
        // A key press offered to the shortcuts comes again as the key press
        // itself: one event (keys typed at full speed share their time, so
        // the second would be taken for the next one of the same key).
        const std::tuple<int, ulong, quint32> event{key->type(), key->timestamp(), key->nativeScanCode()};
        const std::tuple<int, ulong, quint32> offered = std::exchange(m_offered, {});
        if (key->type() == QEvent::ShortcutOverride)
            m_offered = {QEvent::KeyPress, key->timestamp(), key->nativeScanCode()};
        else if (event == offered)
            return;
        const uint8_t code = key->type() == QEvent::KeyRelease ? XCB_KEY_RELEASE : XCB_KEY_PRESS;
        auto matches = [&](const XInput &e) {
            return !e.click && (e.key.response_type & 0x7f) == code && e.key.time == xcb_timestamp_t(key->timestamp())
                   && e.key.detail == key->nativeScanCode();
        };
        if (m_inFlight && matches(m_sent)) {
            m_inFlight = false;
            m_stuck.stop();
            m_changed();
            return;
        }
        delivered(matches);
    }

    // Qt delivered a click to its window.
    void seen(const QMouseEvent *mouse)
    {
        if (!m_connection)
            return;
        const QEvent::Type type =
            mouse->type() == QEvent::MouseButtonRelease ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress;
        delivered([&](const XInput &e) {
            return e.click && e.type == type && e.time == xcb_timestamp_t(mouse->timestamp())
                   && e.button == mouse->button();
        });
    }

    // Moves the keys on while `window` (the box, or the window below it)
    // has the X focus and Qt knows it is the focused window. `settled`: no
    // box is open any more, so the keys may go straight to Qt again once
    // none is held.
    State flush(QWindow *window, bool settled)
    {
        if (!m_connection || !m_engaged)
            return State::Idle;
        if (m_inFlight)
            return State::Moving;
        const bool held = !m_held.isEmpty() || !m_lost.isEmpty();
        if (held && (!window || !window->isVisible()))
            return State::Waiting;
        if (!m_lost.isEmpty()) {
            if (!hasFocus(window)) {
                // Keys typed while the focus moves reach the window manager's
                // frame or the root: the hand-off stays engaged until it lands.
                askFocus(window);
                return State::Waiting;
            }
            // Qt has delivered (or dropped) everything it read before the
            // window got the focus: what was not delivered was lost, and goes
            // first.
            m_held = m_lost + m_held;
            m_lost.clear();
        }
        if (m_held.isEmpty()) {
            if (!settled)
                return State::Idle;
            // Keys typed for a box that has closed may still be on their way:
            // the X server sent them to the box while it had the focus, and
            // tells that the focus left it only after them. Until the focus
            // is read to be on a window Qt has as focused, the keys are taken.
            if (!focusSettled(window)) {
                askFocus(window);
                return State::Waiting;
            }
            disengage();
            return State::Idle;
        }
        if (m_held.first().click)
            return giveClick();
        if (!hasFocus(window)) {
            askFocus(window);
            return State::Waiting;
        }
        m_sent = m_held.takeFirst();
        m_sentTo = xcb_window_t(window->winId());
        xcb_key_press_event_t sent = m_sent.key;
        sent.event = m_sentTo;
        sent.child = XCB_NONE;
        sent.pad0 = kMark;
        // Sent events keep their 32 bytes; the server only flags them as sent.
        char bytes[32] = {};
        static_assert(sizeof(xcb_key_press_event_t) == 32);
        memcpy(bytes, &sent, sizeof sent);
        xcb_send_event(m_connection, false, m_sentTo, XCB_EVENT_MASK_NO_EVENT, bytes);
        xcb_flush(m_connection);
        m_inFlight = true;
        m_readBack = false;
        m_stuck.start();
        return State::Moving;
    }

    // Asks the X server to give `window` the focus, where no window manager
    // does it; never while another program has it.
    void askFocus(QWindow *window)
    {
        if (!m_connection || !window || m_lastTime == XCB_CURRENT_TIME)
            return;
        const xcb_window_t id = xcb_window_t(window->winId());
        if (m_asked == id || windowManagerWindow() != XCB_NONE || focusOnAnotherProgram())
            return;
        m_asked = id;
        // The server ignores a request older than the last change of the
        // focus: one made by another program after the check above wins.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, id, m_lastTime);
        xcb_flush(m_connection);
    }

    // A window of ours is about to be shown. While another program has the
    // focus it is shown without taking it: Qt asks the window manager to
    // activate every modal window it shows, and the window manager may grant
    // that (its prevention of focus stealing goes by the time of the last
    // event Qt read, which may be later than the user's switch). So the
    // window is mapped as one that takes no focus, and asks for attention;
    // once the window manager has handled everything asked of it with the
    // mapping, the window takes the focus again as any other, and gets it
    // when the user comes back to the program (the window manager gives a
    // box the focus in place of the window it blocks).
    void showing(QWindow *window)
    {
        if (!m_connection || !window || (window->flags() & Qt::WindowDoesNotAcceptFocus))
            return;
        // The first window of a program just started is the one the user
        // started it for.
        const QWindowList windows = QGuiApplication::topLevelWindows();
        if (std::none_of(windows.begin(), windows.end(), [window](QWindow *w) { return w != window && w->isVisible(); }))
            return;
        if (!focusOnAnotherProgram() || windowManagerWindow() == XCB_NONE || !windowManagerAnswersProbe())
            return;
        window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        m_unfocused.push_back(window);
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
                noRelayToModal(focus);
            }
            return false;
        }
        case XCB_MAP_NOTIFY: {
            // Qt asks for a modal window's activation once it sees it mapped:
            // the window manager is asked after that.
            auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            for (qsizetype i = 0; i < m_unfocused.size(); ++i) {
                if (m_unfocused[i] && xcb_window_t(m_unfocused[i]->winId()) == map->window) {
                    m_mapped.push_back(m_unfocused.takeAt(i));
                    QMetaObject::invokeMethod(qApp, [this] { probeWindowManager(); }, Qt::QueuedConnection);
                    break;
                }
            }
            return false;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (property->window == m_probe && property->atom == m_frameExtentsAtom) {
                windowManagerAnswered();
                return true;
            }
            return false;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return key(reinterpret_cast<xcb_key_press_event_t *>(event));
        case XCB_GE_GENERIC:
            return click(event);
        default:
            return false;
        }
    }

private:
    bool key(xcb_key_press_event_t *key)
    {
        if ((key->response_type & 0x80) && key->pad0 == kMark) {
            // One of ours, given back: Qt routes it to the window it was sent
            // to. Unless the focus left that window meanwhile (the user
            // picked another program's window): then Qt would type it into
            // a window that has no focus, and it waits again, first.
            if (!m_inFlight || key->event != m_sentTo || m_xFocus == m_sentTo) {
                m_readBack = true; // Qt delivers it now
                return false;
            }
            m_held.prepend(m_sent);
            m_inFlight = false;
            m_stuck.stop();
            m_changed();
            return true;
        }
        const bool press = (key->response_type & 0x7f) == XCB_KEY_PRESS;
        // A key released whose press never reached us: the press went
        // elsewhere while the window manager moved the focus between our
        // windows. The press is given back just before its release.
        const bool pressLost = !press && !m_down.contains(key->detail);
        if (press)
            m_down.insert(key->detail);
        else
            m_down.remove(key->detail);
        XInput input;
        input.key = *key;
        if (m_engaged) {
            if (pressLost) {
                XInput lost = input;
                lost.key.response_type = XCB_KEY_PRESS;
                m_held.push_back(lost);
            }
            m_held.push_back(input);
            m_changed();
            return true;
        }
        passed(input);
        return false;
    }

    // A mouse button pressed or released on one of our windows: waits its
    // turn while keys read before it are held.
    bool click(xcb_generic_event_t *event)
    {
        auto *ge = reinterpret_cast<xcb_ge_generic_event_t *>(event);
        if (m_xinput == 0 || ge->extension != m_xinput
            || (ge->event_type != XCB_INPUT_BUTTON_PRESS && ge->event_type != XCB_INPUT_BUTTON_RELEASE))
            return false;
        auto *xi = reinterpret_cast<xcb_input_button_press_event_t *>(event);
        const Qt::MouseButton button = xi->detail == 1   ? Qt::LeftButton
                                       : xi->detail == 2 ? Qt::MiddleButton
                                       : xi->detail == 3 ? Qt::RightButton
                                                         : Qt::NoButton;
        // The event comes once for the pointer Qt follows (the master
        // device, which names the physical one as its source) and once more
        // for the physical device itself, which Qt reads for other ends.
        if (button == Qt::NoButton || xi->deviceid == xi->sourceid
            || (xi->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED))
            return false; // a wheel, a touch, or the physical device's copy
        QWindow *window = ourWindow(xi->event);
        if (!window)
            return false;
        XInput input;
        input.click = true;
        input.type = ge->event_type == XCB_INPUT_BUTTON_PRESS ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
        input.time = xi->time;
        input.window = xi->event;
        input.button = button;
        // The buttons held before the event, then this one pressed or released.
        const auto *mask = reinterpret_cast<const uint32_t *>(xi + 1);
        Qt::MouseButtons buttons;
        if (xi->buttons_len > 0) {
            for (auto [bit, b] : {std::pair{1, Qt::LeftButton}, {2, Qt::MiddleButton}, {3, Qt::RightButton}})
                if (mask[0] & (1u << bit))
                    buttons |= b;
        }
        input.buttons = input.type == QEvent::MouseButtonPress ? buttons | button : buttons & ~button;
        const uint32_t mods = xi->mods.effective;
        input.modifiers.setFlag(Qt::ShiftModifier, mods & XCB_MOD_MASK_SHIFT);
        input.modifiers.setFlag(Qt::ControlModifier, mods & XCB_MOD_MASK_CONTROL);
        input.modifiers.setFlag(Qt::AltModifier, mods & XCB_MOD_MASK_1);
        input.modifiers.setFlag(Qt::MetaModifier, mods & XCB_MOD_MASK_4);
        const qreal ratio = window->devicePixelRatio();
        input.local = QPointF(xi->event_x / 65536.0, xi->event_y / 65536.0) / ratio;
        input.global = QPointF(xi->root_x / 65536.0, xi->root_y / 65536.0) / ratio;
        if (m_engaged && (m_inFlight || !m_held.isEmpty() || !m_lost.isEmpty())) {
            m_held.push_back(input);
            m_changed();
            return true;
        }
        passed(input);
        return false;
    }

    // A click at the head of the keys held goes to its window once the
    // keys before it are delivered and the window has the focus, as it had
    // when the user clicked (a click given while a box blocks its window
    // is dropped, as Qt drops it).
    State giveClick()
    {
        const XInput input = m_held.first();
        QWindow *window = ourWindow(input.window);
        if (!window) {
            m_held.removeFirst(); // its window is gone
            m_changed();
            return State::Moving;
        }
        const bool blocked = QGuiApplicationPrivate::instance()->isWindowBlocked(window);
        const bool popup = window->type() == Qt::Popup || QGuiApplicationPrivate::instance()->popupActive();
        if (!blocked && !popup && !hasFocus(window))
            return State::Waiting;
        m_held.removeFirst();
        // A press Qt already saw (and dropped) counts for its next one, as
        // the first click of a double click: this one is a click of its own.
        if (input.seenByQt && input.type == QEvent::MouseButtonPress)
            QGuiApplicationPrivate::mousePressButton = Qt::NoButton;
        // Delivered here and now, as Qt delivers a click it reads (a window
        // the click opens runs its own event loop before this returns).
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, input.time, input.local, input.global, input.buttons, input.button, input.type,
            input.modifiers);
        m_changed();
        return State::Moving;
    }

    // Qt delivered an event read from the X server: the ones read before it
    // are delivered too, or were dropped.
    template <class Matches>
    void delivered(const Matches &matches)
    {
        for (QList<XInput> *list : {&m_passed, &m_lost}) {
            for (qsizetype i = 0; i < list->size(); ++i) {
                if (matches(list->at(i))) {
                    list->remove(0, i + 1);
                    break;
                }
            }
        }
    }

    // Read and left to Qt, until it delivers it.
    void passed(const XInput &input)
    {
        m_passed.push_back(input);
        if (m_passed.size() > 4096)
            m_passed.removeFirst();
    }

    // The X focus, as last read, is on the window Qt has as focused: not on
    // a box that has closed, nor on a frame or the root while the focus
    // moves to `window`, nor on another program's window (the user comes
    // back to this one). With no window to wait for, it has left the boxes.
    bool focusSettled(QWindow *window) const
    {
        QWindow *focus = QGuiApplication::focusWindow();
        if (focus && focus->isVisible() && m_xFocus == xcb_window_t(focus->winId()))
            return true;
        if (window)
            return false;
        QWindow *xFocus = ourWindow(m_xFocus);
        return !xFocus || xFocus->isVisible();
    }

    bool hasFocus(QWindow *window) const
    {
        return window && m_xFocus == xcb_window_t(window->winId()) && QGuiApplication::focusWindow() == window;
    }

    static QWindow *ourWindow(xcb_window_t id)
    {
        for (QWindow *window : QGuiApplication::allWindows())
            if (window->handle() && xcb_window_t(window->winId()) == id)
                return window;
        return nullptr;
    }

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

    // Asks the window manager for something it answers, in the order it
    // handles what it is asked: the frame sizes of a window of our own,
    // never shown (a new one each time, so that no earlier answer counts).
    void probeWindowManager()
    {
        m_probed += std::exchange(m_mapped, {});
        if (m_probe != XCB_NONE)
            xcb_destroy_window(m_connection, m_probe);
        m_probe = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = m_probe;
        request.type = m_requestFrameExtentsAtom;
        xcb_send_event(m_connection, false, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(m_connection);
    }

    // Whether the window manager says it answers the probe.
    bool windowManagerAnswersProbe() const
    {
        const xcb_atom_t supported = atom("_NET_SUPPORTED");
        const XcbReply property(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, false, m_root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (!property)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
        const int count = xcb_get_property_value_length(property.get()) / int(sizeof(xcb_atom_t));
        return std::find(atoms, atoms + count, m_requestFrameExtentsAtom) != atoms + count;
    }

    // The window manager has handled the mapping of the windows shown while
    // another program had the focus: they may take the focus again.
    void windowManagerAnswered()
    {
        xcb_destroy_window(m_connection, m_probe);
        m_probe = XCB_NONE;
        const QList<QPointer<QWindow>> windows = std::exchange(m_probed, {});
        const bool back = !focusOnAnotherProgram();
        for (const QPointer<QWindow> &window : windows) {
            if (!window)
                continue;
            window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
            if (!window->isVisible())
                continue;
            if (back && window == QGuiApplication::modalWindow())
                window->requestActivate(); // the user came back meanwhile
            else
                window->alert(0);
        }
        xcb_flush(m_connection);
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
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_windowManagerAtom = XCB_NONE;
    xcb_atom_t m_frameExtentsAtom = XCB_NONE;
    xcb_atom_t m_requestFrameExtentsAtom = XCB_NONE;
    uint8_t m_xinput = 0; // the XInput extension's opcode (0: none)
    xcb_window_t m_xFocus = XCB_NONE;
    xcb_timestamp_t m_lastTime = XCB_CURRENT_TIME; // of the last event read that carries one
    QSet<uint8_t> m_down; // keys pressed (as read from the X server) and not released yet
    bool m_engaged = false;
    QList<XInput> m_held;   // taken from Qt, in order
    QList<XInput> m_passed; // read and left to Qt, not delivered yet
    QList<XInput> m_lost;   // read before a box opened, not delivered yet
    XInput m_sent;
    xcb_window_t m_sentTo = XCB_NONE;
    std::tuple<int, ulong, quint32> m_offered; // the key press seen as offered to the shortcuts
    bool m_inFlight = false;
    bool m_readBack = false; // the key in flight was read back from the X server
    xcb_window_t m_asked = XCB_NONE; // the window the focus was asked for
    QTimer m_stuck;
    // Shown while another program had the focus: being mapped, mapped, and
    // mapped before the window manager was asked for the answer awaited.
    QList<QPointer<QWindow>> m_unfocused;
    QList<QPointer<QWindow>> m_mapped;
    QList<QPointer<QWindow>> m_probed;
    xcb_window_t m_probe = XCB_NONE;      // asks the window manager for an answer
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
#ifdef KEY_HANDOFF_XCB
        if (m_xcb && watched->isWindowType() && event->spontaneous()) {
            // An event from the windowing system reaches its window once,
            // before the window hands it to a control. A key is offered to
            // the shortcuts first: unless a box blocks the window, Qt then
            // delivers it, as a shortcut or as a key press (a button pressed
            // by its accelerator may open a box before the key press would
            // have come).
            auto *window = static_cast<QWindow *>(watched);
            if (type == QEvent::KeyPress || type == QEvent::KeyRelease
                || (type == QEvent::ShortcutOverride && !QGuiApplicationPrivate::instance()->isWindowBlocked(window)))
                m_xcb->seen(static_cast<QKeyEvent *>(event));
            else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
                m_xcb->seen(static_cast<QMouseEvent *>(event));
        }
        if (m_xcb && type == QEvent::Show && watched->isWidgetType()) {
            // Shown while another program has the focus: without taking it.
            auto *widget = static_cast<QWidget *>(watched);
            const Qt::WindowType kind = widget->windowType();
            if (widget->isWindow() && widget->windowHandle() && kind != Qt::Popup && kind != Qt::ToolTip
                && kind != Qt::SplashScreen)
                m_xcb->showing(widget->windowHandle());
        }
#endif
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
#ifdef KEY_HANDOFF_XCB
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            m_xcb = std::make_unique<XcbKeys>([this] { scheduleFlush(); });
            if (!m_xcb->active())
                m_xcb.reset();
        }
#endif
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

    // Keys wait for their window as long as it takes: the window manager
    // gives it the focus, or the user comes back to the program.
    void flush()
    {
        while (!m_held.isEmpty()) {
            QWidget *window = target();
            // The keys wait until their window is active and has a control
            // with the focus.
            if (!window || !window->isVisible())
                return;
            if (QApplication::activeWindow() != window) {
                askFocus(window);
                return;
            }
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != window)
                return;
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
            m_xcb->flush(window, m_open.isEmpty());
        }
#endif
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
