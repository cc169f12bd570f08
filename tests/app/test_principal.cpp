/*
 * Tests the main window T_frmPrincipal: its start-up failure report, the caption and titles entry
 * chosen from Brimtal.ini, its menus, the windows and receipt its actions open, the exit question,
 * where Alt+letter goes, and how SIGTERM and SIGINT end it. init points the system directory at
 * one temporary directory kept for the whole object, so every test reads and writes the same
 * Brimtal.ini, which writeSettings replaces before the main window is built. Tests that touch data
 * open a TestDb and make it the connection with DefineConexao. ScriptedDialogs answers message
 * boxes in the order expected, and VERIFY_DIALOGS checks that every expected box was shown.
 */
#include "app/principal.h"
#include "controls/currency_edit.h"
#include "core/utils.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/form.h"
#include "platform/ui/mdi.h"
#include "platform/ui/scripted_dialogs.h"
#include "testdb.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include "platform/ui/modal.h"
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using platform::ScriptedDialogs;

#include "entry/proposta_simples.h"
#include "registers/edit_feriado.h"
#include "registers/edit_pracas.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <csignal>

namespace {
// A window that will not close (as a register whose changes the database
// refuses).
class JanelaQueRecusa : public platform::Form {
public:
    // canClose is false in every case, so this window stays open through any close, including the
    // exit, until the test deletes its frame.
    void FormCloseQuery(bool &canClose) override { canClose = false; }
};

// A clearing place typed and posted (moved away from), not yet written.
T_frmEditPracas *PracaPendente(T_frmPrincipal &principal)
{
    // The register opened by the menu is the active sub-window; anything other than the clearing
    // places register gives nullptr.
    principal.Pracas1->trigger();
    auto *w = qobject_cast<T_frmEditPracas *>(principal.mdiArea()->activeSubWindow()->widget());
    if (!w)
        return nullptr;
    // Incluir starts a new record and puts the focus on its field, which is where the keystrokes
    // land.
    w->_sbtnIncluir->click();
    QTest::keyClicks(QApplication::focusWidget(), "CENTRO");
    // Moving to the previous record and back posts the typed record into the window's data without
    // writing it, which is why the PRACAS count is still 0 afterwards.
    w->_sbtnAnterior->click();
    w->_sbtnProximo->click();
    return w;
}

// Alt+letter as the keyboard sends it: to the control that has the focus.
void Alt(Qt::Key key)
{
    // Sent to the focus widget rather than to the main window, so the shortcut is looked up from
    // where a real keyboard would start.
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
}

// The main menu whose popup is open, or nullptr.
QMenu *MenuAberto()
{
    // activePopupWidget is the popup currently open; the cast gives nullptr when none is open or
    // when it is not a QMenu.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}
} // namespace

class TestPrincipal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Truncate leaves only the given content, so no key from a previous test survives; a failed
    // open is recorded and only this helper returns.
    void writeSettings(const QByteArray &content)
    {
        QFile f(m_dir.filePath("Brimtal.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QString setting(const QString &key)
    {
        return platform::IniFile(m_dir.filePath("Brimtal.ini")).ReadString("Parametros do Sistema", key, "<none>");
    }

private slots:
    // Runs before each test slot, so tests that write no settings read whatever Brimtal.ini the
    // previous test left in the shared directory.
    void init() { DefineDiretorioSistema(m_dir.path()); }

    void startUpFailureShowsFiveLinesAndStops()
    {
        // With no [Inicio] section there is nothing to connect to, so FormCreate fails and shows
        // the report checked below.
        writeSettings("[Parametros do Sistema]\r\ncbSisCobranca=N\r\n");
        ScriptedDialogs dialogs;
        // answer(mrOk) takes whatever box comes, since only the text's shape is checked
        // afterwards.
        dialogs.answer(mrOk);
        T_frmPrincipal principal;
        QVERIFY(!principal.FormCreate());
        VERIFY_DIALOGS(dialogs);
        const QStringList lines = dialogs.last().text.split('\n');
        QCOMPARE(lines.size(), 5);
        // Only the first line, the error itself, is free; the four after it name the unit,
        // routine, module and routine in that order.
        QVERIFY(!lines[0].isEmpty());
        QCOMPARE(lines.mid(1), (QStringList{"Unidade: UTIL", "Rotina: Conecta", "Modulo: _frmPrincipal",
                                            "Rotina: Inicializa Sistema"}));
    }

    // The rows show the value is trimmed but compared case-sensitively: "S" and " S " choose the
    // collection caption, while "s" and a missing key keep the normal one.
    void collectionModeCaption_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("menu");
        const QString normal = QString::fromUtf8("Ravaduz Odivozozi ri Dazudovar Versão: 3.0");
        QTest::newRow("S") << QByteArray("S") << QString::fromUtf8("Sistema de Cobrança ") << "Proposta";
        QTest::newRow("s") << QByteArray("s") << normal << QString::fromUtf8("Entradade de Títulos");
        QTest::newRow("S between blanks") << QByteArray(" S ") << QString::fromUtf8("Sistema de Cobrança ") << "Proposta";
        QTest::newRow("missing") << QByteArray() << normal << QString::fromUtf8("Entradade de Títulos");
    }
    void collectionModeCaption()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, caption);
        QFETCH(QString, menu);
        TestDb db;
        QByteArray ini = "[Inicio]\r\nBase_Dados=" + db.path().toUtf8() + "\r\nUSER_NAME=SYSDBA\r\nPASSWORD=\r\n";
        // isNull marks the "missing" row, whose QByteArray is default-built, so no [Parametros do
        // Sistema] section is written at all.
        if (!value.isNull())
            ini += "[Parametros do Sistema]\r\ncbSisCobranca=" + value + "\r\n";
        writeSettings(ini);
        ScriptedDialogs dialogs;
        T_frmPrincipal principal;
        QVERIFY(principal.FormCreate());
        QVERIFY(Conexao().isOpen());
        principal.showMaximized();
        QCOMPARE(principal.windowTitle(), caption);
        QCOMPARE(principal.EntradadeTitulos1->text(), menu);
        // EscolheEntradaTitulos gives Cobranca exactly in the rows whose menu reads "Proposta".
        QCOMPARE(T_frmPrincipal::EscolheEntradaTitulos() == T_frmPrincipal::EntradaTitulos::Cobranca, menu == "Proposta");
        VERIFY_DIALOGS(dialogs);
        // Closed before the locals, db among them, are destroyed.
        Conexao().close();
    }

    void menusAndToolBar()
    {
        T_frmPrincipal principal;
        QStringList menus;
        for (QAction *a : principal.menuBar()->actions())
            menus << a->text();
        // Top-level menu texts in order, with their & letters, which the Alt+letter tests below
        // rely on.
        QCOMPARE(menus, (QStringList{"&Cadastros", "&Movimentos", QString::fromUtf8("&Relatório"), "&Sair"}));
        QCOMPARE(principal.Sacado1->text(), QString("Emitente"));
        QVERIFY(!principal.ProrrogacaodeTitulos1->isVisible());
        QVERIFY(!principal.Operacoes2->isVisible());
        QVERIFY(principal.Operacoes1->isVisible());
        QVERIFY(principal.Sair1->isEnabled());
    }

    void doubleClickTogglesTitlesEntry()
    {
        // An empty section leaves TIP_ENT_TITULOS absent, which gives PropostaSimples; the first
        // double-click writes "P", the second writes "1", which gives PropostaTitulos.
        writeSettings("[Parametros do Sistema]\r\n");
        T_frmPrincipal principal;
        principal.show();
        QCOMPARE(T_frmPrincipal::EscolheEntradaTitulos(), T_frmPrincipal::EntradaTitulos::PropostaSimples);
        QTest::mouseDClick(principal.mdiArea()->viewport(), Qt::LeftButton);
        QCOMPARE(setting("TIP_ENT_TITULOS"), QString("P"));
        QTest::mouseDClick(principal.mdiArea()->viewport(), Qt::LeftButton);
        QCOMPARE(setting("TIP_ENT_TITULOS"), QString("1"));
        QCOMPARE(T_frmPrincipal::EscolheEntradaTitulos(), T_frmPrincipal::EntradaTitulos::PropostaTitulos);
    }

    void actionsOpenNewWindowsEachTime()
    {
        // Each EntradadeTitulos1 trigger below follows a different setting (P, then 1, then
        // cbSisCobranca=S), and each opens a different entry window.
        writeSettings("[Parametros do Sistema]\r\nTIP_ENT_TITULOS=P\r\n");
        TestDb db;
        DefineConexao(db.connection());
        ScriptedDialogs dialogs;
        T_frmPrincipal principal;
        principal.show();
        principal.BaixaTitulos->trigger();
        // Triggered twice so the list holds two T_frmBaixaTitulos: an action opens a new window
        // even when one is already open.
        principal.BaixaTitulos->trigger();
        principal.Cedente1->trigger();
        principal.Sacado1->trigger();
        principal.Feriado1->trigger();
        principal.Pracas1->trigger();
        principal.Bancos1->trigger();
        principal.itulos1->trigger();
        principal.Operacoes1->trigger();
        principal.EntradadeTitulos1->trigger();
        GravaParametro("TIP_ENT_TITULOS", "1");
        principal.EntradadeTitulos1->trigger();
        GravaParametro("cbSisCobranca", "S");
        principal.EntradadeTitulos1->trigger();
        QStringList names;
        for (QMdiSubWindow *w : principal.mdiArea()->subWindowList())
            names << w->widget()->metaObject()->className();
        // Sorted because only which windows opened matters, not the order subWindowList gives
        // them; 12 triggers, 12 names.
        names.sort();
        QCOMPARE(names, (QStringList{"T_frmBaixaTitulos", "T_frmBaixaTitulos", "T_frmConsultasTitulos", "T_frmEditBancos",
                                     "T_frmEditCedente",
                                     "T_frmEditFeriado", "T_frmEditPracas", "T_frmEditSacado", "T_frmOperacoes", "TfEntradaSimples",
                                     "TfPropostaSimples", "TfPropostaTitulos"}));
        principal.mdiArea()->closeAllSubWindows();
        VERIFY_DIALOGS(dialogs);
    }

    void receiptFromMenuStartsWithCompanyAndZero()
    {
        TestDb db;
        DefineConexao(db.connection());
        T_frmPrincipal principal;
        QString payer;
        // Sentinels: a receipt that is never shown cannot pass as an amount of 0.
        double amount = -1;
        bool shown = false;
        // The hook runs for each widget shown; it ignores all but the receipt, reads its two
        // fields while it is up, then closes it.
        platform::ScopedShownHook hook([&](QWidget *w) {
            if (!w->inherits("TfrmRecibo"))
                return;
            shown = true;
            payer = w->findChild<QLineEdit *>("Edit1")->text();
            amount = w->findChild<TCurrencyEdit *>("edit2")->Value();
            qobject_cast<platform::Form *>(w)->Close();
        });
        QVERIFY(principal.Recibo1->isEnabled());
        principal.Recibo1->trigger();
        QVERIFY(shown);
        QCOMPARE(payer, QString("EMPRESA DE FOMENTO MERCANTIL"));
        QCOMPARE(amount, 0.0);
    }

    void exitQuestion()
    {
        T_frmPrincipal principal;
        principal.show();
        // A child window left open shows that answering No keeps every window, not just the main
        // one.
        QPointer<platform::Form> child = platform::OpenChildWindow<platform::Form>();
        QVERIFY(child);
        ScriptedDialogs dialogs;
        dialogs.expect(mtConfirmation, "Deseja realmente sair do sistema?", mrNo);
        QVERIFY(!principal.close());
        QVERIFY(principal.isVisible());
        QVERIFY(child && child->isVisible());
        QCOMPARE(principal.mdiArea()->subWindowList().size(), 1);
        dialogs.expect(mtConfirmation, "Deseja realmente sair do sistema?", mrYes);
        QVERIFY(principal.close());
        // The question offers only Yes and No.
        QCOMPARE(dialogs.last().buttons, TMsgDlgButtons(mbYes | mbNo));
        VERIFY_DIALOGS(dialogs);
    }

    // "Sair" closes the child windows through their own closing: a register
    // writes what is pending; a window that refuses keeps the program open.
    void exitClosesChildWindowsThroughTheirClosing()
    {
        TestDb db;
        DefineConexao(db.connection());
        ScriptedDialogs dialogs;
        T_frmPrincipal principal;
        principal.show();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QVERIFY(PracaPendente(principal));
        QCOMPARE(db.value("select count(*) from PRACAS").toInt(), 0);
        QPointer<platform::Form> recusa = platform::OpenChildWindow<JanelaQueRecusa>();
        dialogs.expect(mtConfirmation, "Deseja realmente sair do sistema?", mrYes);
        // Exit answered Yes still fails because JanelaQueRecusa refuses; the clearing places
        // register, closing first, has already written CENTRO as code 1.
        QVERIFY(!principal.close());
        QVERIFY(principal.isVisible());
        QVERIFY(recusa && recusa->isVisible());
        QCOMPARE(db.rows("select CODIGO, DESCRICAO from PRACAS"), (QList<QVariantList>{{1, "CENTRO"}}));
        // Deleting its frame takes the refusing window away, so the next exit closes the program.
        delete recusa->frame();
        dialogs.expect(mtConfirmation, "Deseja realmente sair do sistema?", mrYes);
        QVERIFY(principal.close());
        VERIFY_DIALOGS(dialogs);
    }

    // Alt+letter belongs to the window in front: its own "&Sair" closes a
    // register (never the program's exit question); a letter the window
    // has no control for still opens the main menu, and with no window open
    // the main menu has every letter.
    void altLetterInARegister()
    {
        TestDb db;
        DefineConexao(db.connection());
        ScriptedDialogs dialogs;
        T_frmPrincipal principal;
        principal.show();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        principal.Feriado1->trigger();
        QPointer<T_frmEditFeriado> registro =
            qobject_cast<T_frmEditFeriado *>(principal.mdiArea()->activeSubWindow()->widget());
        QVERIFY(registro);
        // No field of a register in browse mode takes the focus: it stays
        // on the frame, and the register is still the window in front.
        QVERIFY(!registro->isAncestorOf(QApplication::focusWidget()));
        // The tool bar's buttons never take it: Space typed now opens nothing.
        QVERIFY(!qobject_cast<QToolButton *>(QApplication::focusWidget()));
        // Space goes to the focus widget, or to the main window when none has it; the window count
        // staying 1 shows nothing was opened.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &principal, Qt::Key_Space);
        QCOMPARE(principal.mdiArea()->subWindowList().size(), 1);

        Alt(Qt::Key_S);
        // Deleted windows go only when deferred deletes run; without this the QPointer would still
        // hold the register.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registro);
        QVERIFY(principal.isVisible());
        VERIFY_DIALOGS(dialogs);

        QVERIFY(principal.mdiArea()->subWindowList().isEmpty());
        dialogs.expect(mtConfirmation, "Deseja realmente sair do sistema?", mrNo);
        // With no window open, Alt+S reaches the main menu's &Sair, which asks the exit question;
        // No keeps the program open.
        Alt(Qt::Key_S);
        QVERIFY(principal.isVisible());
        VERIFY_DIALOGS(dialogs);

        // The menu opened over a register, closed by Esc, leaves the focus
        // on the menu bar: the register is still the window in front.
        principal.Feriado1->trigger();
        registro = qobject_cast<T_frmEditFeriado *>(principal.mdiArea()->activeSubWindow()->widget());
        QVERIFY(registro);
        // Alt+M has no control in the register, so it opens the main menu's Movimentos1; Esc
        // closes it and the next Alt+S still reaches the register.
        Alt(Qt::Key_M);
        QVERIFY(MenuAberto());
        QCOMPARE(MenuAberto()->objectName(), QString("Movimentos1"));
        QTest::keyClick(MenuAberto(), Qt::Key_Escape);
        QVERIFY(!MenuAberto());
        Alt(Qt::Key_S);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registro);
        QVERIFY(principal.isVisible());
        VERIFY_DIALOGS(dialogs);
    }

    // The purchase entry: Alt+S saves and Alt+R recalculates through the
    // window's buttons; its two "&I" buttons share the letter, so Alt+I
    // moves between them and presses neither; "&Consultar Títulos" is
    // hidden, so Alt+C is the main menu's.
    void altLetterInThePurchaseEntry()
    {
        writeSettings("[Parametros do Sistema]\r\nTIP_ENT_TITULOS=P\r\n");
        TestDb db;
        DefineConexao(db.connection());
        ScriptedDialogs dialogs;
        T_frmPrincipal principal;
        principal.show();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        principal.EntradadeTitulos1->trigger();
        auto *entrada = qobject_cast<TfPropostaSimples *>(principal.mdiArea()->activeSubWindow()->widget());
        QVERIFY(entrada);
        QVERIFY(entrada->isAncestorOf(QApplication::focusWidget()));
        QSignalSpy recalcula(entrada->BitBtn1, &QPushButton::clicked);
        QSignalSpy salva(entrada->BitBtn3, &QPushButton::clicked);
        QSignalSpy simulacao(entrada->BitBtn4, &QPushButton::clicked);
        QSignalSpy salvaImprime(entrada->BitBtn6, &QPushButton::clicked);

        Alt(Qt::Key_R);
        QCOMPARE(recalcula.count(), 1);
        QVERIFY(!MenuAberto());
        Alt(Qt::Key_S);
        QCOMPARE(salva.count(), 1);
        QVERIFY(principal.isVisible());

        QWidget *antes = QApplication::focusWidget();
        Alt(Qt::Key_I);
        QWidget *primeiro = QApplication::focusWidget();
        QVERIFY(primeiro == entrada->BitBtn4 || primeiro == entrada->BitBtn6);
        QVERIFY(primeiro != antes);
        Alt(Qt::Key_I);
        QWidget *segundo = QApplication::focusWidget();
        QVERIFY(segundo == entrada->BitBtn4 || segundo == entrada->BitBtn6);
        QVERIFY(segundo != primeiro);
        Alt(Qt::Key_I);
        QCOMPARE(QApplication::focusWidget(), primeiro);
        QCOMPARE(simulacao.count() + salvaImprime.count(), 0);

        // The entry's "&Consultar Títulos" is hidden, so Alt+C opens the main menu's Cadastros1;
        // closing the menu changes no window or count.
        Alt(Qt::Key_C);
        QVERIFY(MenuAberto());
        QCOMPARE(MenuAberto()->objectName(), QString("Cadastros1"));
        MenuAberto()->close();
        QCOMPARE(principal.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(recalcula.count(), 1);
        QCOMPARE(salva.count(), 1);
        VERIFY_DIALOGS(dialogs);
    }

    // SIGTERM and SIGINT end the program as "Sair" does, without the
    // question and whatever is open (a menu, a window that refuses to
    // close): pending register changes are written, except a change to a
    // record another desk changed meanwhile, which is said on standard
    // error; no box waits.
    void signalsEndTheProgramAsExitDoes_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalsEndTheProgramAsExitDoes()
    {
        QFETCH(int, sinal);
        TestDb db;
        DefineConexao(db.connection());
        // Code 5 exists before any window loads, so the pending record below is written as the
        // next code, 6.
        db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (5, 'SANTOS')");
        ScriptedDialogs dialogs;
        QStringList relato;
        // The sink collects the unattended reports in relato instead of standard error; the
        // previous sink is kept to be put back afterwards.
        const platform::UnattendedSink anterior =
            platform::SetUnattendedSink([&relato](const QString &texto) { relato << texto; });
        T_frmPrincipal principal;
        principal.InstalaSinais();
        principal.show();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QVERIFY(PracaPendente(principal));
        // Another window edits clearing place 5, which another desk changes.
        principal.Pracas1->trigger();
        auto *outraJanela = qobject_cast<T_frmEditPracas *>(principal.mdiArea()->activeSubWindow()->widget());
        QVERIFY(outraJanela);
        // A second register edits code 5; the UPDATE below commits after this window loaded it, so
        // its save conflicts and the row keeps "SANTOS 2".
        outraJanela->_sbtnAlterar->click();
        QTest::keyClicks(QApplication::focusWidget(), "X");
        // (committed as another desk's save; test_sinal_estacoes does it
        // from another program)
        db.exec("UPDATE PRACAS SET DESCRICAO = 'SANTOS 2' WHERE CODIGO = 5");
        QPointer<platform::Form> recusa = platform::OpenChildWindow<JanelaQueRecusa>();
        recusa->setWindowTitle("Recusa");
        // A menu left open.
        QMenu *menu = principal.menuBar()->actions().constFirst()->menu();
        // A popup left open shows that the signal ends the program whatever is on screen.
        menu->popup(principal.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QApplication::activePopupWidget());

        // processEvents gives the event loop one pass after the signal before visibility is read.
        std::raise(sinal);
        QCoreApplication::processEvents();
        // Read before unattended mode and the sink are put back, and those are put back before any
        // check, because a failing QVERIFY returns at once and would leave them set.
        const bool visivel = principal.isVisible();
        platform::SetUnattended(false);
        platform::SetUnattendedSink(anterior);
        QVERIFY(!visivel);
        QVERIFY(!menu->isVisible());
        QCOMPARE(db.rows("select CODIGO, DESCRICAO from PRACAS order by CODIGO"),
                 (QList<QVariantList>{{5, "SANTOS 2"}, {6, "CENTRO"}}));
        // Exactly two reports: the conflict on code 5 and the refusing window closed without
        // saving.
        QVERIFY2(relato.size() == 2, qPrintable(relato.join("\n")));
        QVERIFY2(relato.contains("Não foi possível gravar o registro de código 5: outra estação alterou ou excluiu este "
                                 "registro depois que esta janela o carregou.\nNada foi gravado; a alteração feita "
                                 "nesta janela foi descartada."),
                 qPrintable(relato.join("\n")));
        QVERIFY(relato.contains("A janela \"Recusa\" foi fechada sem gravar o que ainda não estava gravado."));
        VERIFY_DIALOGS(dialogs);
    }
};

QTEST_MAIN(TestPrincipal)
#include "test_principal.moc"
