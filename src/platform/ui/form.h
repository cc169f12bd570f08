#pragma once

// The base of every window's content: an MDI child window, a dialog shown
// modally or a plain top-level window holds one Form.
//
// What a Form gives its window:
// - key preview: key handlers (F-keys and others) registered on the form run
//   before the focused control sees the key, whichever control has the focus,
//   and only for the window that has the focus;
// - Enter as Tab, window by window (EnterKey), after the focused control has
//   had its chance (a control whose popup is open keeps the key); Enter on a
//   focused push button presses it; default and cancel buttons for Enter/Esc;
// - "leaving" a control: exit handlers run when the focus moves to another
//   control of the same window (Tab, Backtab, mouse or programmatic focus),
//   never for a popup, a message box, a menu or another window taking it;
// - the close question (FormCloseQuery) and windows without system buttons;
// - the wait for a child window that answers this one (WaitForChild), and
//   modal display (ShowModal).

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QDialog;
class QMdiSubWindow;

namespace platform {

// A control that checks its own content when the focus leaves it for
// another control of its window (the masked edit). The check runs before the
// control's exit handlers; when it raises, the message is shown, the focus
// stays on the control and the exit handlers do not run.
class ExitValidator {
public:
    virtual ~ExitValidator() = default;
    // Raises platform::Error when the content may not be left as it is.
    virtual void ValidateEdit() = 0;
    // Whether the control's own check, made as the focus went, has already
    // refused the exit and reports it itself: the exit handlers do not run
    // and the focus goes back to the control, with no further message.
    virtual bool ExitRefused() const { return false; }
};

// What Enter does when the focused control leaves it unused.
enum class EnterKey {
    Normal,              // nothing beyond default and focused buttons
    NextControl,         // the focus moves on as with Tab; the key is swallowed
    NextControlPassedOn, // the focus moves on before the control sees the key,
                         // and the key still goes to the control
};

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // ---- the answer-to-caller protocol --------------------------------
    // The caller's tag, set by the caller right after it creates this window.
    QString Chamador;
    // 0 while this window waits for a child window, 1 otherwise.
    unsigned char Concluido = 1;

    // Hands this window its caller and the caller's tag. The child answers
    // through CallerAs<Interface>(), so the answer reaches the very window
    // that waits, whatever other windows of its class are open.
    void SetCaller(Form *caller, const QString &tag);
    Form *Caller() const { return m_caller; }
    template <class I>
    I *CallerAs() const { return dynamic_cast<I *>(m_caller.data()); }

    // Waits for `child` to close: shows it if needed, disables this window,
    // runs a local event loop until the child closes (the modal hook is told
    // once the child is shown), then enables this window, brings it to the
    // front and gives the focus back to the control that had it. Waits nest:
    // a wait started meanwhile by another window ends first. While it waits
    // this window refuses to close.
    void WaitForChild(Form *child);
    bool IsWaiting() const { return m_waitDepth > 0; }

    // ---- keys ----------------------------------------------------------
    void setEnterKey(EnterKey mode) { m_enterKey = mode; }
    EnterKey enterKey() const { return m_enterKey; }
    // Runs `handler` for the key (and modifiers) before the focused control
    // sees it; the key is consumed. With `control`, only while the focus is
    // in that control; such handlers come before the window-wide ones.
    void onKey(QKeyCombination key, std::function<void()> handler, QWidget *control = nullptr);
    // Enter (when the focused control does not use it) presses the default
    // button; Esc presses the cancel button. Only enabled, visible buttons.
    void setDefaultButton(QAbstractButton *button) { m_defaultButton = button; }
    void setCancelButton(QAbstractButton *button) { m_cancelButton = button; }
    QAbstractButton *defaultButton() const { return m_defaultButton; }
    QAbstractButton *cancelButton() const { return m_cancelButton; }
    // Offers Enter or Esc to the window as a dialog key: presses the default
    // or cancel button. True when a button was pressed. For controls that
    // handle those keys themselves.
    bool DialogKey(int key);

    // ---- focus ---------------------------------------------------------
    // Runs when the focus leaves `control` (or a widget inside it) for
    // another control of this window. Handlers are not re-entered: focus
    // moves they make (a message box, setFocus back on the control) fire no
    // further exits. A handler that raises has its message shown and the
    // focus goes back to the control.
    void onExit(QWidget *control, std::function<void()> handler);
    // Whether the focus moving to `control` (or a widget inside it) is
    // leaving the control that had it (default true). Set false for the
    // window's own close and cancel buttons and for choices that must stay
    // reachable: the control left for them runs no exit check, so a check
    // that fails never stops them. Moving on from them is leaving them.
    void setCausesExit(QWidget *control, bool on);
    // Runs when the focus arrives in `control` from another control of this
    // window, or as the first control focused in it.
    void onEnter(QWidget *control, std::function<void()> handler);
    // The control that has, or last had, the focus in this window.
    QWidget *ActiveControl() const { return m_active; }
    // While enter handlers run: how the focus came (Qt::TabFocusReason for
    // Tab and for Enter moving on, Qt::MouseFocusReason for a click, ...).
    Qt::FocusReason EnterReason() const { return m_enterReason; }

    // ---- the window ----------------------------------------------------
    // Without system buttons the window has no close box or system menu and
    // closes only through its own buttons (Close()).
    void setSystemButtons(bool on);
    bool systemButtons() const { return m_systemButtons; }
    // The window that holds this form: its MDI child window, its modal
    // dialog, or the form itself.
    QWidget *frame() const;
    QMdiSubWindow *subWindow() const;
    // Closes the window (asking FormCloseQuery first).
    void Close();
    // Raises and activates the window.
    void BringToFront();

    // Shows the form in a modal dialog (through the modal hook, which is
    // given this form) and returns its ModalResult; mrCancel when the
    // window was closed otherwise. The caller keeps owning the form.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    // On a modal form, a result other than mrNone closes it.
    void SetModalResult(int result);
    bool IsModal() const { return m_dialog != nullptr; }

    // ---- handlers the windows override -------------------------------
    // Asked before the window closes; set canClose to false to keep it.
    virtual void FormCloseQuery(bool &canClose);
    // The window is closing for good.
    virtual void FormClose();
    // The window is being shown.
    virtual void FormShow();
    // Key preview: every key pressed in the window, before the focused
    // control; return true to consume it. Runs after the onKey handlers.
    virtual bool FormKeyDown(QKeyEvent *event);

signals:
    // The window closed (after FormCloseQuery allowed it).
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class FormDialog;
    struct KeyHandler {
        QKeyCombination key;
        QPointer<QWidget> control;
        bool anyControl = true;
        std::function<void()> handler;
    };
    struct FocusHandler {
        QPointer<QWidget> control;
        std::function<void()> handler;
    };

    bool owns(QObject *object) const;
    QWidget *controlOf(QWidget *widget) const;
    bool isTracked(QWidget *widget) const;
    bool causesExit(QWidget *widget) const;
    const KeyHandler *keyHandlerFor(QKeyEvent *event, QWidget *receiver) const;
    bool previewKey(QKeyEvent *event, QWidget *receiver);
    void focusChanged(QWidget *old, QWidget *now);
    bool runExit(QWidget *control);
    void runEnter(QWidget *control);
    // After a handler ran: the control it gave the focus to, when it did so
    // while the window was not active (a box of its own was open), is
    // where the focus stands, although no focus change was signalled.
    void followFocusMovedByHandler();
    void swallowNextPress();
    bool acceptClose();
    void applyWindowFlags();

    QPointer<Form> m_caller;
    int m_waitDepth = 0;
    EnterKey m_enterKey = EnterKey::Normal;
    std::vector<KeyHandler> m_keys;
    std::vector<FocusHandler> m_exits;
    std::vector<FocusHandler> m_enters;
    std::vector<QPointer<QWidget>> m_exitFree;
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
    QPointer<QWidget> m_active;
    bool m_inFocusHandler = false;
    bool m_swallowPress = false;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
    Qt::FocusReason m_enterReason = Qt::OtherFocusReason;
    const QEvent *m_keyEvent = nullptr;      // the key press being delivered
    QPointer<QObject> m_keyReceiver;         // and its first receiver
    const QEvent *m_enterMovedEvent = nullptr;
    bool m_systemButtons = true;
    QDialog *m_dialog = nullptr;
    int m_modalResult = 0;
};

// The form a widget belongs to (the nearest one above it), or nullptr.
Form *FormOf(QWidget *widget);

// Whether a control (or a control it is part of) has a popup open: a combo
// box's list, a completer, or any shown window whose parent is the control.
// Controls whose popup is not such a window tell it with SetPopupVisible.
void SetPopupVisible(QWidget *control, bool visible);
bool IsPopupVisible(QWidget *control);

} // namespace platform
