#include "platform/ui/form.h"

#include "platform/ui/application.h"
#include "platform/ui/composed_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/modal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace platform {

namespace {

const char *const kPopupVisible = "platformPopupVisible";

bool isEnterKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

bool isEscapeKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool usable(QAbstractButton *button)
{
    return button && button->isEnabled() && button->isVisible();
}

// Sets a flag for the lifetime of the object.
class FlagGuard {
public:
    explicit FlagGuard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

// The dialog that holds a form shown modally. It leaves Enter and Esc to the
// form (a dialog would press its first button on Enter and close on Esc) and
// asks the form before it closes.
class FormDialog : public QDialog {
public:
    FormDialog(Form *form, QWidget *parent) : QDialog(parent), m_form(form)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(form);
        setWindowTitle(form->windowTitle());
        setObjectName(form->objectName() + QStringLiteral("_Dialog"));
    }

    void done(int result) override
    {
        if (m_form && !m_form->acceptClose()) {
            m_form->m_modalResult = mrNone;
            return;
        }
        QDialog::done(result);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override { QWidget::keyPressEvent(event); }
    void closeEvent(QCloseEvent *event) override
    {
        if (m_form && !m_form->systemButtons() && event->spontaneous()) {
            event->ignore();
            return;
        }
        QDialog::closeEvent(event);
    }

private:
    QPointer<Form> m_form;
};

Form *FormOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<Form *>(w))
            return form;
        // A popup or a box whose parent is in the form is a window of its own.
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

void SetPopupVisible(QWidget *control, bool visible)
{
    if (control)
        control->setProperty(kPopupVisible, visible);
}

bool IsPopupVisible(QWidget *control)
{
    if (!control)
        return false;
    if (QApplication::activePopupWidget())
        return true;
    for (QWidget *w = control; w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<Form *>(w))
            break;
        if (w->property(kPopupVisible).toBool())
            return true;
        // A drop-down of the control: a window of its own, shown, whose
        // parent is the control.
        for (QObject *child : w->children()) {
            if (child->isWidgetType()) {
                auto *popup = static_cast<QWidget *>(child);
                if (popup->isWindow() && popup->isVisible())
                    return true;
            }
        }
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view() && combo->view()->isVisible())
            return true;
        if (auto *edit = qobject_cast<QLineEdit *>(w);
            edit && edit->completer() && edit->completer()->popup() && edit->completer()->popup()->isVisible())
            return true;
    }
    return false;
}

Form::Form(QWidget *parent) : QWidget(parent)
{
    DeliverComposedTextAsKeys();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &Form::focusChanged);
}

Form::~Form()
{
    // The widgets below are destroyed after this point and move the focus as
    // they go; the form no longer listens.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    // By now the window's own class is gone: its destructor has run and its
    // members with it. What it owns (data sets, sources, links, grid models,
    // controls) is destroyed only after this, by QWidget, and a data set
    // still tells its sources, links and models that it closed as it goes;
    // their signals would run the window's slots and lambdas on an object
    // that no longer is one. From here on nothing under the window signals
    // anything (destroyed() excepted: Qt always sends it).
    const QList<QObject *> owned = findChildren<QObject *>();
    for (QObject *object : owned)
        object->blockSignals(true);
}

void Form::SetCaller(Form *caller, const QString &tag)
{
    m_caller = caller;
    Chamador = tag;
}

void Form::onKey(QKeyCombination key, std::function<void()> handler, QWidget *control)
{
    KeyHandler h;
    h.key = key;
    h.control = control;
    h.anyControl = control == nullptr;
    h.handler = std::move(handler);
    m_keys.push_back(std::move(h));
}

void Form::onExit(QWidget *control, std::function<void()> handler)
{
    m_exits.push_back({control, std::move(handler)});
}

void Form::onEnter(QWidget *control, std::function<void()> handler)
{
    m_enters.push_back({control, std::move(handler)});
}

void Form::setCausesExit(QWidget *control, bool on)
{
    std::erase_if(m_exitFree, [control](const QPointer<QWidget> &w) { return !w || w == control; });
    if (control && !on)
        m_exitFree.push_back(control);
}

bool Form::causesExit(QWidget *widget) const
{
    for (const QPointer<QWidget> &w : m_exitFree)
        if (w && (w == widget || w->isAncestorOf(widget)))
            return false;
    return true;
}

bool Form::owns(QObject *object) const
{
    if (!object || !object->isWidgetType())
        return false;
    return FormOf(static_cast<QWidget *>(object)) == this;
}

bool Form::isTracked(QWidget *widget) const
{
    for (const FocusHandler &h : m_exits)
        if (h.control == widget)
            return true;
    for (const FocusHandler &h : m_enters)
        if (h.control == widget)
            return true;
    return dynamic_cast<ExitValidator *>(widget) != nullptr;
}

// The control a focused widget stands for: the nearest widget above it (or
// itself) that has focus handlers or checks itself on exit, so that the
// parts of a compound control count as one control.
QWidget *Form::controlOf(QWidget *widget) const
{
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (isTracked(w))
            return w;
        if (w->isWindow())
            break;
    }
    return widget;
}

const Form::KeyHandler *Form::keyHandlerFor(QKeyEvent *event, QWidget *receiver) const
{
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    const KeyHandler *global = nullptr;
    for (const KeyHandler &h : m_keys) {
        if (h.key != pressed)
            continue;
        if (h.anyControl) {
            if (!global)
                global = &h;
        } else if (h.control && (h.control == receiver || h.control->isAncestorOf(receiver))) {
            return &h;
        }
    }
    return global;
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        m_keyEvent = nullptr;
        m_enterMovedEvent = nullptr;
        if (!owns(watched))
            break;
        // A key with a handler here is delivered as a key press, before any
        // shortcut of the application can take it.
        auto *key = static_cast<QKeyEvent *>(event);
        if (keyHandlerFor(key, static_cast<QWidget *>(watched))) {
            key->accept();
            return true;
        }
        // A character typed into a plain line edit, answered as the edit
        // would (the edits of this framework answer in their own event()).
        if (auto *edit = qobject_cast<QLineEdit *>(watched);
            edit && edit->metaObject() == &QLineEdit::staticMetaObject && TypingShortcutOverride(edit, key))
            return true;
        break;
    }
    case QEvent::KeyPress: {
        if (!owns(watched))
            break;
        auto *receiver = static_cast<QWidget *>(watched);
        // A key the first receiver left unused travels up to its parents;
        // the preview has already seen it.
        if (m_keyEvent == event && m_keyReceiver && m_keyReceiver != watched
            && m_keyReceiver->isWidgetType() && receiver->isAncestorOf(static_cast<QWidget *>(m_keyReceiver.data())))
            break;
        m_keyEvent = event;
        m_keyReceiver = watched;
        return previewKey(static_cast<QKeyEvent *>(event), receiver);
    }
    case QEvent::KeyRelease:
        m_keyEvent = nullptr;
        m_enterMovedEvent = nullptr;
        break;
    case QEvent::FocusIn:
        // Sent just before focusChanged: how the focus came.
        if (owns(watched))
            m_focusReason = static_cast<QFocusEvent *>(event)->reason();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The click that moved the focus out of a control that would not let
        // it go does not act.
        if (m_swallowPress && owns(watched)) {
            m_swallowPress = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Form::previewKey(QKeyEvent *event, QWidget *receiver)
{
    if (const KeyHandler *h = keyHandlerFor(event, receiver)) {
        std::function<void()> handler = h->handler; // the handler may register others
        Guarded(handler);
        event->accept();
        return true;
    }
    bool consumed = false;
    if (!Guarded([&] { consumed = FormKeyDown(event); }))
        consumed = true;
    if (consumed) {
        event->accept();
        return true;
    }
    if (m_enterKey == EnterKey::NextControlPassedOn && isEnterKey(event) && !IsPopupVisible(receiver)) {
        m_enterMovedEvent = event;
        focusNextPrevChild(true);
    }
    return false;
}

void Form::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    if (isEnterKey(event)) {
        if (event == m_enterMovedEvent) {
            m_enterMovedEvent = nullptr;
            event->accept();
            return;
        }
        if (auto *button = qobject_cast<QPushButton *>(focus); button && owns(button) && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
        if (DialogKey(Qt::Key_Return)) {
            event->accept();
            return;
        }
        if (m_enterKey == EnterKey::NextControl) {
            focusNextPrevChild(true);
            event->accept();
            return;
        }
    } else if (isEscapeKey(event) && DialogKey(Qt::Key_Escape)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Form::DialogKey(int key)
{
    QAbstractButton *button = nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        button = m_defaultButton;
    else if (key == Qt::Key_Escape)
        button = m_cancelButton;
    if (!usable(button))
        return false;
    button->click();
    return true;
}

void Form::focusChanged(QWidget * /*old*/, QWidget *now)
{
    if (!now || !owns(now))
        return; // a popup, a box, a menu or another window: not leaving
    QWidget *control = controlOf(now);
    if (control == m_active)
        return;
    QPointer<QWidget> previous = m_active;
    m_active = control;
    const Qt::FocusReason reason = std::exchange(m_focusReason, Qt::OtherFocusReason);
    if (m_inFocusHandler)
        return; // moves made by a handler fire nothing
    QPointer<Form> self(this);
    QPointer<QWidget> target(control);
    FlagGuard busy(m_inFocusHandler);

    // A control that lost the focus because it was disabled or hidden was
    // not left by the user; nor was one left for a close or cancel button.
    if (previous && previous->isEnabled() && previous->isVisible() && causesExit(now)) {
        if (!runExit(previous)) {
            if (!self)
                return;
            if (previous && previous->isEnabled() && previous->isVisible())
                previous->setFocus(Qt::OtherFocusReason);
            if (reason == Qt::MouseFocusReason)
                swallowNextPress();
            return;
        }
        if (!self)
            return;
        followFocusMovedByHandler();
    }
    if (m_active != target) {
        if (reason == Qt::MouseFocusReason)
            swallowNextPress(); // a handler moved the focus elsewhere
        return;
    }
    if (target) {
        m_enterReason = reason;
        runEnter(target);
        if (self)
            followFocusMovedByHandler();
    }
}

void Form::followFocusMovedByHandler()
{
    // Qt signals a focus change only in the active window; once the window
    // is active again it gives the focus back to this control, which is
    // then not a control the user left.
    QWidget *chosen = focusWidget();
    if (chosen && owns(chosen) && chosen != QApplication::focusWidget())
        m_active = controlOf(chosen);
}

bool Form::runExit(QWidget *control)
{
    if (auto *validator = dynamic_cast<ExitValidator *>(control)) {
        if (validator->ExitRefused())
            return false;
        if (!Guarded([&] { validator->ValidateEdit(); }))
            return false;
    }
    // A copy: handlers may register further ones.
    std::vector<FocusHandler> handlers;
    for (const FocusHandler &h : m_exits)
        if (h.control == control)
            handlers.push_back(h);
    for (FocusHandler &h : handlers)
        if (!Guarded(h.handler))
            return false;
    return true;
}

void Form::runEnter(QWidget *control)
{
    std::vector<FocusHandler> handlers;
    for (const FocusHandler &h : m_enters)
        if (h.control == control)
            handlers.push_back(h);
    for (FocusHandler &h : handlers)
        Guarded(h.handler);
}

void Form::swallowNextPress()
{
    // The mouse press being delivered right now, which gave the focus: it
    // reaches the widget after the focus change, before the event loop runs
    // again.
    m_swallowPress = true;
    QTimer::singleShot(0, this, [this] { m_swallowPress = false; });
}

void Form::WaitForChild(Form *child)
{
    if (!child)
        return;
    if (!child->m_caller)
        child->m_caller = this;
    QPointer<Form> c(child);
    QPointer<QWidget> focusBack = m_active;

    QEventLoop loop;
    bool done = false;
    auto finish = [&done, &loop] {
        done = true;
        loop.quit();
    };
    connect(child, &Form::closed, &loop, finish);
    connect(child, &QObject::destroyed, &loop, finish);

    if (!child->isVisible())
        ShowChildWindow(child);
    ++m_waitDepth;
    Concluido = 0;
    QWidget *outer = frame();
    outer->setEnabled(false);
    NotifyShownLater(child);
    if (!done)
        loop.exec();
    --m_waitDepth;
    Concluido = 1;
    outer->setEnabled(true);
    {
        // Coming back is not leaving or entering anything.
        FlagGuard busy(m_inFocusHandler);
        BringToFront();
        if (focusBack && focusBack->isEnabled() && focusBack->isVisible())
            focusBack->setFocus(Qt::OtherFocusReason);
        m_active = focusBack ? focusBack : m_active;
    }
}

void Form::setSystemButtons(bool on)
{
    m_systemButtons = on;
    applyWindowFlags();
}

void Form::applyWindowFlags()
{
    QWidget *outer = frame();
    const bool wasVisible = outer->isVisible();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(outer)) {
        if (m_systemButtons) {
            sub->setWindowFlags(Qt::SubWindow);
        } else {
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            sub->setSystemMenu(nullptr);
        }
    } else if (outer == m_dialog) {
        outer->setWindowFlags(m_systemButtons ? Qt::Dialog
                                              : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    } else if (outer == this && isWindow()) {
        setWindowFlags(m_systemButtons ? Qt::Window
                                       : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    } else {
        return;
    }
    if (wasVisible)
        outer->show();
}

QMdiSubWindow *Form::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

QWidget *Form::frame() const
{
    if (QMdiSubWindow *sub = subWindow())
        return sub;
    if (m_dialog)
        return m_dialog;
    return const_cast<Form *>(this);
}

void Form::Close()
{
    frame()->close();
}

void Form::BringToFront()
{
    if (QMdiSubWindow *sub = subWindow()) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    QWidget *outer = frame()->window();
    outer->raise();
    outer->activateWindow();
}

int Form::ShowModal()
{
    QPointer<Form> self(this);
    QWidget *oldParent = parentWidget();
    m_modalResult = mrNone;
    FormDialog dialog(this, QApplication::activeWindow());
    m_dialog = &dialog;
    applyWindowFlags();
    show();
    NotifyShownLater(this);
    dialog.exec();
    if (!self)
        return mrCancel;
    hide();
    setParent(oldParent);
    m_dialog = nullptr;
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    return m_modalResult;
}

void Form::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_dialog)
        m_dialog->done(result);
}

bool Form::acceptClose()
{
    // Ending with nobody at the screen: every window closes, whatever it
    // waits for; one that would stay open (refused or failed) is reported.
    const bool ending = Unattended();
    if (m_waitDepth > 0 && !ending)
        return false;
    bool canClose = true;
    if (!Guarded([&] { FormCloseQuery(canClose); }) || !canClose) {
        if (!ending)
            return false;
        ReportUnattended(QStringLiteral("A janela \"%1\" foi fechada sem gravar o que ainda não estava gravado.")
                             .arg(windowTitle()));
    }
    Guarded([&] { FormClose(); });
    emit closed();
    return true;
}

void Form::closeEvent(QCloseEvent *event)
{
    // Without system buttons only the window's own buttons close it.
    if (!m_systemButtons && event->spontaneous()) {
        event->ignore();
        return;
    }
    if (acceptClose())
        event->accept();
    else
        event->ignore();
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Guarded([this] { FormShow(); });
}

void Form::FormCloseQuery(bool & /*canClose*/) {}
void Form::FormClose() {}
void Form::FormShow() {}
bool Form::FormKeyDown(QKeyEvent * /*event*/) { return false; }

} // namespace platform
