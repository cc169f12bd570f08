// A purchase followed to its end through the windows the main window opens:
// typed and saved in the purchase entry, found and settled in the settlement
// window, with the receipt of what was received.

#include "cedente_acme.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "entry/entrada_simples.h"
#include "entry/proposta_simples.h"
#include "movements/baixa_titulos.h"
#include "platform/data/gridmodel.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/scripted_dialogs.h"
#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_db_lookup.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

using platform::ScriptedDialogs;

class TestCompraBaixa : public QObject {
    Q_OBJECT
private slots:
    void compraSalvaEBaixada();
    void cobrancaSalvaEBaixada();
};

// Both windows are opened through the platform's MDI area, so it is created, shown and registered
// before any window opens; it is unregistered at the end because it is a local and would outlive
// nothing.
void TestCompraBaixa::compraSalvaEBaixada()
{
    QTemporaryDir dir;
    // Points the system directory at a temporary directory that is removed when the test returns,
    // and binds the program's connection to the fresh test database, whose tables start empty
    // apart from the assignor inserted next.
    DefineDiretorioSistema(dir.path());
    TestDb db;
    DefineConexao(db.connection());
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
            "CODIGO_NATUREZA, FATOR, VLFLOAT, TIPOCALCULO) VALUES (7, 'ACME FOMENTO LTDA', '11222333000181', "
            "'N', 'N', 1, 1, 3, 0, '0')");
    QMdiArea mdi;
    mdi.resize(1200, 800);
    mdi.show();
    platform::SetMdiArea(&mdi);
    // Every dialog the windows raise must be announced with expect before the action that raises
    // it; VERIFY_DIALOGS then checks that each announced dialog came and no other did.
    ScriptedDialogs dialogs;

    // The purchase: the assignor as its search answers, then two titles.
    TfPropostaSimples *compra = AbrePropostaSimples();
    // Hands the window the assignor with code 7, the same code as the row inserted above, so the
    // saved titles carry CODIGO_CEDENTE 7.
    compra->RecebeCedente(CedenteAcme());

    const QDate entrada(2013, 3, 4);
    struct Titulo {
        int tipo;
        QDate vencimento;
        double valor;
        const char *documento;
        const char *nome;
    };
    const Titulo titulos[] = {{0, QDate(2013, 4, 18), 1000.00, "12345678909", "MARIA DAS DORES"},
                              {1, QDate(2013, 5, 3), 1234.56, "52998224725", "JOSE D'AVILA"}};
    for (const Titulo &t : titulos) {
        compra->RadioGroup1->SetItemIndex(t.tipo);
        compra->DTEntrada->SetDate(entrada);
        compra->EdtFator->SetValue(3);
        compra->DTVencimento->SetDate(t.vencimento);
        compra->EdtValor->SetValue(t.valor);
        compra->edt_cpf_cnpj->SetText(t.documento);
        // The document is not in SACADOS, so the name field is left editable for a new debtor
        // instead of being filled read-only.
        compra->edt_cpf_cnpjExit(); // leaving the document: a new debtor's name is asked
        QVERIFY(!compra->edt_NomeSacado->isReadOnly());
        compra->edt_NomeSacado->setText(t.nome);
        // Announced before the click because BitBtn9Click raises the confirmation itself;
        // answering mrYes adds the title to CDS.
        dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
        compra->BitBtn9Click();
    }
    QCOMPARE(compra->CDS.RecordCount(), 2);
    compra->SalvarProposta();
    VERIFY_DIALOGS(dialogs);

    const auto salvos = db.rows("SELECT NO_ADITIVO, CODIGO_CEDENTE, SUB_TIP_TITULO, VALOR_TITULO, SALDO, "
                                "STATUS, DIAS, LIQUIDO FROM MOVIMENTO_GERAL ORDER BY DATA_VENCIMENTO");
    QCOMPARE(salvos.size(), 2);
    // The database had no operation yet, so the first saved purchase gets number 1.
    QCOMPARE(salvos[0][0].toInt(), 1);
    QCOMPARE(salvos[0][1].toInt(), 7);
    // Rows are ordered by due date, so row 0 is the title typed with tipo 0 and row 1 the one with
    // tipo 1.
    QCOMPARE(salvos[0][2].toString(), QString("C"));
    QCOMPARE(salvos[1][2].toString(), QString("D"));
    QCOMPARE(salvos[0][3].toDouble(), 1000.00);
    QCOMPARE(salvos[0][4].toDouble(), 1000.00);
    QCOMPARE(salvos[0][5].toString(), QString("A"));
    // From entry 04/03/2013 to due date 18/04/2013: 27 days left in March plus 18 in April gives
    // 45.
    QCOMPARE(salvos[0][6].toInt(), 45);
    QCOMPARE(salvos[0][7].toDouble(), 955.00); // simple interest: 1000 - 1000 x 3% x 45/30
    // No debtor existed before, so each of the two new documents registered exactly one.
    QCOMPARE(db.value("SELECT COUNT(*) FROM SACADOS").toInt(), 2);

    // The settlement of both titles on 20/05/2013.
    T_frmBaixaTitulos *baixa = movements::AbreBaixaTitulos();
    QString pagador;
    double recebido = 0;
    // The receipt is caught here instead of shown; the lambda keeps the payer and the value of the
    // last receipt.
    baixa->ReciboHook = [&](const QString &p, double v) {
        pagador = p;
        recebido = v;
    };
    baixa->DateEdit3->SetDate(QDate(2013, 5, 20));
    // The due-date range 01/04 to 31/05 covers both titles, 18/04 and 03/05.
    baixa->DateEdit1->SetDate(QDate(2013, 4, 1));
    baixa->DateEdit2->SetDate(QDate(2013, 5, 31));
    baixa->ComboBox1->setCurrentIndex(0); // Baixa Total
    baixa->SpeedButton1Click();
    QCOMPARE(baixa->GridModel->rowCount(), 2);
    // A click on the BAIXA cell of a row marks that row for settlement; both are marked before the
    // settlement runs.
    baixa->DBGrid1CellClick(0, "BAIXA");
    baixa->DBGrid1CellClick(1, "BAIXA");
    baixa->SpeedButton2Click();
    VERIFY_DIALOGS(dialogs);

    // The payment date is compared in month/day/year form: the 20/05/2013 set in DateEdit3.
    QCOMPARE(db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE STATUS = 'L' AND SALDO = 0 "
                      "AND DATA_PAGAMENTO = '05/20/2013'").toInt(), 2);
    // The receipt sums both titles: 1000.00 + 1234.56 = 2234.56.
    QCOMPARE(recebido, 2234.56);
    QCOMPARE(pagador, QString("ACME FOMENTO LTDA"));
    QCOMPARE(baixa->GridModel->rowCount(), 0); // searched again: nothing open is left

    mdi.closeAllSubWindows();
    platform::SetMdiArea(nullptr);
}

// The collection mode: three titles typed by the keyboard, one with a
// registered debtor's CPF, one with a CNPJ no debtor holds, one without a
// document; saved with F5, all three listed and settled.
void TestCompraBaixa::cobrancaSalvaEBaixada()
{
    QTemporaryDir dir;
    DefineDiretorioSistema(dir.path());
    TestDb db;
    DefineConexao(db.connection());
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
            "CODIGO_NATUREZA, VLFLOAT) VALUES (7, 'ACME FOMENTO LTDA', '11222333000181', 'N', 'N', 1, 1, 1)");
    // Debtor 5 holds the CPF of the first title, so only that title finds a debtor.
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (5, 'ROSA MARIA', '39053344705')");
    QMdiArea mdi;
    mdi.resize(1400, 900);
    mdi.show();
    // Key clicks go to QApplication::focusWidget, which only follows focus while the area is the
    // active window.
    QApplication::setActiveWindow(&mdi);
    platform::SetMdiArea(&mdi);
    ScriptedDialogs dialogs;
    const auto tecla = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    const auto digita = [](const QString &texto) { QTest::keyClicks(QApplication::focusWidget(), texto); };

    TfEntradaSimples *w = AbreEntradaSimples();
    w->EscolheCedente(7);
    w->edtCedente->setFocus();
    // F2 leaves the assignor and moves focus to the title type, the start of each title's cycle.
    tecla(Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
    w->EdtFator->setFocus();
    w->EdtFator->selectAll();
    digita("3");
    w->EscolheTipoTitulo(2);
    w->cbTipoTitulo->setFocus();
    // Due dates are counted from the day the test runs: 31, 60 and 85 days ahead.
    const QDate hoje = QDate::currentDate();
    const struct {
        QDate vencimento;
        QString valor, documento;
    } titulos[] = {{hoje.addDays(31), "1500", "39053344705"},
                   {hoje.addDays(60), "2250", "11444777000161"},
                   {hoje.addDays(85), "900", ""}};
    for (const auto &t : titulos) {
        tecla(Qt::Key_Tab); // the due date
        digita(t.vencimento.toString("ddMMyyyy"));
        tecla(Qt::Key_Tab);
        digita(t.valor);
        tecla(Qt::Key_Tab); // the document, the previous one all selected
        QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
        // The document field comes back with the previous document all selected, so Delete empties
        // it while typing replaces it.
        if (t.documento.isEmpty())
            tecla(Qt::Key_Delete);
        else
            digita(t.documento);
        // Announced before the Tab because leaving the document field raises the inclusion
        // confirmation.
        dialogs.expect(mtConfirmation, "Deseja incluir o Título na Proposta?", mrOk);
        tecla(Qt::Key_Tab);
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
    }
    QCOMPARE(w->CDS.RecordCount(), 3);
    tecla(Qt::Key_F5);
    VERIFY_DIALOGS(dialogs);
    // The title whose document is not registered, and the one without a document, both store
    // debtor 0.
    QCOMPARE(db.rows("SELECT SACADOS, VALOR_TITULO, STATUS FROM MOVIMENTO_GERAL ORDER BY DATA_VENCIMENTO"),
             (QList<QVariantList>{{5, 1500.0, "A"}, {0, 2250.0, "A"}, {0, 900.0, "A"}}));

    // Settled together; every title is in the list.
    T_frmBaixaTitulos *baixa = movements::AbreBaixaTitulos();
    double recebido = 0;
    baixa->ReciboHook = [&](const QString &, double v) { recebido = v; };
    // No date range is set here, yet all three titles are listed.
    baixa->SpeedButton1Click();
    QCOMPARE(baixa->GridModel->rowCount(), 3);
    for (int linha = 0; linha < 3; ++linha)
        baixa->DBGrid1CellClick(linha, "BAIXA");
    baixa->SpeedButton2Click();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE STATUS = 'L' AND SALDO = 0").toInt(), 3);
    // The receipt sums all three titles: 1500 + 2250 + 900 = 4650.
    QCOMPARE(recebido, 4650.0);

    mdi.closeAllSubWindows();
    platform::SetMdiArea(nullptr);
}

// Builds the test program's main, which runs each private slot in declaration order.
QTEST_MAIN(TestCompraBaixa)
#include "test_compra_baixa.moc"
