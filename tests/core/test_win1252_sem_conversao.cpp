// A process where the Windows-1252 layer is not the one the driver calls:
// here the driver is loaded before anything else so that it binds straight
// to the Firebird client library. A database of character set NONE or
// WIN1252 must then be refused at connection, never read as UTF-8.

#include "banco_antigo.h"
#include "core/firebird_win1252.h"
#include "core/utils.h"
#include "platform/text/error.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSqlQuery>
#include <QTest>

#include <dlfcn.h>

class TestWin1252SemConversao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void bancoWindows1252Recusado_data();
    void bancoWindows1252Recusado();
    void bancoUtf8Abre();
};

namespace {
const QString Nome = "conecta-sem-conversao";
}

// The sanitizers' runtime refuses a library loaded with RTLD_DEEPBIND: there
// the driver cannot be kept from our entry points.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SemDeepBind = true;
#else
constexpr bool SemDeepBind = false;
#endif

void TestWin1252SemConversao::initTestCase()
{
    if (SemDeepBind)
        QSKIP("RTLD_DEEPBIND is not available under AddressSanitizer");
}

void TestWin1252SemConversao::cleanup()
{
    DefineConexao(QSqlDatabase());
    QSqlDatabase::removeDatabase(Nome);
}

void TestWin1252SemConversao::bancoWindows1252Recusado_data()
{
    QTest::addColumn<QByteArray>("conjunto");
    QTest::newRow("NONE") << QByteArray("NONE");
    QTest::newRow("WIN1252") << QByteArray("WIN1252");
}

void TestWin1252SemConversao::bancoWindows1252Recusado()
{
    QFETCH(QByteArray, conjunto);
    BancoAntigo banco(conjunto);
    QVERIFY(banco.valid());
    QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", Nome);
    try {
        Conecta(c, banco.databaseName(), "SYSDBA", banco.password());
        QFAIL("the database was opened");
    } catch (const platform::Error &e) {
        QCOMPARE(e.message(),
                 "O banco de dados " + banco.databaseName() + " guarda os textos em Windows-1252 (conjunto de caracteres "
                     + conjunto + "), mas a conversão desses textos não está ativa neste programa: a conexão foi "
                                  "recusada para que nenhum texto seja lido ou gravado com a codificação errada."
                                  "\nUnidade: UTIL\nRotina: Conecta");
    }
    QVERIFY(!c.isOpen());
    // The premise: the driver did open the database, without our layer.
    QVERIFY(!firebird::ConversaoWin1252Ativa());
}

// The databases this system makes (UTF8) need no conversion.
void TestWin1252SemConversao::bancoUtf8Abre()
{
    TestDb db;
    QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", Nome);
    QVERIFY(Conecta(c, db.databaseName(), "SYSDBA", TestDb::server().isEmpty() ? QString() : qEnvironmentVariable("ISC_PASSWORD")));
    ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'SÃO JOSÉ')");
    QCOMPARE(db.value("SELECT DESCRICAO FROM PRACAS WHERE CODIGO = 1").toString(), QString("SÃO JOSÉ"));
    c.close();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Bound to the client library first: the executable's entry points are
    // passed over.
    const QString driver = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/sqldrivers/libqsqlibase.so";
    if (!SemDeepBind && !dlopen(QFile::encodeName(driver).constData(), RTLD_NOW | RTLD_DEEPBIND)) {
        qCritical("%s", dlerror());
        return 1;
    }
    TestWin1252SemConversao test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_win1252_sem_conversao.moc"
