#pragma once

// A responder for tests: it records every box the program opens and answers
// it from a queue filled beforehand. A box that arrives while the queue is
// empty, a box that does not match what was expected, and an answer left
// unused are problems, reported by problems() and verifyAllConsumed().
//
//     platform::ScriptedDialogs dialogs;
//     dialogs.expect(mtConfirmation, "Deseja salvar proposta?", mrYes);
//     ... drive the window ...
//     VERIFY_DIALOGS(dialogs);      // in a Qt Test function
//
// The responder is installed for the lifetime of the object and the one
// installed before is put back afterwards.

#include "platform/ui/dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

class ScriptedDialogs : public DialogResponder {
public:
    struct Record {
        DialogKind kind = DialogKind::MessageDlg;
        TMsgDlgType type = mtCustom;
        QString caption;
        QString text;                  // the prompt for input boxes
        TMsgDlgButtons buttons = 0;
        QString prompt;                // input boxes
        QString defaultValue;          // input boxes
        int result = mrNone;           // message boxes: the answer given
        std::optional<QString> input;  // input boxes: the text given, nothing for Cancel
        bool unexpected = false;       // no answer was queued for it
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // Queue the answer of the next message box (MessageDlg or ShowMessage).
    ScriptedDialogs &answer(int modalResult);
    // The same, and the box must have this kind and text.
    ScriptedDialogs &expect(TMsgDlgType type, const QString &text, int modalResult = mrOk);
    // Queue the answer of the next input box: OK with the text, or Cancel.
    ScriptedDialogs &answerInput(const QString &text);
    ScriptedDialogs &cancelInput();
    // The same, and the box must show this prompt.
    ScriptedDialogs &expectInput(const QString &prompt, const std::optional<QString> &text);
    // The next input box, which must show this prompt, is shown as the real
    // box (the one the responder installed before would show): a shown
    // hook (ScopedShownHook, modal.h) types, pastes and confirms in it, and
    // what it confirms is the answer, recorded.
    ScriptedDialogs &showInput(const QString &prompt);
    // Runs `action` while the box of the answer queued last is "open" (after
    // the box has been recorded, before its answer is returned).
    ScriptedDialogs &during(std::function<void()> action);

    const QList<Record> &records() const { return m_records; }
    QStringList texts() const;     // the text of every box so far, in order
    int count() const { return int(m_records.size()); }
    const Record &last() const;    // the latest box (there must be one)
    int pending() const { return int(m_queue.size()); }
    void clear();                  // forget records, queue and problems

    // Unexpected boxes, mismatches and unused answers; empty when all is well.
    QStringList problems() const;
    bool verifyAllConsumed() const { return problems().isEmpty(); }

    int message(const DialogRequest &request) override;
    std::optional<QString> input(const DialogRequest &request) override;

private:
    struct Answer {
        bool isInput = false;
        bool shown = false; // input: the real box answers
        int result = mrNone;
        std::optional<QString> text;
        bool checkText = false;
        std::optional<TMsgDlgType> type;
        QString expectedText;
        std::function<void()> during;
    };
    Record record(const DialogRequest &request) const;
    static QString describe(const Record &record);

    DialogResponder *m_previous = nullptr;
    QList<Answer> m_queue;
    QList<Record> m_records;
    QStringList m_problems;
};

} // namespace platform

// In a Qt Test function: fails with the list of problems unless every box was
// expected and every queued answer was used.
#define VERIFY_DIALOGS(scripted) \
    QVERIFY2((scripted).verifyAllConsumed(), qPrintable((scripted).problems().join(QLatin1Char('\n'))))
