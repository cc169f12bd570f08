// A desk whose connection the server ended (as a server restarted, or an
// administrator, ends it): the action that meets it is told once, in
// Portuguese, that the server is not answering and that nothing was saved;
// the next action connects again by itself, the windows keep their lists,
// and what was not saved is saved once. The server ends the connection
// here at another desk's request (DELETE FROM MON$ATTACHMENTS), which the
// embedded engine does too; test_servidor_reiniciado stops the server.

#include "cedente_acme.h"
#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/consulta.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "movements/edit_operacao.h"
#include "platform/data/dberror.h"
#include "platform/data/lookup.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/edit_cedente.h"
#include "registers/edit_sacado.h"
#include "ambiente.h"

#include <QLineEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

using platform::ScriptedDialogs;

namespace {

void semeia(TestDb &db)
{
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
            "CODIGO_NATUREZA, FATOR, VLFLOAT, TIPOCALCULO) VALUES (7, 'ACME FOMENTO LTDA', '11222333000181', "
            "'N', 'N', 1, 1, 3, 0, '0')");
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (5, 'MARIA DAS DORES', '12345678909')");
}

// Another desk has the server end this desk's connection.
void derruba(TestDb &db)
{
    QSqlQuery minha(Conexao());
    QVERIFY(minha.exec("SELECT CURRENT_CONNECTION FROM RDB$DATABASE") && minha.next());
    const qlonglong conexao = minha.value(0).toLongLong();
    minha.finish();
    QSqlQuery outra(db.anotherConnection());
    QVERIFY2(outra.exec(QString("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(conexao)),
             qPrintable(outra.lastError().text()));
}

const QString kNadaGravado = platform::lostConnectionMessage(platform::LostWork::NotSaved);

QString nomeDoEmitente(const QString &documento)
{
    const std::optional<QVariantList> linha =
        ConsultaLinha(QStringLiteral("SELECT NOME FROM SACADOS WHERE CGC = ?"), {documento});
    return linha ? linha->value(0).toString() : QString();
}

} // namespace

class TestConexaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cadastro();
    void compra();
    void correcaoDeTitulo();
};

// A change of an assignor is saved after the connection was ended: refused
// once, then saved by the next action, once; a register window opens again
// and the look-ups work.
void TestConexaoPerdida::cadastro()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    QCOMPARE(nomeDoEmitente("12345678909"), QString("MARIA DAS DORES"));
    TEditCadastro *cedentes = registers::AbreCadastroCedente();
    clica(cedentes->_sbtnAlterar);
    substitui(cedentes->findChild<QLineEdit *>("DBEdit2"), "ACME FOMENTO MERCANTIL");
    derruba(amb.db());

    dialogs.expect(mtError, kNadaGravado);
    clica(cedentes->_sbtnSalvar);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(cedentes->ClientDataSet1->ChangeCount(), 1);
    QCOMPARE(cedentes->ClientDataSet1->FieldByName("NOME")->AsString(), QString("ACME FOMENTO MERCANTIL"));

    // The next action: another register window opens with its list, the
    // look-ups answer.
    TEditCadastro *emitentes = registers::AbreCadastroSacado();
    QCOMPARE(emitentes->ClientDataSet1->RecordCount(), 1);
    QCOMPARE(nomeDoEmitente("12345678909"), QString("MARIA DAS DORES"));
    QCOMPARE(platform::preparedLookupCount(Conexao()), 1);
    QVERIFY(sai(emitentes));

    // The first window kept its list and its change, which is saved once.
    QCOMPARE(cedentes->ClientDataSet1->RecordCount(), 1);
    QVERIFY(sai(cedentes));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().rows("SELECT CODIGO, NOME FROM CEDENTES"),
             (QList<QVariantList>{{7, QString("ACME FOMENTO MERCANTIL")}}));
}

// A purchase saved after the connection was ended: not saved, the list
// kept; saved again, it is stored once (had the first save stored it, there
// would be two).
void TestConexaoPerdida::compra()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    TfPropostaSimples *compra = AbrePropostaSimples();
    compra->RecebeCedente(CedenteAcme());
    compra->RadioGroup1->SetItemIndex(1);
    compra->DTEntrada->SetDate(QDate(2031, 5, 6));
    compra->EdtFator->SetValue(3);
    compra->DTVencimento->SetDate(QDate(2031, 6, 20));
    compra->EdtValor->SetValue(700);
    compra->edt_cpf_cnpj->SetText("12345678909");
    compra->edt_cpf_cnpjExit();
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    compra->BitBtn9Click();
    QCOMPARE(compra->CDS.RecordCount(), 1);
    derruba(amb.db());

    dialogs.expect(mtError, kNadaGravado);
    compra->SalvarProposta();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(compra->CDS.RecordCount(), 1);

    compra->SalvarProposta();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(compra->CDS.RecordCount(), 0);
    QCOMPARE(amb.db().rows("SELECT CODIGO_CEDENTE, NO_ADITIVO, VALOR_TITULO FROM MOVIMENTO_GERAL"),
             (QList<QVariantList>{{7, 1, 700.0}}));
}

// A title corrected in the title editor, written when the window closes
// after the connection was ended: not written, the window stays with the
// correction when the user says so; closed again, it is written once.
void TestConexaoPerdida::correcaoDeTitulo()
{
    Ambiente amb;
    semeia(amb.db());
    amb.db().exec("INSERT INTO MOVIMENTO_GERAL (NO_ADITIVO, CODIGO_CEDENTE, SACADOS, NUM_TITULO, DATA_ENTRADA, "
                  "DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, FATOR, COMPENSACAO, STATUS, BAIXA) "
                  "VALUES (1, 7, 5, '1001', '2031-05-06', '2031-06-20', '2031-06-20', 700, 700, 3, 1, 'A', 'N')");
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = new T_frmEditOperacao;
    w->Chamador = QStringLiteral("Operacoes");
    w->NoAditivo = 1;
    w->CodigoCedente = 7;
    w->NomeCedente = QStringLiteral("ACME FOMENTO LTDA");
    w->DataEntrada = QDate(2031, 5, 6);
    w->MostrarCabecalho();
    platform::ShowChildWindow(w);
    w->DBGrid1DblClick();
    w->EdtValor->SetValue(750);
    w->_btnAlteraClick();
    QCOMPARE(w->CDS->ChangeCount(), 1);
    derruba(amb.db());

    dialogs.expect(mtConfirmation,
                   kNadaGravado + "\n\nFechar a janela mesmo assim? As alterações não gravadas serão perdidas.", mrNo);
    w->_btnFecharClick();
    VERIFY_DIALOGS(dialogs);
    QVERIFY(w);
    QCOMPARE(w->CDS->ChangeCount(), 1);

    w->_btnFecharClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(!w);
    QCOMPARE(amb.db().rows("SELECT VALOR_TITULO, SALDO FROM MOVIMENTO_GERAL"), (QList<QVariantList>{{750.0, 750.0}}));
}

QTEST_MAIN(TestConexaoPerdida)
#include "test_conexao_perdida.moc"
