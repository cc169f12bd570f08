/*
 * Tests the message and input boxes at two levels. `ScriptedDialogs` stands in while it is alive:
 * it records every box as a record of kind, type, caption, text and buttons, and answers each box
 * from a queue of expected answers, noting surprises as problems. `ScopedShownHook` lets a test
 * reach into the real Qt boxes once they are shown, to read captions, buttons and window flags and
 * then press a button, press Esc or post keys. Further tests cover errors thrown in slots and
 * timers, which are shown as error boxes while the program carries on, and keys typed as a box
 * closes, which go to the next focused control.
 */
#include "platform/text/error.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/key_handoff.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using platform::DialogKind;
using platform::ScriptedDialogs;

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void captionsAndButtons_data();
    void captionsAndButtons();
    void showMessageUsesTheApplicationTitle();
    void inputBoxes();
    void unexpectedAndMismatchedBoxesAreProblems();
    void duringRunsWhileTheBoxIsOpen();
    void realMessageBoxThroughTheModalHook_data();
    void realMessageBoxThroughTheModalHook();
    void realInputBoxThroughTheModalHook();
    void realBoxesShowTheirWholeCaption();
    void uncaughtExceptionFromASlotIsShownAndTheProgramGoesOn();
    void guardedCallbacks();
    void keysTypedAsABoxClosesReachTheNextControl_data();
    void keysTypedAsABoxClosesReachTheNextControl();
};

// The caption of each box type is fixed text; the custom type shows the application name set in
// `main`.
void TestDialogs::captionsAndButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::newRow("error") << int(mtError) << "Erro";
    QTest::newRow("information") << int(mtInformation) << "Informação";
    QTest::newRow("confirmation") << int(mtConfirmation) << "Confirmação";
    QTest::newRow("warning") << int(mtWarning) << "Aviso";
    QTest::newRow("custom") << int(mtCustom) << "Factoring";
}

void TestDialogs::captionsAndButtons()
{
    QFETCH(int, type);
    QFETCH(QString, caption);
    // The scripted responder is active only while this object lives; `answer(mrNo)` queues the
    // button the next box returns.
    ScriptedDialogs dialogs;
    dialogs.answer(mrNo);
    QCOMPARE(MessageDlg("Deseja incluir o titulo.", TMsgDlgType(type), mbYes | mbNo), int(mrNo));
    QCOMPARE(dialogs.count(), 1);
    const auto &box = dialogs.last();
    QCOMPARE(box.kind, DialogKind::MessageDlg);
    QCOMPARE(int(box.type), type);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, QString("Deseja incluir o titulo."));
    // The record keeps the button set exactly as passed, so both flags must be present.
    QCOMPARE(box.buttons, mbYes | mbNo);
    QCOMPARE(box.result, int(mrNo));
    VERIFY_DIALOGS(dialogs);
}

// `ShowMessage` is recorded as its own kind, with the application name as caption and a single OK
// button.
void TestDialogs::showMessageUsesTheApplicationTitle()
{
    ScriptedDialogs dialogs;
    dialogs.expect(mtCustom, "CPF Inválido!");
    ShowMessage("CPF Inválido!");
    QCOMPARE(dialogs.last().kind, DialogKind::ShowMessage);
    QCOMPARE(dialogs.last().caption, QString("Factoring"));
    QCOMPARE(dialogs.last().buttons, int(mbOK));
    VERIFY_DIALOGS(dialogs);
}

void TestDialogs::inputBoxes()
{
    ScriptedDialogs dialogs;
    // Answers are consumed in queue order. The first `InputBox` gets "12,50", the next `InputBox`
    // and the first `InputQuery` are cancelled, and the last `InputQuery` gets "123".
    dialogs.expectInput("Valor - Sep. decimal (,)", QString("12,50"))
        .cancelInput()
        .cancelInput()
        .answerInput("123");

    QCOMPARE(InputBox("Baixa Parcial", "Valor - Sep. decimal (,)", "0,00"), QString("12,50"));
    QCOMPARE(dialogs.last().kind, DialogKind::InputBox);
    QCOMPARE(dialogs.last().caption, QString("Baixa Parcial"));
    QCOMPARE(dialogs.last().prompt, QString("Valor - Sep. decimal (,)"));
    QCOMPARE(dialogs.last().defaultValue, QString("0,00"));

    // Cancel gives the default back.
    QCOMPARE(InputBox("Baixa Parcial", "Valor - Sep. decimal (,)", "0,00"), QString("0,00"));

    QString value = "7";
    // A cancelled `InputQuery` returns false and leaves `value` unchanged.
    QVERIFY(!InputQuery("Informe o Nosso No", "Nosso No.", value));
    QCOMPARE(value, QString("7"));
    QVERIFY(InputQuery("Informe o Nosso No", "Nosso No.", value));
    QCOMPARE(value, QString("123"));
    QCOMPARE(dialogs.last().kind, DialogKind::InputQuery);
    // The recorded default is the value passed into `InputQuery`, here the "7" left by the
    // cancelled call.
    QCOMPARE(dialogs.last().defaultValue, QString("7"));
    VERIFY_DIALOGS(dialogs);
}

// Shows how the scripted responder reports misuse: a box with no queued answer, a box whose text
// differs from what was expected, an answer never used, and a box of the wrong kind.
void TestDialogs::unexpectedAndMismatchedBoxesAreProblems()
{
    QStringList problems;
    {
        ScriptedDialogs dialogs;
        // Nothing queued: recorded, answered with the button that backs out.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unexpected box"));
        // With nothing queued the box gets the button that backs out, which is Cancel when Cancel
        // is offered.
        QCOMPARE(MessageDlg("Deseja salvar proposta?", mtConfirmation, mbYes | mbNo | mbCancel), int(mrCancel));
        QVERIFY(dialogs.last().unexpected);
        QVERIFY(!dialogs.verifyAllConsumed());

        dialogs.clear();
        dialogs.expect(mtError, "Selecione o Cedente.", mrOk).answer(mrOk);
        MessageDlg("Fator não pode ser vazio.", mtError, mbOK);
        // The expected box differed in its text and the extra `answer(mrOk)` was never consumed,
        // so two problems remain: the mismatch first, then the unused answer.
        problems = dialogs.problems();
        QCOMPARE(problems.size(), 2); // the mismatch and the unused answer
        QVERIFY(problems[0].contains("Selecione o Cedente."));
        QVERIFY(problems[1].startsWith("answer not used"));
        dialogs.clear();

        // An input box where a message box was queued is unexpected.
        dialogs.answer(mrOk);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unexpected box: InputBox"));
        // An unexpected input box gives back its default, "d".
        QCOMPARE(InputBox("c", "p", "d"), QString("d"));
        QCOMPARE(dialogs.problems().size(), 2);
        dialogs.clear();
    }
    // The real boxes are back once the responder is gone.
    QVERIFY(dynamic_cast<ScriptedDialogs *>(platform::CurrentDialogResponder()) == nullptr);
}

void TestDialogs::duringRunsWhileTheBoxIsOpen()
{
    ScriptedDialogs dialogs;
    int seen = -1;
    // The `during` callback runs while the box is open, after the box has been recorded, so the
    // count it reads is 1.
    dialogs.answer(mrYes).during([&] { seen = dialogs.count(); });
    MessageDlg("?", mtConfirmation, mbYes | mbNo);
    QCOMPARE(seen, 1);
    VERIFY_DIALOGS(dialogs);
}

// `press` is the label of the button to click, or empty for Esc. `order` is the left-to-right
// order of the buttons and `defaultButton` the label of the default one.
void TestDialogs::realMessageBoxThroughTheModalHook_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("press");     // empty: Esc
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("result");
    QTest::newRow("yes/no, No") << int(mbYes | mbNo) << "Não" << QStringList{"Sim", "Não"} << "Sim" << int(mrNo);
    // Without a Cancel button, Esc on a yes/no box gives No.
    QTest::newRow("yes/no, Esc") << int(mbYes | mbNo) << "" << QStringList{"Sim", "Não"} << "Sim" << int(mrNo);
    QTest::newRow("ok/cancel, Esc") << int(mbOK | mbCancel) << "" << QStringList{"OK", "Cancelar"} << "OK" << int(mrCancel);
    QTest::newRow("ok, OK") << int(mbOK) << "OK" << QStringList{"OK"} << "OK" << int(mrOk);
    QTest::newRow("yes/no/cancel, Sim") << int(mbYes | mbNo | mbCancel) << "Sim"
                                        << QStringList{"Sim", "Não", "Cancelar"} << "Sim" << int(mrYes);
    // On the abort/retry/ignore box the default is the middle button, not the first.
    QTest::newRow("abort/retry/ignore") << int(mbAbort | mbRetry | mbIgnore) << "Ignorar"
                                        << QStringList{"Abortar", "Repetir", "Ignorar"} << "Repetir" << int(mrIgnore);
}

void TestDialogs::realMessageBoxThroughTheModalHook()
{
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(QStringList, order);
    QFETCH(QString, defaultButton);
    QFETCH(int, result);

    QString title, text, shownDefault;
    QStringList shownOrder;
    // The hook runs when the real box is shown, while `MessageDlg` is still waiting, so it reads
    // the box and closes it from inside the modal loop.
    platform::ScopedShownHook hook([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        auto *buttonBox = box->findChild<QDialogButtonBox *>();
        QList<QAbstractButton *> list = buttonBox->buttons();
        // The button box keeps its own order, so the buttons are sorted by x position to get the
        // order the user sees.
        std::sort(list.begin(), list.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *b : list)
            shownOrder << b->text();
        shownDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (press.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->findChild<QPushButton *>(press)->click();
    });
    QCOMPARE(MessageDlg("Deseja realmente sair do sistema?", mtConfirmation, buttons), result);
    QCOMPARE(title, QString("Confirmação"));
    QCOMPARE(text, QString("Deseja realmente sair do sistema?"));
    QCOMPARE(shownOrder, order);
    QCOMPARE(shownDefault, defaultButton);
}

// Without a scripted responder the real input box appears. Each call is handled by the hook, which
// tells the two calls apart by the edit's starting text.
void TestDialogs::realInputBoxThroughTheModalHook()
{
    int shown = 0;
    platform::ScopedShownHook hook([&](QWidget *w) {
        ++shown;
        auto *edit = w->findChild<QLineEdit *>();
        QCOMPARE(w->windowTitle(), QString("Baixa Parcial"));
        // The first call starts with "0,00": the hook types a value and confirms. The second
        // starts with "5" and is cancelled, and `InputBox` returns that default.
        if (edit->text() == "0,00") {
            edit->setText("10,00");
            w->findChild<QPushButton *>("OK")->click();
        } else {
            w->findChild<QPushButton *>("Cancelar")->click();
        }
    });
    QCOMPARE(InputBox("Baixa Parcial", "Valor - Sep. decimal (,)", "0,00"), QString("10,00"));
    QCOMPARE(InputBox("Baixa Parcial", "Valor - Sep. decimal (,)", "5"), QString("5"));
    QCOMPARE(shown, 2);
}

void TestDialogs::realBoxesShowTheirWholeCaption()
{
    // The title bar holds the whole caption beside the frame's buttons, and
    // offers only the close button (the frame is told so explicitly).
    const QString caption = "Informe o Nosso Numero do Titulo a Excluir";
    int shown = 0;
    platform::ScopedShownHook hook([&](QWidget *w) {
        ++shown;
        const QFontMetrics fm = w->fontMetrics();
        // The width check applies only to boxes other than `QMessageBox`. The caption must fit
        // with ten average characters to spare for the frame's buttons.
        if (qobject_cast<QMessageBox *>(w) == nullptr)
            QVERIFY(w->width() >= fm.horizontalAdvance(caption) + 10 * fm.averageCharWidth());
        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Closing from the frame is enough to end each box; the returned values are not checked.
        w->close();
    });
    InputBox(caption, "Nosso No.", "");
    MessageDlg("Nosso Número não informado", mtError, mbOK);
    QCOMPARE(shown, 2);
}

// Needs the scripted responder to catch the error boxes, so no real window appears. Per the
// expectations, a `platform::Error` and a `std::runtime_error` thrown from a clicked slot are both
// shown as an OK-only error box with their message, and the click handler keeps working
// afterwards.
void TestDialogs::uncaughtExceptionFromASlotIsShownAndTheProgramGoesOn()
{
    ScriptedDialogs dialogs;
    dialogs.expect(mtError, "Nosso Número não informado", mrOk)
        .expect(mtError, "bad allocation text", mrOk);
    QPushButton button("Excluir Baixa");
    int clicks = 0;
    bool throwStd = false;
    // The slot throws on every click. The second click switches to a standard exception to check
    // that its `what()` text is shown too.
    connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (throwStd)
            throw std::runtime_error("bad allocation text");
        throw platform::Error("Nosso Número não informado");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    throwStd = true;
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(dialogs.last().caption, QString("Erro"));
    QCOMPARE(dialogs.last().buttons, int(mbOK));

    // A failure in a timer (an event the loop delivers) is shown as well.
    dialogs.expect(mtError, "timer", mrOk);
    // The timer fires only when `processEvents` delivers it, and the exception thrown there must
    // end up as the third recorded box.
    QTimer::singleShot(0, this, [] { throw platform::Error("timer"); });
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.count(), 3);
    VERIFY_DIALOGS(dialogs);
}

// `Guarded` runs a callable at once, shows any `platform::Error` it throws, and returns whether it
// finished without one. `Guard` wraps a callable into a slot that does the same.
void TestDialogs::guardedCallbacks()
{
    ScriptedDialogs dialogs;
    dialogs.expect(mtError, "falhou", mrOk);
    QVERIFY(!platform::Guarded([] { throw platform::Error("falhou"); }));
    QVERIFY(platform::Guarded([] {}));

    // A wrapped slot with the signal's arguments.
    dialogs.expect(mtError, "7", mrOk);
    QPushButton button;
    button.setCheckable(true);
    // `toggled` passes a bool, which the wrapped lambda receives. It throws only when the button
    // is turned on.
    connect(&button, &QPushButton::toggled,
            platform::Guard([](bool on) { if (on) throw platform::Error("7"); }));
    button.setChecked(true); // emitted outside of any event delivery
    // A slot that ignores the signal's arguments.
    dialogs.expect(mtError, "8", mrOk);
    // The wrapped lambda takes no arguments although `clicked` passes one, so `Guard` must accept
    // slots that ignore the signal's arguments.
    connect(&button, &QPushButton::clicked, platform::Guard([] { throw platform::Error("8"); }));
    button.click();
    VERIFY_DIALOGS(dialogs);
}

// A custom `main` is needed because the boxes require `platform::Application`. The application
// name it sets becomes the caption of `ShowMessage` and `mtCustom` boxes.
int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestDialogs test;
    return QTest::qExec(&test, argc, argv);
}

namespace {
// A key as the windowing system delivers it to a window that had the focus
// when it was typed: queued, to whatever has the focus in that window.
void PostKey(QWidget *to, Qt::Key key, const QString &text = QString())
{
    // Press and release are posted rather than sent, so they queue behind events already waiting
    // and are delivered only when the event loop runs.
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}
} // namespace

// The same key sequence is run against a message box and an input box.
void TestDialogs::keysTypedAsABoxClosesReachTheNextControl_data()
{
    QTest::addColumn<bool>("inputBox");
    QTest::newRow("message box") << false;
    QTest::newRow("input box") << true;
}

// The Enter that closes a box and the keys typed right after it are all
// queued for the box. The keys after the Enter go, in order, to the control
// the window gave the focus to while the box was open; a box opened by one
// of them takes the keys that follow it.
void TestDialogs::keysTypedAsABoxClosesReachTheNextControl()
{
    QFETCH(bool, inputBox);
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    auto *third = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    for (QLineEdit *e : {first, second, third})
        layout->addWidget(e);
    window.show();
    window.activateWindow();
    // Focus changes only take effect in an active window, so the test waits until the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();

    // Enter in the second edit asks again, in a box of its own; "Sim" on it
    // moves on to the third edit.
    int asked = 0;
    // Enter in the second edit opens a second, nested confirmation. Yes moves focus to the third
    // edit, which is where "345" must land.
    QObject::connect(second, &QLineEdit::returnPressed, second, [&] {
        ++asked;
        if (MessageDlg(QStringLiteral("De novo?"), mtConfirmation, mbYes | mbNo) == mrYes)
            third->setFocus();
    });

    int shown = 0;
    // Only the first box posts keys. They are all queued to the box before any is delivered,
    // mimicking fast typing while it closes.
    platform::ScopedShownHook hook([&](QWidget *box) {
        if (++shown > 1)
            return; // the second box: the keys queued below answer it
        // Moving focus while the box is open makes the second edit the control the window returns
        // to, so the keys after the first Enter must land there.
        second->setFocus(); // the window moves on while the box is open
        // Keys go to the box's focused child if it has one; for the input box that is its edit.
        QWidget *to = box->focusWidget() ? box->focusWidget() : box;
        PostKey(to, Qt::Key_Return);
        for (QChar c : QStringLiteral("12"))
            PostKey(to, Qt::Key(c.unicode()), c);
        PostKey(to, Qt::Key_Return);   // opens the second box
        PostKey(to, Qt::Key_Return);   // "Sim" on it
        for (QChar c : QStringLiteral("345"))
            PostKey(to, Qt::Key(c.unicode()), c);
    });
    if (inputBox)
        QCOMPARE(InputBox(QStringLiteral("Baixa"), QStringLiteral("Informe o Nosso Numero do Título"),
                          QString()),
                 QString());
    else
        MessageDlg(QStringLiteral("Deseja incluir o titulo."), mtConfirmation, mbYes | mbNo);
    // Pumps events until no handed-off keys are pending and the third edit holds all three
    // characters, up to 100 rounds so a failure cannot hang the test.
    for (int i = 0; i < 100 && (platform::PendingHandOffKeys() > 0 || third->text().size() < 3); ++i)
        QCoreApplication::processEvents();
    QCOMPARE(second->text(), QStringLiteral("12"));
    QCOMPARE(asked, 1);
    QCOMPARE(third->text(), QStringLiteral("345"));
    QCOMPARE(first->text(), QString());
    // Focus ends on the third edit, moved there by the Yes answer to the nested box.
    QCOMPARE(QApplication::focusWidget(), third);
}

#include "test_dialogs.moc"
