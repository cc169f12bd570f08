/*
 * Builds the combo edit's drop-down frame as a tool-tip window that is never activated, so the
 * editor keeps the focus while the user clicks in it. Show and Hide only place and toggle it, and
 * every close, including a left-button release, goes through CloseUp to the close-up callback.
 */
#include "controls/popup_window.h"

#include "controls/combo_edit.h"

#include <QMouseEvent>

TPopupWindow::TPopupWindow(QWidget *editor)
    : QFrame(editor, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_editor(editor)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    if (editor)
        setLayoutDirection(editor->layoutDirection());
}

TPopupWindow::~TPopupWindow() = default;

void TPopupWindow::CloseUp(bool accept)
{
    if (m_onCloseUp)
        m_onCloseUp(this, accept);
}

void TPopupWindow::Show(const QPoint &origin)
{
    // A tool-tip kind of window stays above the others and is never
    // activated.
    move(origin);
    show();
}

void TPopupWindow::Hide()
{
    hide();
}

void TPopupWindow::InvalidateEditor()
{
    if (!m_editor)
        return;
    // A combo edit repaints only its text rectangle, where the popup's text shows; any other
    // editor repaints whole.
    if (auto *combo = qobject_cast<TCustomComboEdit *>(m_editor))
        combo->repaint(combo->EditTextRect());
    else
        m_editor->repaint();
}

void TPopupWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        CloseUp(contentsRect().contains(event->position().toPoint()));
}
