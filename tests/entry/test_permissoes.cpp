// Database users with narrower rights, through the embedded engine and
// (scripts/ci-server.sh) through a Firebird server: a user without a right
// the purchase save needs is told in Portuguese which right is missing,
// nothing is saved and the list stays for another attempt; a user who may
// only read the registers saves purchases, and no title of it is stored for
// a record another desk is deleting.

#include "entry_fixture.h"

#include "core/referencias.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <stdexcept>

class TestPermissoes : public QObject {
    Q_OBJECT

private slots:
    void salvarSemDireitoAosGeradores();
    void salvarQuemSoLeOsCadastros();
};

// The user may read and write every table but not draw from the generators
// that number the titles (the USAGE right).
void TestPermissoes::salvarSemDireitoAosGeradores()
{
    Ambiente amb;
    const TestDb::User balcao = amb.db.restrictedUser();
    for (const char *tabela :
         {"MOVIMENTO_GERAL", "OPERACOES", "SACADOS", "CEDENTES", "BANCOS", "PRACAS", "FERIADOS", "EMPRESA"})
        amb.db.exec(QStringLiteral("GRANT ALL ON %1 TO USER %2").arg(QLatin1String(tabela), balcao.name));
    {
        QSqlDatabase balcaoDb = QSqlDatabase::addDatabase("QIBASE", "balcao");
        QVERIFY(Conecta(balcaoDb, amb.db.databaseName(), balcao.name, balcao.password));
        TfPropostaSimples *w = AbreJanela();
        EscolheCedente(w);
        ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
        ListaTitulo(w, Entrada.addDays(30), 500, CpfJose, "D", "2");

        amb.dialogs.expect(mtError, "Este usuário do banco de dados não tem permissão de uso (USAGE) do gerador "
                                    "GEN_MOVIMENTO_SEQUENCIAL.\n"
                                    "Peça ao responsável pelo banco de dados que lhe dê essa permissão.");
        Tecla(Qt::Key_F5);
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(w->CDS.RecordCount(), 2);
        QCOMPARE(w->Gravado, 0);
        QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 0);
        QCOMPARE(amb.db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);
        QVERIFY(!EmTransacao());

        // Given the right (read at the next connection), the same list is saved.
        for (const char *gerador : {"GEN_MOVIMENTO_SEQUENCIAL", "GEN_MOVIMENTO_NOSSO_NUMERO"})
            amb.db.exec(QStringLiteral("GRANT USAGE ON GENERATOR %1 TO USER %2")
                            .arg(QLatin1String(gerador), balcao.name));
        QVERIFY(Conecta(balcaoDb, amb.db.databaseName(), balcao.name, balcao.password));
        Tecla(Qt::Key_F5);
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(w->CDS.RecordCount(), 0);
        QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 2);
        DefineConexao(amb.db.connection());
        balcaoDb.close();
    }
    QSqlDatabase::removeDatabase("balcao");
}

// The user may read the registers (assignors, debtors, clearing places,
// banks) and write what a save writes: the save holds the assignor and the
// debtor all the same (the database's procedures hold them with their own
// rights). While another desk deletes the assignor the save waits for it,
// finds the assignor gone and stores nothing; with the assignor back, the
// same list is saved.
void TestPermissoes::salvarQuemSoLeOsCadastros()
{
    Ambiente amb;
    const TestDb::User balcao = amb.db.restrictedUser();
    for (const char *tabela : {"CEDENTES", "SACADOS", "PRACAS", "BANCOS", "FERIADOS", "EMPRESA"})
        amb.db.exec(QStringLiteral("GRANT SELECT ON %1 TO USER %2").arg(QLatin1String(tabela), balcao.name));
    for (const char *tabela : {"MOVIMENTO_GERAL", "OPERACOES"})
        amb.db.exec(QStringLiteral("GRANT ALL ON %1 TO USER %2").arg(QLatin1String(tabela), balcao.name));
    for (const char *gerador : {"GEN_MOVIMENTO_SEQUENCIAL", "GEN_MOVIMENTO_NOSSO_NUMERO"})
        amb.db.exec(
            QStringLiteral("GRANT USAGE ON GENERATOR %1 TO USER %2").arg(QLatin1String(gerador), balcao.name));
    {
        QSqlDatabase balcaoDb = QSqlDatabase::addDatabase("QIBASE", "balcao");
        QVERIFY(Conecta(balcaoDb, amb.db.databaseName(), balcao.name, balcao.password));
        {
            // By itself the user may not hold an assignor.
            QVERIFY(balcaoDb.transaction());
            QSqlQuery segura(balcaoDb);
            QVERIFY(!segura.exec("SELECT CODIGO FROM CEDENTES WITH LOCK"));
            balcaoDb.rollback();
        }
        TfPropostaSimples *w = AbreJanela();
        EscolheCedente(w);
        ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
        ListaTitulo(w, Entrada.addDays(30), 500, CpfJose, "D", "2");
        {
            HeldDesk exclusao(amb.db, "SEGURA_REGISTROS", [](QSqlDatabase &banco) {
                VerificaExclusao(CadastroReferido::Cedente, {{"CODIGO", 7}, {"NOME", "ACME FOMENTO LTDA"}}, banco);
                QSqlQuery exclui(banco);
                if (!exclui.exec("DELETE FROM CEDENTES WHERE CODIGO = 7"))
                    throw std::runtime_error(exclui.lastError().text().toStdString());
            });
            QVERIFY2(exclusao.error().isEmpty(), qPrintable(exclusao.error()));
            amb.dialogs.expect(mtError, "O cedente de código 7 não está cadastrado; outra estação pode tê-lo "
                                        "excluído.\nNada foi gravado.");
            Tecla(Qt::Key_F5);
            QVERIFY(exclusao.sawWait());
        }
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(w->CDS.RecordCount(), 2);
        QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 0);
        QCOMPARE(amb.db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);

        GravaCedente(amb.db, CedenteAcme());
        Tecla(Qt::Key_F5);
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(w->CDS.RecordCount(), 0);
        QCOMPARE(amb.db.rows("SELECT NUM_TITULO, CODIGO_CEDENTE, SACADOS, NO_ADITIVO FROM MOVIMENTO_GERAL "
                             "ORDER BY NUM_TITULO"),
                 (QList<QVariantList>{{"1", 7, 1, 1}, {"2", 7, 1, 1}}));
        DefineConexao(amb.db.connection());
        balcaoDb.close();
    }
    QSqlDatabase::removeDatabase("balcao");
}

QTEST_MAIN(TestPermissoes)
#include "test_permissoes.moc"
