#include "platform/ui/composed_text.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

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
        QPointer<QWidget> widget = static_cast<QWidget *>(watched);
        const QList<uint> characters = input->commitString().toUcs4();
        event->accept();
        for (const uint c : characters) {
            const QString text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
            // A letter's key is its capital, as for a letter on a key.
            const int key = int(QChar::toUpper(c));
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                if (!widget)
                    return true;
                QKeyEvent typed(type, key, Qt::NoModifier, text);
                QCoreApplication::sendEvent(widget, &typed);
            }
        }
        return true;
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
