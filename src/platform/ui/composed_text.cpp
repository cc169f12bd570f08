#include "platform/ui/composed_text.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace platform {

namespace {

class ComposedText : public QObject {
public:
    explicit ComposedText(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::InputMethod || !watched->isWidgetType())
            return false;
        auto *input = static_cast<QInputMethodEvent *>(event);
        if (input->replacementStart() != 0 || input->replacementLength() != 0)
            return false;
        if (input->commitString().isEmpty()) {
            if (input->preeditString().isEmpty())
                return false; // nothing typed (a cursor or selection request)
            event->accept();  // a composition in progress
            return true;
        }
        event->accept();
        type(static_cast<QWidget *>(watched), input->commitString());
        return true;
    }

private:
    static void type(QWidget *widget, const QString &composed)
    {
        // Under X the input method hands the composed letter over at once,
        // while the keys read with the one that completed it (typed before
        // and after it) wait in the window system's queue: the letter takes
        // its place in that queue, as a key typed there, and reaches the
        // control that has the focus when its turn comes.
        QWindow *window = widget->window()->windowHandle();
        const QPointer<QWidget> target = widget; // (a widget of no window: typed into it at once)
        for (const uint c : composed.toUcs4()) {
            const QString text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
            // A letter's key is its capital, as for a letter on a key.
            const int key = int(QChar::toUpper(c));
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                if (window) {
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        window, type, key, Qt::NoModifier, text);
                } else if (target) {
                    QKeyEvent typed(type, key, Qt::NoModifier, text);
                    QCoreApplication::sendEvent(target, &typed);
                }
            }
        }
    }
};

} // namespace

void DeliverComposedTextAsKeys()
{
    static QPointer<ComposedText> installed;
    if (!installed && qApp)
        installed = new ComposedText(qApp);
}

} // namespace platform
