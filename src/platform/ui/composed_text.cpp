#include "platform/ui/composed_text.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <optional>

namespace platform {

namespace {

// A dead key's mark: the combining character it puts over the next letter
// and the accent typed alone.
struct Mark {
    char16_t combining;
    char16_t alone;
};

std::optional<Mark> deadKeyMark(int key)
{
    switch (key) {
    case Qt::Key_Dead_Grave: return Mark{0x0300, u'`'};
    case Qt::Key_Dead_Acute: return Mark{0x0301, 0x00B4};
    case Qt::Key_Dead_Circumflex: return Mark{0x0302, u'^'};
    case Qt::Key_Dead_Tilde: return Mark{0x0303, u'~'};
    case Qt::Key_Dead_Macron: return Mark{0x0304, 0x00AF};
    case Qt::Key_Dead_Breve: return Mark{0x0306, 0x02D8};
    case Qt::Key_Dead_Abovedot: return Mark{0x0307, 0x02D9};
    case Qt::Key_Dead_Diaeresis: return Mark{0x0308, 0x00A8};
    case Qt::Key_Dead_Abovering: return Mark{0x030A, 0x02DA};
    case Qt::Key_Dead_Doubleacute: return Mark{0x030B, 0x02DD};
    case Qt::Key_Dead_Caron: return Mark{0x030C, 0x02C7};
    case Qt::Key_Dead_Cedilla: return Mark{0x0327, 0x00B8};
    case Qt::Key_Dead_Ogonek: return Mark{0x0328, 0x02DB};
    default: return std::nullopt;
    }
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// What a dead key's mark and the text typed after it give.
QString compose(const Mark &mark, const QString &text)
{
    const QString alone(QChar(mark.alone));
    if (text == QStringLiteral(" "))
        return alone;
    if (mark.combining == 0x0301 && (text == QStringLiteral("c") || text == QStringLiteral("C")))
        return text == QStringLiteral("c") ? QStringLiteral("ç") : QStringLiteral("Ç");
    const QString marked = (text + QChar(mark.combining)).normalized(QString::NormalizationForm_C);
    if (marked.size() == 1)
        return marked;
    return alone + text;
}

class ComposedText : public QObject {
public:
    explicit ComposedText(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            return deadKeys(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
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
    std::optional<Mark> m_waiting; // the dead key typed last, not yet used

    // A dead key waits for the key after it; that key gives the marked
    // letter, typed into the control the key was for.
    bool deadKeys(QWidget *widget, QKeyEvent *key)
    {
        if (const std::optional<Mark> mark = deadKeyMark(key->key())) {
            key->accept();
            if (m_waiting) {
                const Mark before = *m_waiting;
                m_waiting.reset();
                if (before.combining == mark->combining) {
                    typeNow(widget, QString(QChar(before.alone)));
                    return true;
                }
                typeNow(widget, QString(QChar(before.alone)));
            }
            m_waiting = mark;
            return true;
        }
        if (!m_waiting || isModifierKey(key->key()))
            return false;
        const Mark mark = *m_waiting;
        m_waiting.reset();
        const QString text = key->text();
        const bool typesText = !text.isEmpty() && text.at(0).isPrint()
                               && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (!typesText)
            return false; // Enter, Tab, an arrow, a shortcut: the accent is dropped
        key->accept();
        typeNow(widget, compose(mark, text));
        return true;
    }

    // Typed into `widget` now, in the place of the key being delivered.
    static void typeNow(QWidget *widget, const QString &text)
    {
        const QPointer<QWidget> target = widget;
        for (const uint c : text.toUcs4()) {
            if (!target)
                return;
            const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
            QKeyEvent typed(QEvent::KeyPress, int(QChar::toUpper(c)), Qt::NoModifier, one);
            QCoreApplication::sendEvent(target, &typed);
        }
    }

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

void ChooseInputMethod()
{
    if (!qEnvironmentVariableIsSet("QT_IM_MODULE"))
        qputenv("QT_IM_MODULE", "none");
}

void DeliverComposedTextAsKeys()
{
    static QPointer<ComposedText> installed;
    if (!installed && qApp)
        installed = new ComposedText(qApp);
}

} // namespace platform
