/*
 * A dialog responder for tests that answers boxes from a queue the test fills in advance with
 * chained calls. Each message or input request takes the answer at the front of the queue, is
 * recorded with its result, and may run an action attached with during(). Wrong text, wrong box
 * kind and answers left unused become problems rather than failures. The constructor installs the
 * responder and the destructor puts the previous one back. A shown input answer hands its box to
 * that previous responder.
 */
#include "platform/ui/scripted_dialogs.h"

#include <QDebug>

namespace platform {

namespace {
QString kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::MessageDlg: return QStringLiteral("MessageDlg");
    case DialogKind::ShowMessage: return QStringLiteral("ShowMessage");
    case DialogKind::InputBox: return QStringLiteral("InputBox");
    case DialogKind::InputQuery: return QStringLiteral("InputQuery");
    }
    return QString();
}

// The answer an unexpected box gets: the one that backs out.
int backOutResult(TMsgDlgButtons buttons)
{
    // With mbYes|mbNo this gives mrNo. Any set without Cancel or No, mbOk alone for example, gives
    // mrOk.
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    return mrOk;
}
} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    // From here on every box comes to this responder. The one it replaces is kept, both for the
    // destructor and for input boxes that are shown for real.
    m_previous = SetDialogResponder(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // The previous responder is restored first. Anything still wrong, unused answers included, is
    // only warned about and never raised.
    SetDialogResponder(m_previous);
    const QStringList left = problems();
    if (!left.isEmpty())
        qWarning().noquote() << "ScriptedDialogs: unchecked problems:\n" + left.join(QLatin1Char('\n'));
}

ScriptedDialogs &ScriptedDialogs::answer(int modalResult)
{
    Answer a;
    // No text or type is checked, so any message box at this point in the queue gets this result.
    a.result = modalResult;
    m_queue.append(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expect(TMsgDlgType type, const QString &text, int modalResult)
{
    Answer a;
    a.result = modalResult;
    a.type = type;
    a.checkText = true;
    a.expectedText = text;
    m_queue.append(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerInput(const QString &text)
{
    Answer a;
    a.isInput = true;
    a.text = text;
    m_queue.append(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::cancelInput()
{
    Answer a;
    a.isInput = true;
    // The text is left empty, so input() returns nullopt for this answer.
    m_queue.append(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectInput(const QString &prompt, const std::optional<QString> &text)
{
    Answer a;
    a.isInput = true;
    // An empty optional here is returned as nullopt, just as with cancelInput.
    a.text = text;
    a.checkText = true;
    a.expectedText = prompt;
    m_queue.append(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::showInput(const QString &prompt)
{
    Answer a;
    a.isInput = true;
    // No text is scripted; input() fills it in from the box that is actually shown.
    a.shown = true;
    a.checkText = true;
    a.expectedText = prompt;
    m_queue.append(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::during(std::function<void()> action)
{
    // during() belongs to the answer queued last. With nothing queued it is recorded as a problem
    // instead of being dropped.
    if (m_queue.isEmpty())
        m_problems.append(QStringLiteral("during() called with no answer queued"));
    else
        m_queue.last().during = std::move(action);
    return *this;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Record &r : m_records)
        list.append(r.text);
    return list;
}

const ScriptedDialogs::Record &ScriptedDialogs::last() const
{
    // This requires at least one box to have been recorded.
    Q_ASSERT(!m_records.isEmpty());
    return m_records.last();
}

void ScriptedDialogs::clear()
{
    m_queue.clear();
    m_records.clear();
    // Problems and unused answers cleared here are no longer reported by problems() or by the
    // destructor.
    m_problems.clear();
}

QStringList ScriptedDialogs::problems() const
{
    QStringList list = m_problems;
    // One entry per answer still queued, named by its expected text, or by its kind when none was
    // given.
    for (const Answer &a : m_queue)
        list.append(QStringLiteral("answer not used: ")
                    + (a.checkText ? QStringLiteral("\"%1\"").arg(a.expectedText)
                                   : (a.isInput ? QStringLiteral("input box") : QStringLiteral("message box"))));
    return list;
}

ScriptedDialogs::Record ScriptedDialogs::record(const DialogRequest &request) const
{
    Record r;
    r.kind = request.kind;
    r.type = request.type;
    r.caption = request.caption;
    r.text = request.text;
    r.buttons = request.buttons;
    r.prompt = request.prompt;
    r.defaultValue = request.defaultValue;
    return r;
}

QString ScriptedDialogs::describe(const Record &record)
{
    return QStringLiteral("%1 [%2] \"%3\"").arg(kindName(record.kind), record.caption, record.text);
}

int ScriptedDialogs::message(const DialogRequest &request)
{
    Record r = record(request);
    // An input answer at the front is not consumed here, so it stays in place for the input box
    // the test expected.
    if (m_queue.isEmpty() || m_queue.first().isInput) {
        r.unexpected = true;
        r.result = backOutResult(request.buttons);
        const QString problem = QStringLiteral("unexpected box: ") + describe(r);
        qWarning().noquote() << problem;
        m_problems.append(problem);
        m_records.append(r);
        return r.result;
    }
    Answer a = m_queue.takeFirst();
    // A mismatch is recorded, but the answer is still used. The type is compared only when the
    // script gave one.
    if (a.checkText && (a.expectedText != request.text || (a.type && *a.type != request.type)))
        m_problems.append(QStringLiteral("box \"%1\" (type %2) where \"%3\" (type %4) was expected")
                              .arg(request.text).arg(int(request.type))
                              .arg(a.expectedText).arg(a.type ? int(*a.type) : -1));
    r.result = a.result;
    m_records.append(r);
    // The action runs after the record is kept and before the result goes back to the code that
    // raised the box.
    if (a.during)
        a.during();
    return r.result;
}

std::optional<QString> ScriptedDialogs::input(const DialogRequest &request)
{
    Record r = record(request);
    if (m_queue.isEmpty() || !m_queue.first().isInput) {
        r.unexpected = true;
        const QString problem = QStringLiteral("unexpected box: ") + describe(r);
        qWarning().noquote() << problem;
        m_problems.append(problem);
        m_records.append(r);
        return std::nullopt;
    }
    Answer a = m_queue.takeFirst();
    if (a.checkText && a.expectedText != request.prompt)
        m_problems.append(QStringLiteral("input box \"%1\" where \"%2\" was expected")
                              .arg(request.prompt, a.expectedText));
    // While the real box runs, any further box goes to the previous responder. Restore puts this
    // responder back on return and on unwinding.
    if (a.shown) {
        // The box as the program shows it; this responder is back for the
        // boxes that follow, also when the box's loop raises.
        struct Restore {
            ScriptedDialogs *self;
            ~Restore() { SetDialogResponder(self); }
        } restore{this};
        SetDialogResponder(m_previous);
        a.text = CurrentDialogResponder()->input(request);
    }
    // Whatever the real box returned, or the scripted text, is both recorded and returned.
    r.input = a.text;
    m_records.append(r);
    if (a.during)
        a.during();
    return r.input;
}

} // namespace platform
