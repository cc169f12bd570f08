// The database shared by several desks: an older database brought up to
// date at connection, and two programs of one machine on one embedded file.

#include "core/utils.h"
#include "other_desk.h"
#include "platform/data/embedded_engine.h"
#include "platform/text/error.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A database as an older installation left it: no table of operations, no
// guard of documents, no balance kept by the settlements, two operations
// stored.
void TornaAntigo(TestDb &db)
{
    db.exec("DROP TABLE OPERACOES");
    db.exec("DROP TABLE GUARDA_DOCUMENTOS");
    db.exec("ALTER TABLE MOVIMENTO_GERAL DROP SALDO_BAIXADO");
    for (const char *titulo : {"('A1', 7, 1)", "('A2', 7, 1)", "('B1', 7, 2)"})
        db.exec(QString("INSERT INTO MOVIMENTO_GERAL (NUM_TITULO, CODIGO_CEDENTE, NO_ADITIVO) VALUES %1").arg(titulo));
}

// The second program: "abre" connects to the database through Conecta and
// says "aberta" (or the failure's message on one line), then waits for
// "fim" holding it open.
int Estacao(const QString &papel, const QString &banco)
{
    Q_UNUSED(papel);
    // As the program starts.
    platform::PrepareSharedEmbeddedEngine();
    QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "estacao");
    try {
        Conecta(c, banco, QString(), QString());
        QSqlQuery q(c);
        if (!q.exec("SELECT COUNT(*) FROM PRACAS"))
            throw platform::Error(q.lastError().text());
        OtherDesk::tell("aberta");
    } catch (const platform::Error &e) {
        OtherDesk::tell("falha " + QString(e.message()).replace(u'\n', u' '));
    }
    OtherDesk::hear();
    c.close();
    return 0;
}

QProcessEnvironment Ambiente(const QString &firebird, const QString &cache)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FIREBIRD");
    if (!firebird.isEmpty())
        env.insert("FIREBIRD", firebird);
    if (!cache.isEmpty())
        env.insert("XDG_CACHE_HOME", cache);
    return env;
}

QString MotorInstalado()
{
    for (const QString &d : QDir("/usr/lib").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists("/usr/lib/" + d + "/firebird/3.0/plugins/libEngine12.so"))
            return "/usr/lib/" + d + "/firebird/3.0";
    return QString();
}

} // namespace

class TestBancoEstacoes : public QObject {
    Q_OBJECT

private slots:
    void bancoAntigoAtualizadoAoConectar();
    void colunaNovaAcrescentada();
    void semPermissaoAvisa();
    void pastaDoMotorRecusada();
    void arquivoPresoPorOutroPrograma();
};

// Connected with the right to change it, the program brings an older
// database up to date (another desk connected meanwhile sees the tables):
// the operations stored are registered, a number another desk holds is
// refused by the key, and running it again changes nothing.
void TestBancoEstacoes::bancoAntigoAtualizadoAoConectar()
{
    TestDb db;
    TornaAntigo(db);
    QSqlDatabase outraEstacao = db.anotherConnection();
    DefineConexao(db.connection());
    QCOMPARE(AtualizaBanco(), QString());
    QCOMPARE(AtualizaBanco(), QString());
    QCOMPARE(db.rows("SELECT CODIGO_CEDENTE, NO_ADITIVO, COALESCE(POR_TITULO, '-') FROM OPERACOES ORDER BY 2"),
             (QList<QVariantList>{{7, 1, "-"}, {7, 2, "-"}}));
    QVERIFY(outraEstacao.transaction());
    QSqlQuery q(outraEstacao);
    QVERIFY(q.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 3)"));
    QVERIFY(outraEstacao.commit());
    QVERIFY(db.connection().transaction());
    QVERIFY(!QSqlQuery(db.connection()).exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 3)"));
    db.connection().rollback();
    QCOMPARE(ProximaOperacao(7), 4);
    // Both tables, and the titles' columns, as a new database makes them.
    TestDb nova;
    const QString colunas = "SELECT R.RDB$RELATION_NAME, R.RDB$FIELD_NAME, R.RDB$FIELD_POSITION, R.RDB$NULL_FLAG, "
                            "F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS R "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                            "WHERE R.RDB$RELATION_NAME IN ('OPERACOES', 'GUARDA_DOCUMENTOS', 'MOVIMENTO_GERAL') "
                            "ORDER BY 1, 3";
    QCOMPARE(db.rows(colunas), nova.rows(colunas));
    QVERIFY(TemSaldoBaixado());
    DefineConexao(QSqlDatabase());
}

// A database that has the tables of several desks but not the balance the
// settlements keep is brought up to date too.
void TestBancoEstacoes::colunaNovaAcrescentada()
{
    TestDb db;
    db.exec("ALTER TABLE MOVIMENTO_GERAL DROP SALDO_BAIXADO");
    DefineConexao(db.connection());
    QVERIFY(!TemSaldoBaixado());
    QCOMPARE(AtualizaBanco(), QString());
    QVERIFY(TemSaldoBaixado());
    DefineConexao(QSqlDatabase());
}

// A user without the right to change the database is told once, at start,
// what is left unguarded and which script brings it up to date.
void TestBancoEstacoes::semPermissaoAvisa()
{
    if (!TestDb::server().isEmpty())
        QSKIP("the test server knows no user without rights");
    TestDb db;
    TornaAntigo(db);
    for (const QString &tabela : {"MOVIMENTO_GERAL", "SACADOS", "PRACAS"})
        db.exec(QString("GRANT ALL ON %1 TO USER BALCAO").arg(tabela));
    QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "balcao");
    QVERIFY(Conecta(c, db.path(), "BALCAO", QString()));
    const QString aviso = AtualizaBanco();
    QVERIFY2(aviso.contains("os números de operação não são protegidos entre estações"), qPrintable(aviso));
    QVERIFY(aviso.contains("scripts/upgrade-db.sh"));
    QCOMPARE(db.value("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OPERACOES'").toInt(), 0);
    c.close();
    DefineConexao(QSqlDatabase());
    c = QSqlDatabase();
    QSqlDatabase::removeDatabase("balcao");
}

// The user's cache folder refuses the engine folder: a folder of the
// user's own in the temporary folder serves, and two programs share the file.
void TestBancoEstacoes::pastaDoMotorRecusada()
{
    if (!TestDb::server().isEmpty())
        QSKIP("embedded engine only");
    TestDb db;
    QTemporaryDir dir;
    QFile arquivo(dir.filePath("arquivo"));
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const QString recusada = dir.filePath("arquivo/cache"); // under a file: nothing can be made there
    OtherDesk a("abre", db.path(), Ambiente(QString(), recusada));
    QCOMPARE(a.readLine(), QString("aberta"));
    OtherDesk b("abre", db.path(), Ambiente(QString(), recusada));
    const QString linha = b.readLine();
    QVERIFY2(linha == "aberta", qPrintable(linha + '\n' + b.errors()));
    a.writeLine("fim");
    b.writeLine("fim");
    QCOMPARE(a.finish(), 0);
    QCOMPARE(b.finish(), 0);
}

// Another program holds the file alone (its engine runs in the Super
// mode): the second is told so in words first, the engine's text after.
void TestBancoEstacoes::arquivoPresoPorOutroPrograma()
{
    if (!TestDb::server().isEmpty())
        QSKIP("embedded engine only");
    const QString motor = MotorInstalado();
    if (motor.isEmpty())
        QSKIP("no installed engine");
    TestDb db;
    const QString arquivo = db.path();
    db.connection().close();
    OtherDesk a("abre", arquivo, Ambiente(motor, QString()));
    QCOMPARE(a.readLine(), QString("aberta"));
    OtherDesk b("abre", arquivo, Ambiente(motor, QString()));
    const QString linha = b.readLine();
    QVERIFY2(linha.startsWith("falha Outro programa desta máquina está com este banco de dados aberto de um modo que "
                              "não permite compartilhá-lo. Feche o outro programa e tente de novo, ou compartilhe o "
                              "banco de dados através do servidor Firebird"),
             qPrintable(linha));
    QVERIFY2(linha.contains("engine instance"), qPrintable(linha));
    a.writeLine("fim");
    b.writeLine("fim");
    QCOMPARE(a.finish(), 0);
    QCOMPARE(b.finish(), 0);
}

DESKS_TEST_MAIN(TestBancoEstacoes, Estacao)
#include "test_banco_estacoes.moc"
