// A desk whose connection the server ended (as a server restarted, or an
// administrator, ends it): the action that meets it is told once, in
// Portuguese, that the server is not answering and that nothing was saved;
// the next action connects again by itself, the windows keep their lists,
// and what was not saved is saved once. The server ends the connection
// here at another desk's request (DELETE FROM MON$ATTACHMENTS), which the
// embedded engine does too; test_servidor_reiniciado stops the server.
// A commit whose answer is lost is made so through the commit's seam
// (DefineConfirmacaoNoBanco); a server that does not answer yet, by a
// connection pointed at a port where none listens.

#include "cedente_acme.h"
#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/consulta.h"
#include "core/transacao.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "movements/baixa_titulos.h"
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

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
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

// The commit of the next save gets no answer: the server ends the desk's
// connection right after it made the commit, or right before. It answers
// again at once, or only once volta() is called: until then the connection
// is opened again at a port where no server listens.
class CommitSemResposta {
public:
    CommitSemResposta(TestDb &db, bool feita, bool voltaJa) : m_db(db)
    {
        DefineConfirmacaoNoBanco([this, feita, voltaJa](QSqlDatabase &conexao) {
            if (m_usada)
                return conexao.commit() ? QSqlError() : conexao.lastError();
            m_usada = true;
            QSqlQuery minha(conexao);
            if (!minha.exec("SELECT CURRENT_CONNECTION FROM RDB$DATABASE") || !minha.next())
                return minha.lastError();
            const qlonglong id = minha.value(0).toLongLong();
            minha.finish();
            if (feita && !conexao.commit())
                return conexao.lastError();
            QSqlQuery outra(m_db.anotherConnection());
            if (!outra.exec(QString("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id)))
                return outra.lastError();
            if (!voltaJa)
                conexao.setDatabaseName("127.0.0.1/1:/nenhum/servidor.fdb");
            if (!feita)
                return conexao.commit() ? QSqlError() : conexao.lastError();
            // what the client says of the connection once the answer is lost
            QSqlQuery seguinte(conexao);
            seguinte.exec("SELECT 1 FROM RDB$DATABASE");
            return seguinte.lastError();
        });
    }
    ~CommitSemResposta()
    {
        DefineConfirmacaoNoBanco({});
        volta();
    }
    // The server answers again.
    void volta() { QSqlDatabase::database(m_db.connectionName(), false).setDatabaseName(m_db.databaseName()); }
    bool usada() const { return m_usada; }

private:
    TestDb &m_db;
    bool m_usada = false;
};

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
    void compraSemRespostaNaConfirmacao_data();
    void compraSemRespostaNaConfirmacao();
    void baixaSemRespostaNaConfirmacao_data();
    void baixaSemRespostaNaConfirmacao();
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
    QPointer<T_frmEditOperacao> w = AbreOperacaoDaAcme();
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

namespace {

// A purchase window with the assignor chosen, its list empty.
TfPropostaSimples *abreCompra()
{
    TfPropostaSimples *compra = AbrePropostaSimples();
    compra->RecebeCedente(CedenteAcme());
    compra->RadioGroup1->SetItemIndex(1);
    compra->DTEntrada->SetDate(QDate(2031, 5, 6));
    compra->EdtFator->SetValue(3);
    return compra;
}

// The titles stored, read at another desk (this desk's connection may be
// the lost one).
QList<QVariantList> titulosGravados(const QSqlDatabase &outra)
{
    QSqlQuery q(outra);
    q.exec("SELECT CODIGO_CEDENTE, NO_ADITIVO, VALOR_TITULO FROM MOVIMENTO_GERAL ORDER BY SEQUENCIAL");
    QList<QVariantList> linhas;
    while (q.next())
        linhas << QVariantList{q.value(0), q.value(1), q.value(2)};
    return linhas;
}

// A key pressed as the keyboard presses it: through the window system to
// the window in front (each key is an action of the user, after which the
// program tries again to connect to a server that did not answer).
void teclaF5()
{
    QVERIFY(foco());
    QTest::keyClick(foco()->window()->windowHandle(), Qt::Key_F5);
}

void listaTitulo(TfPropostaSimples *compra, ScriptedDialogs &dialogs, double valor)
{
    compra->DTVencimento->SetDate(QDate(2031, 6, 20));
    compra->EdtValor->SetValue(valor);
    compra->edt_cpf_cnpj->SetText("12345678909");
    compra->edt_cpf_cnpjExit();
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    compra->BitBtn9Click();
    compra->EdtValor->setFocus();
}

} // namespace

void TestConexaoPerdida::compraSemRespostaNaConfirmacao_data()
{
    QTest::addColumn<bool>("feita");
    QTest::addColumn<bool>("voltaJa");    // the server answers again at once
    QTest::addColumn<bool>("outroTitulo"); // a title added before the next save
    QTest::newRow("feita, o servidor responde") << true << true << false;
    QTest::newRow("não feita, o servidor responde") << false << true << false;
    QTest::newRow("feita, o servidor volta depois") << true << false << false;
    QTest::newRow("não feita, o servidor volta depois") << false << false << false;
    QTest::newRow("feita, a lista alterada depois") << true << false << true;
}

// The commit of a purchase gets no answer: the program asks the database
// whether it was made, at once when the server answers, else at the next
// F5 of the list, and the purchase is stored once. Made, the window does
// what it does after a save and says so; not made, nothing was saved and
// the list stays for the next F5.
void TestConexaoPerdida::compraSemRespostaNaConfirmacao()
{
    QFETCH(bool, feita);
    QFETCH(bool, voltaJa);
    QFETCH(bool, outroTitulo);
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    TfPropostaSimples *compra = abreCompra();
    listaTitulo(compra, dialogs, 700);
    QCOMPARE(compra->CDS.RecordCount(), 1);
    const QSqlDatabase outra = amb.db().anotherConnection();
    const QList<QVariantList> umaVez{{7, 1, 700.0}};
    const QString gravada = "a operação nº 1 do cedente 7 foi gravada";
    CommitSemResposta confirmacao(amb.db(), feita, voltaJa);

    if (voltaJa) {
        dialogs.expect(feita ? mtInformation : mtError,
                       MensagemConfirmacao(feita ? Confirmacao::Feita : Confirmacao::NaoFeita, gravada, false));
    } else {
        dialogs.expect(mtError, "O servidor do banco de dados não está respondendo: a conexão com ele foi perdida.\n"
                                "A gravação ficou sem resposta na confirmação. Ao gravar de novo, o programa pergunta "
                                "antes ao banco de dados se ela foi concluída: nada é gravado duas vezes.\nO programa "
                                "se conecta de novo por si na próxima ação, assim que o servidor responder.");
    }
    teclaF5();
    VERIFY_DIALOGS(dialogs);
    QVERIFY(confirmacao.usada());
    QCOMPARE(titulosGravados(outra), feita ? umaVez : QList<QVariantList>());
    QCOMPARE(compra->CDS.RecordCount(), feita && voltaJa ? 0 : 1);
    QCOMPARE(compra->Gravado, feita && voltaJa ? 1 : 0);
    if (feita && voltaJa) {
        QCOMPARE(compra->NumeroAditivo, 1);
        return;
    }

    if (!voltaJa) {
        // Still no answer: the next F5 says so and keeps the list.
        dialogs.expect(mtError, MensagemConfirmacao(Confirmacao::SemResposta, QString(), true));
        teclaF5();
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(compra->CDS.RecordCount(), 1);
        confirmacao.volta();
    }
    if (outroTitulo) {
        // The clerk types another title in.
        clica(compra->EdtValor);
        listaTitulo(compra, dialogs, 300);
        QCOMPARE(compra->CDS.RecordCount(), 2);
    }

    // The server answers: the next F5 asks first.
    if (outroTitulo)
        dialogs.expect(mtWarning, "A gravação anterior desta lista, que ficou sem resposta quando a conexão com o "
                                  "servidor do banco de dados caiu, foi concluída: a operação nº 1 do cedente 7 foi "
                                  "gravada com os títulos que a lista tinha então.\nA lista foi alterada depois disso "
                                  "e não foi gravada de novo: retire dela os títulos já gravados antes de gravá-la.");
    else if (feita)
        dialogs.expect(mtInformation, MensagemConfirmacao(Confirmacao::Feita, gravada, true));
    teclaF5();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(titulosGravados(outra), umaVez);
    QCOMPARE(compra->CDS.RecordCount(), outroTitulo ? 2 : 0);
    QCOMPARE(compra->Gravado, outroTitulo ? 0 : 1);
    if (!outroTitulo)
        QCOMPARE(compra->NumeroAditivo, 1);
}

void TestConexaoPerdida::baixaSemRespostaNaConfirmacao_data()
{
    QTest::addColumn<bool>("feita");
    QTest::newRow("feita") << true;
    QTest::newRow("não feita") << false;
}

// A partial payment whose commit got no answer, the server back only
// later: paid again, it is asked of the database first and taken once (a
// partial payment comes off the balance as the database holds it, so it
// would be taken twice). Made, the list is searched again and the receipt
// shown, as after any payment.
void TestConexaoPerdida::baixaSemRespostaNaConfirmacao()
{
    QFETCH(bool, feita);
    Ambiente amb;
    semeia(amb.db());
    const QString hoje = QDate::currentDate().toString("yyyy-MM-dd");
    amb.db().exec(QString("INSERT INTO MOVIMENTO_GERAL (NOSSO_NUMERO, NO_ADITIVO, CODIGO_CEDENTE, SACADOS, NUM_TITULO, "
                          "DATA_ENTRADA, DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, FATOR, COMPENSACAO, "
                          "STATUS, BAIXA) VALUES (10, 1, 7, 5, '1001', '%1', '%1', '%1', 1000, 1000, 3, 1, 'A', 'N')")
                      .arg(hoje));
    const QSqlDatabase outra = amb.db().anotherConnection();
    const auto saldo = [&outra] {
        QSqlQuery q(outra);
        q.exec("SELECT SALDO FROM MOVIMENTO_GERAL WHERE NOSSO_NUMERO = 10");
        return q.next() ? q.value(0).toDouble() : -1.0;
    };
    ScriptedDialogs dialogs;
    T_frmBaixaTitulos *w = movements::AbreBaixaTitulos();
    QList<double> recibos;
    w->ReciboHook = [&recibos](const QString &, double valor) { recibos << valor; };
    digita(w->_EdtNosso_Numero, "10");
    w->ComboBox1->setCurrentIndex(T_frmBaixaTitulos::BaixaParcialTipo);
    QCOMPARE(w->CDS->RecordCount(), 1);
    CommitSemResposta confirmacao(amb.db(), feita, false);

    const QString valor = "Valor - Sep. decimal (,)";
    dialogs.expectInput(valor, QString("300,00"));
    dialogs.expect(mtError, MensagemConfirmacao(Confirmacao::SemResposta, QString(), false));
    clica(w->SpeedButton2);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(confirmacao.usada());
    QCOMPARE(saldo(), feita ? 700.0 : 1000.0);
    // Paid again while the server still does not answer: nothing is asked.
    dialogs.expect(mtError, MensagemConfirmacao(Confirmacao::SemResposta, QString(), true));
    clica(w->SpeedButton2);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(recibos.isEmpty());

    confirmacao.volta();
    if (feita)
        dialogs.expect(mtInformation,
                       MensagemConfirmacao(Confirmacao::Feita, "o movimento \"Baixa Parcial\" foi gravado", true));
    else
        dialogs.expectInput(valor, QString("300,00"));
    clica(w->SpeedButton2);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(saldo(), 700.0);
    QCOMPARE(recibos, QList<double>{300.0});
    QCOMPARE(w->CDS->FieldByName("SALDO")->AsFloat(), 700.0);
}

QTEST_MAIN(TestConexaoPerdida)
#include "test_conexao_perdida.moc"
