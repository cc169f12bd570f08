#include "platform/text/error.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

using platform::EnterKey;
using platform::Form;
using platform::ScriptedDialogs;

namespace {

// A window with three edits, a combo box and three buttons.
class Janela : public Form {
public:
    explicit Janela(const QString &name = "Janela")
    {
        setObjectName(name);
        setWindowTitle(name);
        auto *layout = new QVBoxLayout(this);
        for (QLineEdit **e : {&Edit1, &Edit2, &Edit3}) {
            *e = new QLineEdit(this);
            layout->addWidget(*e);
        }
        Edit1->setObjectName("Edit1");
        Edit2->setObjectName("Edit2");
        Edit3->setObjectName("Edit3");
        Combo = new QComboBox(this);
        Combo->addItems({"Cheque", "Duplicata"});
        layout->addWidget(Combo);
        BtOk = new QPushButton("&Ok", this);
        BitBtn2 = new QPushButton("&Fechar", this);
        Outro = new QPushButton("Outro", this);
        layout->addWidget(BtOk);
        layout->addWidget(BitBtn2);
        layout->addWidget(Outro);
        connect(BtOk, &QPushButton::clicked, this, [this] { log << "BtOk"; });
        connect(BitBtn2, &QPushButton::clicked, this, [this] { log << "BitBtn2"; Close(); });
        connect(Outro, &QPushButton::clicked, this, [this] { log << "Outro"; });
        onKey(Qt::Key_F2, [this] { log << "F2"; });
        onKey(Qt::Key_F5, [this] { log << "F5"; });
        onKey(QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), [this] { log << "Ctrl+Del"; });
    }

    void FormCloseQuery(bool &canClose) override
    {
        log << "FormCloseQuery";
        canClose = allowClose;
    }
    void FormClose() override { log << "FormClose"; }

    QLineEdit *Edit1, *Edit2, *Edit3;
    QComboBox *Combo;
    QPushButton *BtOk, *BitBtn2, *Outro;
    QStringList log;
    bool allowClose = true;
};

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
}

// A key as the keyboard sends it: to the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The child-window protocol: a caller of one class, answered through an
// interface it hands to its child.
class Resposta {
public:
    virtual ~Resposta() = default;
    virtual void RecebeCodigo(int codigo) = 0;
};

class Busca : public Form {
public:
    Busca() { setSystemButtons(false); }
    void Confirma(int codigo)
    {
        if (Chamador == "Teste")
            if (auto *caller = CallerAs<Resposta>())
                caller->RecebeCodigo(codigo);
        Close();
    }
};

class Chamadora : public Form, public Resposta {
public:
    explicit Chamadora(QStringList *order) : m_order(order) { new QLineEdit(this); }
    void RecebeCodigo(int codigo) override { CodigoBusca = codigo; }
    void Seleciona()
    {
        auto *child = new Busca;
        child->SetCaller(this, "Teste");
        platform::ShowChildWindow(child);
        WaitForChild(child);
        m_order->append(objectName() + "=" + QString::number(CodigoBusca));
    }
    int CodigoBusca = 0;

private:
    QStringList *m_order;
};

} // namespace

class TestForm : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void enterWalksTheControls();
    void enterLeavesAnOpenPopupAlone();
    void enterPassedOnReachesTheControlToo();
    void enterPressesButtons();
    void functionKeysReachTheWindowFromAnyChild();
    void charactersTypedIntoAnEditAreNotShortcuts();
    void functionKeysOfTwoWindowsDoNotCollide();
    void leavingIsAMoveToAnotherControlOfTheWindow();
    void popupsBoxesMenusAndOtherWindowsAreNotLeaving();
    void messageBoxFromAnExitHandlerKeepsTheFocusOnTheControl();
    void realMessageBoxFromAnExitHandler();
    void focusGivenWhileItsBoxIsOpenIsNotLeftAfterIt();
    void exitHandlerThatRaisesKeepsTheFocusAndTheClickDoesNotAct();
    void enterHandlers();
    void closeQuestion();
    void windowWithoutSystemButtonsClosesOnlyThroughItsButtons();
    void eachCallerGetsItsOwnChildsAnswerAndWaitsEndLastInFirstOut();
    void childClosedWithoutConfirmationLeavesTheResults();
    void childWindowsInTheMdiArea();
    void showModal();
    void whatTheWindowOwnsIsSilentOnceTheWindowIsGone();
};

void TestForm::cleanup()
{
    platform::SetShownHook(nullptr);
    platform::SetMdiArea(nullptr);
}

void TestForm::enterWalksTheControls()
{
    Janela w;
    w.setEnterKey(EnterKey::NextControl);
    activate(&w);
    w.Edit1->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Edit2);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), w.Edit3);
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Combo);

    // A window that leaves Enter alone.
    w.setEnterKey(EnterKey::Normal);
    w.Edit1->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QVERIFY(w.log.isEmpty());
}

void TestForm::enterLeavesAnOpenPopupAlone()
{
    Janela w;
    w.setEnterKey(EnterKey::NextControl);
    activate(&w);
    w.Combo->setFocus();
    w.Combo->showPopup();
    QVERIFY(w.Combo->view()->isVisible());
    QTest::keyClick(w.Combo->view(), Qt::Key_Down);
    QTest::keyClick(w.Combo->view(), Qt::Key_Return);
    QVERIFY(!w.Combo->view()->isVisible());
    QCOMPARE(w.Combo->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), w.Combo);

    // A control with a popup of its own that leaves it the focus.
    w.Edit1->setFocus();
    w.setEnterKey(EnterKey::NextControlPassedOn);
    platform::SetPopupVisible(w.Edit1, true);
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    platform::SetPopupVisible(w.Edit1, false);
    // A drop-down window of the control that leaves it the focus.
    QFrame dropDown(w.Edit1, Qt::ToolTip | Qt::WindowDoesNotAcceptFocus);
    dropDown.show();
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    dropDown.hide();
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Edit2);
}

void TestForm::enterPassedOnReachesTheControlToo()
{
    Janela w;
    w.setEnterKey(EnterKey::NextControlPassedOn);
    activate(&w);
    int returns = 0;
    connect(w.Edit1, &QLineEdit::returnPressed, [&] { ++returns; });
    w.Edit1->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Edit2); // moved once, not twice
    QCOMPARE(returns, 1);
}

void TestForm::enterPressesButtons()
{
    Janela w;
    w.setEnterKey(EnterKey::NextControl);
    activate(&w);
    // A focused button is pressed by Enter.
    w.Outro->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(w.log, QStringList{"Outro"});
    QCOMPARE(QApplication::focusWidget(), w.Outro);

    // The default button takes Enter from an edit; Esc presses the cancel button.
    w.log.clear();
    w.setDefaultButton(w.BtOk);
    w.setCancelButton(w.Outro);
    w.Edit1->setFocus();
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    QCOMPARE(w.log, (QStringList{"BtOk", "Outro"}));
    QCOMPARE(QApplication::focusWidget(), w.Edit1);

    // A disabled default button leaves Enter to move on.
    w.log.clear();
    w.BtOk->setEnabled(false);
    press(Qt::Key_Return);
    QVERIFY(w.log.isEmpty());
    QCOMPARE(QApplication::focusWidget(), w.Edit2);
}

void TestForm::functionKeysReachTheWindowFromAnyChild()
{
    Janela w;
    activate(&w);
    // An application-wide shortcut on the same key does not take it from the window.
    QMainWindow other;
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), &other);
    shortcut->setContext(Qt::ApplicationShortcut);
    int stolen = 0;
    connect(shortcut, &QShortcut::activated, [&] { ++stolen; });

    for (QWidget *child : std::initializer_list<QWidget *>{w.Edit1, w.Combo, w.BtOk}) {
        child->setFocus();
        press(Qt::Key_F2);
        press(Qt::Key_F5);
    }
    w.Edit2->setFocus();
    w.Edit2->setText("abc");
    press(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.log, (QStringList{"F2", "F5", "F2", "F5", "F2", "F5", "Ctrl+Del"}));
    QCOMPARE(w.Edit2->text(), QString("abc")); // the key was consumed
    QCOMPARE(stolen, 0);
    // Keys without a handler go on to the control.
    press(Qt::Key_X);
    QCOMPARE(w.Edit2->text(), QString("abcx"));
}

void TestForm::charactersTypedIntoAnEditAreNotShortcuts()
{
    Janela w;
    auto *mascara = new TMaskEdit(&w);
    w.layout()->addWidget(mascara);
    w.onKey(Qt::Key_Plus, [&w] { w.log << "+"; });
    activate(&w);
    // Shortcuts of the window on plain characters.
    QStringList disparados;
    for (const QKeySequence &tecla : {QKeySequence(Qt::Key_1), QKeySequence(Qt::SHIFT | Qt::Key_A)}) {
        auto *atalho = new QShortcut(tecla, &w);
        connect(atalho, &QShortcut::activated, [&disparados, tecla] { disparados << tecla.toString(); });
    }

    for (QLineEdit *edit : {w.Edit1, static_cast<QLineEdit *>(mascara)}) {
        // An edit that takes text keeps its characters; the window's own key still acts.
        edit->setReadOnly(false);
        edit->clear();
        edit->setFocus();
        press(Qt::Key_1);
        QTest::keyClick(QApplication::focusWidget(), 'A', Qt::ShiftModifier);
        press(Qt::Key_Plus);
        QCOMPARE(edit->text(), QString("1A"));
        QCOMPARE(disparados, QStringList());
        QCOMPARE(w.log, QStringList{"+"});
        // A read-only edit leaves them to the shortcuts.
        edit->setReadOnly(true);
        press(Qt::Key_1);
        QTest::keyClick(QApplication::focusWidget(), 'A', Qt::ShiftModifier);
        QCOMPARE(edit->text(), QString("1A"));
        QCOMPARE(disparados, (QStringList{"1", "Shift+A"}));
        disparados.clear();
        w.log.clear();
    }
}

void TestForm::functionKeysOfTwoWindowsDoNotCollide()
{
    Janela a("A"), b("B");
    b.move(400, 0);
    activate(&a);
    a.Edit1->setFocus();
    b.show();
    press(Qt::Key_F2);
    activate(&b);
    b.Edit3->setFocus();
    press(Qt::Key_F2);
    press(Qt::Key_F5);
    QCOMPARE(a.log, QStringList{"F2"});
    QCOMPARE(b.log, (QStringList{"F2", "F5"}));
}

void TestForm::leavingIsAMoveToAnotherControlOfTheWindow()
{
    Janela w;
    QStringList exits;
    w.onExit(w.Edit1, [&] { exits << "Edit1"; });
    w.onExit(w.Edit2, [&] { exits << "Edit2"; });
    activate(&w);
    w.Edit1->setFocus();
    press(Qt::Key_Tab);                                    // Tab
    QCOMPARE(exits, QStringList{"Edit1"});
    press(Qt::Key_Backtab, Qt::ShiftModifier);             // Backtab
    QCOMPARE(exits, (QStringList{"Edit1", "Edit2"}));
    click(w.Edit3);                                        // mouse
    QCOMPARE(exits, (QStringList{"Edit1", "Edit2", "Edit1"}));
    QCOMPARE(QApplication::focusWidget(), w.Edit3);
    w.Edit2->setFocus();                                   // in code
    w.Edit1->setFocus();
    QCOMPARE(exits, (QStringList{"Edit1", "Edit2", "Edit1", "Edit2"}));
    // Enter as Tab leaves too.
    w.setEnterKey(EnterKey::NextControl);
    press(Qt::Key_Return);
    QCOMPARE(exits.size(), 5);
    QCOMPARE(exits.last(), QString("Edit1"));
    // A control disabled while it has the focus was not left by the user.
    w.Edit1->setFocus();
    exits.clear();
    w.Edit1->setEnabled(false);
    QVERIFY(QApplication::focusWidget() != w.Edit1);
    QVERIFY(exits.isEmpty());
}

void TestForm::popupsBoxesMenusAndOtherWindowsAreNotLeaving()
{
    Janela w;
    int exits = 0;
    w.onExit(w.Combo, [&] { ++exits; });
    w.onExit(w.Edit1, [&] { ++exits; });
    activate(&w);

    // The combo box's own popup.
    w.Combo->setFocus();
    exits = 0; // activating the window focused Edit1 first
    w.Combo->showPopup();
    QTest::keyClick(w.Combo->view(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), w.Combo);
    QCOMPARE(exits, 0);

    // A menu.
    w.Edit1->setFocus();
    exits = 0;
    QMenu menu;
    menu.addAction("Excluir Titulo Selecionado");
    menu.popup(w.Edit1->mapToGlobal(QPoint(0, 0)));
    QTest::keyClick(&menu, Qt::Key_Escape);
    QCOMPARE(exits, 0);

    // A message box shown for real and answered.
    platform::ScopedShownHook hook([](QWidget *box) {
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QMessageBox box(QMessageBox::Information, "Informação", "Informe o Nosso Numero do Título",
                    QMessageBox::Ok, &w);
    platform::ExecModal(&box);
    QApplication::setActiveWindow(&w);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QCOMPARE(exits, 0);

    // Another window, and back.
    Janela other("Outra");
    activate(&other);
    other.Edit2->setFocus();
    QCOMPARE(QApplication::focusWidget(), other.Edit2);
    QApplication::setActiveWindow(&w);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QCOMPARE(exits, 0);
}

void TestForm::messageBoxFromAnExitHandlerKeepsTheFocusOnTheControl()
{
    Janela w;
    ScriptedDialogs dialogs;
    int exits = 0, exitsOfEdit2 = 0;
    w.onExit(w.Edit1, [&] {
        ++exits;
        MessageDlg("CPF Inválido!", mtError, mbOK);
        w.Edit1->setFocus();
    });
    w.onExit(w.Edit2, [&] { ++exitsOfEdit2; });
    activate(&w);
    w.Edit1->setFocus();

    // The box is "open" while the focus goes elsewhere and comes back.
    dialogs.expect(mtError, "CPF Inválido!").during([&] {
        w.Edit3->setFocus();
        w.Edit2->setFocus();
    });
    press(Qt::Key_Tab);
    QCOMPARE(exits, 1);
    QCOMPARE(exitsOfEdit2, 0);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QCOMPARE(w.ActiveControl(), w.Edit1);

    // The next move fires the exit again, once.
    dialogs.expect(mtError, "CPF Inválido!");
    click(w.Edit3);
    QCOMPARE(exits, 2);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    VERIFY_DIALOGS(dialogs);
}

void TestForm::realMessageBoxFromAnExitHandler()
{
    Janela w;
    int exits = 0;
    w.onExit(w.Edit1, [&] {
        ++exits;
        MessageDlg("CPF Inválido!", mtError, mbOK);
        w.Edit1->setFocus();
    });
    QString shown;
    platform::ScopedShownHook hook([&](QWidget *box) {
        shown = static_cast<QMessageBox *>(box)->text();
        box->findChild<QPushButton *>("OK")->click();
    });
    activate(&w);
    w.Edit1->setFocus();
    press(Qt::Key_Tab);
    QApplication::setActiveWindow(&w); // the box closed: the window is active again
    QCOMPARE(shown, QString("CPF Inválido!"));
    QCOMPARE(exits, 1);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
}

// An exit handler asks in a real box and, once answered, sends the focus
// on to a third control while the window is not active yet. When the
// window is active again, the focus is in that control: the control the
// Tab was heading for was never entered, so it is not left either.
void TestForm::focusGivenWhileItsBoxIsOpenIsNotLeftAfterIt()
{
    Janela w;
    int exits2 = 0;
    w.onExit(w.Edit1, [&] {
        if (MessageDlg("Deseja incluir o Título na Proposta?", mtConfirmation, mbOK | mbCancel) == mrOk)
            w.Edit3->setFocus();
    });
    w.onExit(w.Edit2, [&] { ++exits2; });
    platform::ScopedShownHook hook([&](QWidget *box) { box->findChild<QPushButton *>("OK")->click(); });
    activate(&w);
    w.Edit1->setFocus();
    press(Qt::Key_Tab);
    QApplication::setActiveWindow(&w); // the box closed: the window is active again
    QCOMPARE(QApplication::focusWidget(), w.Edit3);
    QCOMPARE(w.ActiveControl(), w.Edit3);
    QCOMPARE(exits2, 0);
}

void TestForm::exitHandlerThatRaisesKeepsTheFocusAndTheClickDoesNotAct()
{
    Janela w;
    ScriptedDialogs dialogs;
    w.onExit(w.Edit1, [&] {
        if (w.Edit1->text().isEmpty())
            throw platform::Error("Fator não pode ser vazio.");
    });
    activate(&w);
    w.Edit1->setFocus();
    dialogs.expect(mtError, "Fator não pode ser vazio.");
    click(w.Outro);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QVERIFY(w.log.isEmpty()); // the button was not pressed
    QCoreApplication::processEvents();
    // Once the content is right the click acts.
    w.Edit1->setText("1");
    click(w.Outro);
    QCOMPARE(w.log, QStringList{"Outro"});
    VERIFY_DIALOGS(dialogs);
}

void TestForm::enterHandlers()
{
    Janela w;
    QStringList log;
    w.onEnter(w.Edit1, [&] { log << "enter Edit1"; });
    w.onExit(w.Edit1, [&] { log << "exit Edit1"; });
    w.onEnter(w.Edit2, [&] { log << "enter Edit2"; });
    activate(&w);
    w.Edit1->setFocus();       // the first control focused
    press(Qt::Key_Tab);
    QCOMPARE(log, (QStringList{"enter Edit1", "exit Edit1", "enter Edit2"}));
    // Coming back from another window enters nothing.
    log.clear();
    Janela other("Outra");
    activate(&other);
    QApplication::setActiveWindow(&w);
    QCOMPARE(QApplication::focusWidget(), w.Edit2);
    QVERIFY(log.isEmpty());
}

void TestForm::closeQuestion()
{
    auto *w = new Janela;
    QPointer<Janela> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    activate(w);
    w->allowClose = false;
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(w->log, QStringList{"FormCloseQuery"});
    w->allowClose = true;
    QSignalSpy closed(w, &Form::closed);
    w->Close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(w->log, (QStringList{"FormCloseQuery", "FormCloseQuery", "FormClose"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void TestForm::windowWithoutSystemButtonsClosesOnlyThroughItsButtons()
{
    // As an MDI child: no close box, no system menu (and so no Ctrl+F4).
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    platform::SetMdiArea(area);
    activate(&main);
    auto *child = new Janela;
    child->setSystemButtons(false);
    QPointer<Janela> childAlive(child);
    platform::ShowChildWindow(child);
    QMdiSubWindow *sub = child->subWindow();
    QVERIFY(sub);
    QVERIFY(!(sub->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!sub->systemMenu());
    child->Edit1->setFocus();
    press(Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(childAlive);
    click(child->BitBtn2); // its own button closes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!childAlive);
    platform::SetMdiArea(nullptr);

    // As a top-level window: a close request from the window system is refused.
    auto *w = new Janela;
    QPointer<Janela> alive(w);
    w->setSystemButtons(false);
    platform::ShowChildWindow(w);
    QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
    QCloseEvent fromWindowSystem;
    QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
    qApp->notify(w, &fromWindowSystem);
    QVERIFY(!fromWindowSystem.isAccepted());
    QVERIFY(w->log.isEmpty());
    click(w->BitBtn2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void TestForm::eachCallerGetsItsOwnChildsAnswerAndWaitsEndLastInFirstOut()
{
    QStringList order;
    Chamadora a(&order), b(&order);
    a.setObjectName("A");
    b.setObjectName("B");
    activate(&a);
    b.show();

    QList<QPointer<Busca>> children;
    bool callerDisabledDuringWait = false, callerRefusedToClose = false;
    platform::ScopedShownHook hook([&](QWidget *window) {
        auto *child = dynamic_cast<Busca *>(window);
        QVERIFY(child);
        children << child;
        if (children.size() == 1) {
            callerDisabledDuringWait = !a.isEnabled() && a.Concluido == 0 && a.IsWaiting();
            a.Close();
            callerRefusedToClose = a.isVisible();
            b.Seleciona(); // a second wait, started while the first one runs
            order << "hook 1 done";
        } else {
            // The first child answers and closes first...
            children[0]->Confirma(10);
            order << "child 1 closed";
            // ...yet A resumes only after B's wait has ended.
            children[1]->Confirma(20);
        }
    });
    a.Seleciona();
    QCOMPARE(order, (QStringList{"child 1 closed", "B=20", "hook 1 done", "A=10"}));
    QCOMPARE(a.CodigoBusca, 10);
    QCOMPARE(b.CodigoBusca, 20);
    QVERIFY(callerDisabledDuringWait);
    QVERIFY(callerRefusedToClose);
    QVERIFY(a.isEnabled());
    QCOMPARE(a.Concluido, (unsigned char)1);
    QVERIFY(!a.IsWaiting());
}

void TestForm::childClosedWithoutConfirmationLeavesTheResults()
{
    QStringList order;
    Chamadora a(&order);
    a.setObjectName("A");
    activate(&a);
    a.CodigoBusca = 7;
    QLineEdit *edit = a.findChild<QLineEdit *>();
    edit->setFocus();
    platform::ScopedShownHook hook([&](QWidget *window) {
        QCOMPARE(static_cast<Form *>(window)->Chamador, QString("Teste"));
        static_cast<Form *>(window)->Close();
    });
    a.Seleciona();
    QCOMPARE(a.CodigoBusca, 7);
    QCOMPARE(order, QStringList{"A=7"});
    QVERIFY(a.isEnabled());
    QCOMPARE(a.focusWidget(), edit); // the focus is back where it was
}

void TestForm::childWindowsInTheMdiArea()
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    platform::SetMdiArea(area);
    activate(&main);

    Janela *first = platform::OpenChildWindow<Janela>("Baixa");
    Janela *second = platform::OpenChildWindow<Janela>("Baixa");
    QVERIFY(first != second);
    QCOMPARE(area->subWindowList().size(), 2);
    QCOMPARE(area->activeSubWindow(), second->subWindow());
    QCOMPARE(platform::LatestInstance<Janela>::get(), second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->subWindow()->windowTitle(), QString("Baixa"));
    // A window keeps the size it was given, whatever its contents ask for;
    // one without a size of its own takes what its contents ask for.
    auto *dada = new Janela;
    dada->resize(second->sizeHint() + QSize(200, 150));
    platform::ShowChildWindow(dada);
    QCOMPARE(dada->size(), second->sizeHint() + QSize(200, 150));
    QCOMPARE(second->size(), second->sizeHint());
    dada->Close();

    // The focus entering a window makes it the active one, and moving
    // within it keeps it so.
    first->Edit1->setFocus();
    QCOMPARE(area->activeSubWindow(), first->subWindow());
    QVERIFY(first->subWindow()->windowState() & Qt::WindowActive);
    QVERIFY(!(second->subWindow()->windowState() & Qt::WindowActive));
    first->Edit2->setFocus();
    QCOMPARE(area->activeSubWindow(), first->subWindow());
    second->subWindow()->setFocus(); // the frame passes the focus on to the window's control
    QCOMPARE(area->activeSubWindow(), second->subWindow());
    QVERIFY(second->isAncestorOf(QApplication::focusWidget()));

    // Enter and the F-keys work the same in a child window.
    second->setEnterKey(EnterKey::NextControl);
    second->Edit1->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), second->Edit2);
    press(Qt::Key_F2);
    QCOMPARE(second->log, QStringList{"F2"});
    QVERIFY(first->log.isEmpty());

    // The latest instance is forgotten when it is freed, not when an older one is.
    QPointer<Janela> firstAlive(first);
    first->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!firstAlive);
    QCOMPARE(platform::LatestInstance<Janela>::get(), second);
    second->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(platform::LatestInstance<Janela>::get(), nullptr);
    QVERIFY(area->subWindowList().isEmpty());
}

void TestForm::showModal()
{
    Janela w("Recibo");
    connect(w.BtOk, &QPushButton::clicked, &w, [&w] { w.SetModalResult(mrOk); });
    int shown = 0;
    platform::ScopedShownHook hook([&](QWidget *window) {
        ++shown;
        QCOMPARE(window, &w);
        QVERIFY(w.IsModal());
        QCOMPARE(w.frame()->windowTitle(), QString("Recibo"));
        w.allowClose = false;
        w.SetModalResult(mrOk);       // refused by FormCloseQuery
        QVERIFY(w.isVisible());
        QCOMPARE(w.ModalResult(), int(mrNone));
        w.allowClose = true;
        QTest::keyClick(w.Edit1, Qt::Key_Escape); // Esc does not close it
        QVERIFY(w.isVisible());
        w.BtOk->click();
    });
    QCOMPARE(w.ShowModal(), int(mrOk));
    QCOMPARE(shown, 1);
    QVERIFY(!w.IsModal());
    QVERIFY(!w.isVisible());

    // Closed by other means: mrCancel.
    platform::SetShownHook([&](QWidget *) { w.Close(); });
    QCOMPARE(w.ShowModal(), int(mrCancel));
}

namespace {

// Tells, as it is destroyed, that it closed: as a data set does.
class Emissor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Emissor() override { emit fechou(); }
signals:
    void fechou();
};

class JanelaComDados : public platform::Form {
public:
    explicit JanelaComDados(QStringList *log) : m_log(log)
    {
        auto *dados = new Emissor(this);
        connect(dados, &Emissor::fechou, this, [this] { *m_log << nome(); });
    }
    ~JanelaComDados() override { *m_log << QStringLiteral("destruida"); }
    virtual QString nome() const { return QStringLiteral("janela"); }

private:
    QStringList *m_log;
};

} // namespace

// A window's lambda never runs after the window's own destructor: what the
// window owns is destroyed later, by QWidget, and its signals go nowhere.
void TestForm::whatTheWindowOwnsIsSilentOnceTheWindowIsGone()
{
    QStringList log;
    auto *w = new JanelaComDados(&log);
    QObject *dados = w->findChild<Emissor *>();
    bool destruido = false;
    connect(dados, &QObject::destroyed, [&destruido] { destruido = true; });
    delete w;
    QVERIFY(destruido);
    QCOMPARE(log, QStringList{QStringLiteral("destruida")});
}

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_form.moc"
