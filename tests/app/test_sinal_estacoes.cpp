// SIGTERM to a running program (this executable started again, its main
// loop running) while a box waits for an answer and a register edit is
// pending on a record another desk changed meanwhile: the program ends by
// itself, writes nothing over the other desk's change, and says on
// standard error what it did not save.

#include "app/principal.h"
#include "core/utils.h"
#include "other_desk.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal.h"
#include "registers/edit_pracas.h"
#include "testdb.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>

namespace {

int Estacao(const QString &, const QString &banco)
{
    TestDb db(TestDb::Existing{banco});
    DefineConexao(db.connection());
    QTemporaryDir dir;
    DefineDiretorioSistema(dir.path());
    T_frmPrincipal principal;
    principal.InstalaSinais();
    principal.show();
    QApplication::setActiveWindow(&principal);
    QTest::qWaitForWindowActive(&principal);
    principal.Pracas1->trigger();
    QMdiSubWindow *sub = principal.mdiArea()->activeSubWindow();
    auto *w = sub ? qobject_cast<T_frmEditPracas *>(sub->widget()) : nullptr;
    if (!w) {
        OtherDesk::tell("sem janela");
        return 1;
    }
    w->_sbtnAlterar->click();
    QTest::keyClicks(QApplication::focusWidget(), "X");
    // A real box, waiting for a person, when the signal comes.
    platform::ScopedShownHook aberta([](QWidget *janela) {
        if (qobject_cast<QMessageBox *>(janela))
            OtherDesk::tell("pronta");
    });
    QTimer::singleShot(0, [] { MessageDlg("Deseja continuar?", mtConfirmation, mbYes | mbNo); });
    const int resultado = QApplication::exec();
    T_frmPrincipal::FechaBanco();
    DefineDiretorioSistema(QString());
    return resultado;
}

} // namespace

class TestSinalEstacoes : public QObject {
    Q_OBJECT

private slots:
    void sinalComCaixaAbertaERegistroAlterado();
};

void TestSinalEstacoes::sinalComCaixaAbertaERegistroAlterado()
{
    TestDb db;
    db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (5, 'SANTOS')");
    OtherDesk desk("programa", db.databaseName());
    const QString linha = desk.readLine();
    QVERIFY2(linha == "pronta", qPrintable(linha + '\n' + desk.errors()));
    db.exec("UPDATE PRACAS SET DESCRICAO = 'SANTOS 2' WHERE CODIGO = 5");
    QCOMPARE(::kill(pid_t(desk.processId()), SIGTERM), 0);
    QCOMPARE(desk.finish(), 0);
    const QString erros = desk.errors();
    QVERIFY2(erros.contains("Fechada sem resposta: Deseja continuar?"), qPrintable(erros));
    QVERIFY2(erros.contains("Não foi possível gravar o registro de código 5: outra estação alterou ou excluiu"),
             qPrintable(erros));
    QCOMPARE(db.value("SELECT DESCRICAO FROM PRACAS WHERE CODIGO = 5").toString(), QString("SANTOS 2"));
}

DESKS_TEST_MAIN(TestSinalEstacoes, Estacao)
#include "test_sinal_estacoes.moc"
