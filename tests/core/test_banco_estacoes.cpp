// The database shared by several desks: an older database brought up to
// date at connection, and two programs of one machine on one embedded file.

#include "core/utils.h"
#include "other_desk.h"
#include "platform/data/embedded_engine.h"
#include "platform/text/error.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

namespace {

// A database as an older installation left it: no table of operations, no
// guard of documents, no steps of the upgrade, no indexes on the documents'
// digits, no balance kept by the settlements, no procedure holding the
// registers' records; two operations stored.
void TornaAntigo(TestDb &db)
{
    for (const char *objeto : {"TABLE OPERACOES", "TABLE GUARDA_DOCUMENTOS", "TABLE ATUALIZACOES",
                               "INDEX IX_SACADOS_CGC_DIGITOS", "INDEX IX_SACADOS_CPF_DIGITOS",
                               "PROCEDURE SEGURA_REGISTROS"})
        db.exec(QString("DROP %1").arg(objeto));
    db.exec("ALTER TABLE MOVIMENTO_GERAL DROP SALDO_BAIXADO");
    for (const char *titulo : {"('A1', 7, 1)", "('A2', 7, 1)", "('B1', 7, 2)"})
        db.exec(QString("INSERT INTO MOVIMENTO_GERAL (NUM_TITULO, CODIGO_CEDENTE, NO_ADITIVO) VALUES %1").arg(titulo));
}

const QString OperacoesRegistradas = "SELECT CODIGO_CEDENTE, NO_ADITIVO FROM OPERACOES ORDER BY 1, 2";

// The program's upgrade at start, stopped at a point and killed there:
// "antes:TEXTO" stops before the first statement starting with TEXTO,
// "depois:TEXTO" before the one that follows it. Says "parada" and waits
// to be killed.
int AtualizaEPara(const QString &papel, const QString &banco)
{
    const bool depois = papel.startsWith("depois:");
    const QString texto = papel.section(u':', 1);
    TestDb db(TestDb::Existing{banco});
    DefineConexao(db.connection());
    bool viu = false;
    DefineAcompanhamentoAtualizacao([&](const QString &comando) {
        if (depois ? viu : comando.startsWith(texto)) {
            OtherDesk::tell("parada");
            OtherDesk::hear(); // killed meanwhile
            OtherDesk::tell("não foi parada");
        }
        viu = viu || comando.startsWith(texto);
    });
    OtherDesk::tell("terminou sem parar: " + AtualizaBanco());
    return 1;
}

// The second program: "abre" connects to the database through Conecta and
// says "aberta" (or the failure's message on one line), then waits for
// "fim" holding it open.
int Estacao(const QString &papel, const QString &banco)
{
    if (papel != "abre")
        return AtualizaEPara(papel, banco);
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
    void atualizacaoInterrompidaTerminaNoInicio_data();
    void atualizacaoInterrompidaTerminaNoInicio();
    void semPermissaoAvisa();
    void falhaDaAtualizacaoDizOMotivo();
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
    QCOMPARE(db.value("SELECT ETAPA FROM ATUALIZACOES").toString(), QString("OPERACOES REGISTRADAS"));
    QVERIFY(outraEstacao.transaction());
    QSqlQuery q(outraEstacao);
    QVERIFY(q.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 3)"));
    QVERIFY(outraEstacao.commit());
    QVERIFY(db.connection().transaction());
    QVERIFY(!QSqlQuery(db.connection()).exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 3)"));
    db.connection().rollback();
    QCOMPARE(ProximaOperacao(7), 4);
    // The tables, the titles' columns and the indexes as a new database makes them.
    TestDb nova;
    const QString colunas = "SELECT R.RDB$RELATION_NAME, R.RDB$FIELD_NAME, R.RDB$FIELD_POSITION, R.RDB$NULL_FLAG, "
                            "F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS R "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                            "WHERE R.RDB$RELATION_NAME IN ('OPERACOES', 'GUARDA_DOCUMENTOS', 'ATUALIZACOES', "
                            "'MOVIMENTO_GERAL') ORDER BY 1, 3";
    QCOMPARE(db.rows(colunas), nova.rows(colunas));
    const QString indices = "SELECT RDB$INDEX_NAME, RDB$EXPRESSION_SOURCE FROM RDB$INDICES "
                            "WHERE RDB$INDEX_NAME LIKE 'IX_SACADOS_%' ORDER BY 1";
    QCOMPARE(db.rows(indices), nova.rows(indices));
    // The procedure that holds the registers' records, with its rights.
    const QString procedimentos = "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                  "WHERE RDB$PROCEDURE_NAME STARTING WITH 'SEGURA_' ORDER BY 1";
    QCOMPARE(db.rows(procedimentos).size(), 1);
    QCOMPARE(db.rows(procedimentos), nova.rows(procedimentos));
    const QString direitos = "SELECT RDB$USER, RDB$PRIVILEGE, RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES "
                             "WHERE RDB$USER STARTING WITH 'SEGURA_' OR RDB$RELATION_NAME STARTING WITH 'SEGURA_' "
                             "ORDER BY 1, 2, 3";
    QCOMPARE(db.rows(direitos), nova.rows(direitos));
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

void TestBancoEstacoes::atualizacaoInterrompidaTerminaNoInicio_data()
{
    QTest::addColumn<QString>("parada");
    // The tables committed, the operations stored not yet registered.
    QTest::newRow("antes do registro") << "antes:INSERT INTO OPERACOES";
    // Registered and marked done, not yet committed.
    QTest::newRow("registro sem confirmar") << "depois:UPDATE OR INSERT INTO ATUALIZACOES";
    // The tables committed, not the indexes.
    QTest::newRow("antes dos indices") << "depois:COMMIT";
}

// The upgrade at start is killed midway while another desk (an older
// program, which knows nothing of OPERACOES) stores an operation: the next
// start registers every operation, that one too, and says nothing.
void TestBancoEstacoes::atualizacaoInterrompidaTerminaNoInicio()
{
    QFETCH(QString, parada);
    TestDb db;
    TornaAntigo(db);
    {
        OtherDesk atualizando(parada, db.databaseName());
        const QString linha = atualizando.readLine();
        QVERIFY2(linha == "parada", qPrintable(linha + '\n' + atualizando.errors()));
        QCOMPARE(db.rows(OperacoesRegistradas), QList<QVariantList>());
        db.exec("INSERT INTO MOVIMENTO_GERAL (NUM_TITULO, CODIGO_CEDENTE, NO_ADITIVO) VALUES ('C1', 7, 3)");
        QCOMPARE(::kill(pid_t(atualizando.processId()), SIGKILL), 0);
        QCOMPARE(atualizando.finish(), -1);
    }
    // The next start.
    DefineConexao(db.connection());
    QCOMPARE(AtualizaBanco(), QString());
    QCOMPARE(db.rows(OperacoesRegistradas), (QList<QVariantList>{{7, 1}, {7, 2}, {7, 3}}));
    QCOMPARE(db.value("SELECT COUNT(*) FROM ATUALIZACOES WHERE ETAPA = 'OPERACOES REGISTRADAS'").toInt(), 1);
    QCOMPARE(
        db.value("SELECT COUNT(*) FROM RDB$INDICES WHERE TRIM(RDB$INDEX_NAME) LIKE 'IX_SACADOS_%_DIGITOS'").toInt(), 2);
    // Up to date now: the start after it changes nothing.
    db.exec("INSERT INTO MOVIMENTO_GERAL (NUM_TITULO, CODIGO_CEDENTE, NO_ADITIVO) VALUES ('D1', 7, 4)");
    QCOMPARE(AtualizaBanco(), QString());
    QCOMPARE(db.rows(OperacoesRegistradas).size(), 3);
    DefineConexao(QSqlDatabase());
}

// What the warning says of an old database left as it was.
const QString AvisoEnquantoIsso =
    "\nEnquanto isso:\n"
    "- os números de operação não são protegidos entre estações: duas estações podem gravar duas operações com o "
    "mesmo número.\n"
    "- duas estações podem cadastrar o mesmo CPF/CNPJ duas vezes.\n"
    "- a busca de emitentes pelo CPF/CNPJ lê a tabela de emitentes inteira, mais devagar.\n"
    "- desfazer uma baixa devolve ao título o valor de face inteiro, não o saldo que a baixa levou.\n"
    "- as gravações de títulos prendem cedentes, emitentes, praças e bancos com as permissões do próprio usuário: "
    "quem só pode ler esses cadastros não grava títulos.\n";

// A user without the right to change the database is told once, at start,
// that it lacks that right, what is left unguarded and which script brings
// the database up to date.
void TestBancoEstacoes::semPermissaoAvisa()
{
    TestDb db;
    TornaAntigo(db);
    const TestDb::User balcao = db.restrictedUser();
    for (const char *tabela : {"MOVIMENTO_GERAL", "SACADOS", "PRACAS"})
        db.exec(QString("GRANT ALL ON %1 TO USER %2").arg(tabela, balcao.name));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "balcao");
        QVERIFY(Conecta(c, db.databaseName(), balcao.name, balcao.password));
        QCOMPARE(AtualizaBanco(),
                 "Este banco de dados ainda não está atualizado para o trabalho de várias estações, e este usuário "
                 "não tem permissão para atualizá-lo (falta a permissão de criar tabelas e índices no banco de "
                 "dados)."
                     + AvisoEnquantoIsso
                     + "Peça ao responsável pelo banco de dados que rode scripts/upgrade-db.sh.");
        QCOMPARE(db.value("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OPERACOES'").toInt(), 0);
        c.close();
    }
    DefineConexao(QSqlDatabase());
    QSqlDatabase::removeDatabase("balcao");
}

// Any other failure of the upgrade is said as such, with the database's
// reason (in Portuguese where it is known), not as a missing right.
void TestBancoEstacoes::falhaDaAtualizacaoDizOMotivo()
{
    if (!TestDb::server().isEmpty())
        QSKIP("the file is made read-only on this machine");
    TestDb db;
    TornaAntigo(db);
    db.connection().close();
    QProcess gfix;
    gfix.start("gfix", {"-mode", "read_only", db.path()});
    QVERIFY(gfix.waitForFinished(60000));
    QVERIFY2(gfix.exitCode() == 0, gfix.readAllStandardError().constData());
    QVERIFY(db.connection().open());
    DefineConexao(db.connection());
    QCOMPARE(AtualizaBanco(), "Este banco de dados ainda não está atualizado para o trabalho de várias estações: a "
                              "atualização feita ao conectar falhou.\n"
                              "Motivo: O banco de dados está no modo somente leitura: nada pode ser gravado nele."
                                  + AvisoEnquantoIsso
                                  + "O programa tenta de novo na próxima vez que for aberto; se o problema "
                                    "continuar, peça ao responsável pelo banco de dados que rode "
                                    "scripts/upgrade-db.sh.");
    DefineConexao(QSqlDatabase());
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
