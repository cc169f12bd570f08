#pragma once

// TPopupWindow: the borderless window a combo edit drops below (or above)
// itself. It never takes the focus, so the edit keeps it while the user
// clicks in the popup; closing goes through CloseUp(accept), which calls the
// close-up callback (the combo edit's PopupCloseUp).
//
// A descendant holds the popup's controls, answers GetValue/SetValue, sets
// its own size in its constructor (resize) and calls CloseUp(true) when the
// user picks a value.

#include <QFrame>
#include <QVariant>
#include <functional>

class TPopupWindow : public QFrame {
    Q_OBJECT
public:
    using TCloseUpEvent = std::function<void(TPopupWindow *sender, bool accept)>;

    // The editor owns the popup (it is deleted with it).
    explicit TPopupWindow(QWidget *editor);
    ~TPopupWindow() override;

    QWidget *Editor() const { return m_editor; }

    const TCloseUpEvent &OnCloseUp() const { return m_onCloseUp; }
    void SetOnCloseUp(TCloseUpEvent callback) { m_onCloseUp = std::move(callback); }

    virtual QVariant GetValue() const = 0;
    virtual void SetValue(const QVariant &value) = 0;
    // Calls the close-up callback, when one is set, with this popup and the
    // accept flag.
    virtual void CloseUp(bool accept);
    // The text the edit shows while the popup is open (empty: the edit's own).
    virtual QString GetPopupText() const { return QString(); }

    // Shown at a screen point at its own size, without activation, above
    // other windows; hidden without activating anything.
    void Show(const QPoint &origin);
    void Hide();

    // Repaints the text area of the editor at once (for popups whose current
    // value shows in the edit while they are open).
    void InvalidateEditor();

protected:
    // A left-button release on the popup itself closes it: accepted when the
    // release lies inside its client rectangle, cancelled outside.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_editor;
    TCloseUpEvent m_onCloseUp;
};
