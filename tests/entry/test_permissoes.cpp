// A database user without a right the purchase save needs, through the
// embedded engine and (scripts/ci-server.sh) through a Firebird server: the
// save says in Portuguese which right is missing, nothing is saved and the
// list stays for another attempt.

#include "entry_fixture.h"

#include "core/utils.h"
#include "entry/proposta_simples.h"

#include <QSqlDatabase>
#include <QtTest>

class TestPermissoes : public QObject {
    Q_OBJECT

private slots:
    void salvarSemDireitoAosGeradores();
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

QTEST_MAIN(TestPermissoes)
#include "test_permissoes.moc"
