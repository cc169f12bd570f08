// SIGTERM to a running program (this executable started again, its main
// loop running) while a box waits for an answer and a register edit is
// pending on a record another desk changed meanwhile, or while a purchase is
// listed and not saved: the program ends by itself, writes nothing over the
// other desk's change, and says on standard error what it did not save.

#include "app/principal.h"
#include "cedente_acme.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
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

// Lists two titles of the assignor in the purchase entry, unsaved.
bool ListaProposta(T_frmPrincipal &principal)
{
    principal.ActionTitulos->trigger();
    QMdiSubWindow *sub = principal.mdiArea()->activeSubWindow();
    auto *w = sub ? qobject_cast<TfPropostaSimples *>(sub->widget()) : nullptr;
    if (!w)
        return false;
    w->RecebeCedente(CedenteAcme());
    for (const double valor : {1000.0, 234.56}) {
        w->CDS.Append();
        w->CDS.FieldByName("Dt_Entrada")->setAsDateTime(QDateTime(QDate(2013, 3, 4), QTime(0, 0)));
        w->CDS.FieldByName("Dt_Vencimento")->setAsDateTime(QDateTime(QDate(2013, 4, 18), QTime(0, 0)));
        w->CDS.FieldByName("Valor")->setAsFloat(valor);
        w->CDS.FieldByName("Liquido")->setAsFloat(valor);
        w->CDS.FieldByName("Cpf_cnpj")->setAsString("52998224725");
        w->CDS.FieldByName("Tipo")->setAsString("D");
        w->CDS.FieldByName("Dias")->setAsFloat(45);
        w->CDS.Post();
    }
    w->CalculaTotais();
    return true;
}

// The second program. Role "registro": a clearing place edited, and a box
// waiting; role "proposta": a purchase listed. Says "pronta" and runs.
int Estacao(const QString &papel, const QString &banco)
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
    if (papel == "proposta") {
        if (!ListaProposta(principal)) {
            OtherDesk::tell("sem janela");
            return 1;
        }
        QTimer::singleShot(0, [] { OtherDesk::tell("pronta"); });
        const int resultado = QApplication::exec();
        T_frmPrincipal::FechaBanco();
        DefineDiretorioSistema(QString());
        return resultado;
    }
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
    void sinalComPropostaNaoSalva();
};

void TestSinalEstacoes::sinalComCaixaAbertaERegistroAlterado()
{
    TestDb db;
    db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (5, 'SANTOS')");
    OtherDesk desk("registro", db.databaseName());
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

// The purchase listed is not saved (nobody answers "Deseja salvar
// proposta?"), and standard error says so with its titles and face total.
void TestSinalEstacoes::sinalComPropostaNaoSalva()
{
    TestDb db;
    OtherDesk desk("proposta", db.databaseName());
    const QString linha = desk.readLine();
    QVERIFY2(linha == "pronta", qPrintable(linha + '\n' + desk.errors()));
    QCOMPARE(::kill(pid_t(desk.processId()), SIGTERM), 0);
    QCOMPARE(desk.finish(), 0);
    const QString erros = desk.errors();
    QVERIFY2(erros.contains("Deseja salvar proposta?"), qPrintable(erros));
    QVERIFY2(erros.contains("A proposta não foi salva: 2 títulos do cedente ACME FOMENTO LTDA, valor de face "
                            "R$ 1.234,56."),
             qPrintable(erros));
    QCOMPARE(db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 0);
}

DESKS_TEST_MAIN(TestSinalEstacoes, Estacao)
#include "test_sinal_estacoes.moc"
