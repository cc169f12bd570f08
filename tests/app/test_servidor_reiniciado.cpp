// The Firebird server stopped under a desk and started again: while it is
// stopped every action says once, in Portuguese, that the server is not
// answering (and that nothing was saved); once it answers, the next action
// connects again by itself, the windows keep their lists, and what was not
// saved is saved once.
//
// Runs only through the server of scripts/ci-server.sh, which names in
// FACTORING_TEST_SERVER_CONTROL the script that stops and starts it; under
// the embedded engine (scripts/test.sh) it reports itself skipped. It runs
// alone (RUN_SERIAL): the other desks' tests would lose their connections.

#include "core/consulta.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/edit_cedente.h"
#include "registers/edit_sacado.h"
#include "ambiente.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QToolButton>

using platform::ScriptedDialogs;

namespace {

// Stops the server ("stop") or starts it again ("start"); returns once done.
void servidor(const QString &acao)
{
    QProcess controle;
    controle.start(qEnvironmentVariable("FACTORING_TEST_SERVER_CONTROL"), {acao});
    QVERIFY(controle.waitForFinished(120000));
    QVERIFY2(controle.exitStatus() == QProcess::NormalExit && controle.exitCode() == 0,
             controle.readAllStandardError().constData());
}

QString nomeDoEmitente(const QString &documento)
{
    const std::optional<QVariantList> linha =
        ConsultaLinha(QStringLiteral("SELECT NOME FROM SACADOS WHERE CGC = ?"), {documento});
    return linha ? linha->value(0).toString() : QString();
}

// Opens the debtors' register as the main window's menu does (a failure is
// shown by the default handler); the window, or null.
TEditCadastro *abreEmitentes()
{
    TEditCadastro *janela = nullptr;
    platform::Guarded([&janela] { janela = registers::AbreCadastroSacado(); });
    return janela;
}

} // namespace

class TestServidorReiniciado : public QObject {
    Q_OBJECT
private slots:
    void servidorParadoEReiniciado();
};

void TestServidorReiniciado::servidorParadoEReiniciado()
{
    if (TestDb::server().isEmpty() || qEnvironmentVariable("FACTORING_TEST_SERVER_CONTROL").isEmpty())
        QSKIP("needs the Firebird server of scripts/ci-server.sh, which this test stops and starts");
    Ambiente amb;
    amb.db().exec("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
                  "CODIGO_NATUREZA) VALUES (7, 'ACME FOMENTO LTDA', 'N', 'N', 1, 1)");
    amb.db().exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (5, 'MARIA DAS DORES', '12345678909')");
    ScriptedDialogs dialogs;
    QCOMPARE(nomeDoEmitente("12345678909"), QString("MARIA DAS DORES"));
    TEditCadastro *cedentes = registers::AbreCadastroCedente();
    clica(cedentes->_sbtnAlterar);
    substitui(cedentes->findChild<QLineEdit *>("DBEdit2"), "ACME FOMENTO MERCANTIL");

    servidor("stop");
    // Each action while it is stopped: told once, nothing saved.
    const QString nadaGravado = platform::lostConnectionMessage(platform::LostWork::NotSaved);
    for (int acao = 0; acao < 2; ++acao) {
        if (acao > 0)
            clica(cedentes->_sbtnAlterar);
        dialogs.expect(mtError, nadaGravado);
        clica(cedentes->_sbtnSalvar);
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(cedentes->ClientDataSet1->ChangeCount(), 1);
    }
    dialogs.expect(mtError, platform::lostConnectionMessage());
    QVERIFY(!abreEmitentes());
    VERIFY_DIALOGS(dialogs);

    servidor("start");
    // The next action connects again: the change is saved, once.
    clica(cedentes->_sbtnAlterar);
    clica(cedentes->_sbtnSalvar);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(cedentes->ClientDataSet1->ChangeCount(), 0);
    QCOMPARE(amb.db().rows("SELECT CODIGO, NOME FROM CEDENTES"),
             (QList<QVariantList>{{7, QString("ACME FOMENTO MERCANTIL")}}));
    // Register windows open, the first kept its list, the look-ups answer.
    TEditCadastro *emitentes = abreEmitentes();
    QVERIFY(emitentes);
    QCOMPARE(emitentes->ClientDataSet1->RecordCount(), 1);
    QCOMPARE(cedentes->ClientDataSet1->RecordCount(), 1);
    QCOMPARE(nomeDoEmitente("12345678909"), QString("MARIA DAS DORES"));
    VERIFY_DIALOGS(dialogs);
}

QTEST_MAIN(TestServidorReiniciado)
#include "test_servidor_reiniciado.moc"
