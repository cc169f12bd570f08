// The look-ups that run per title or per day (ConsultaLinha): what they
// read when another desk commits, inside the system's transaction, inside a
// scope, after the connection is opened again, and the values they bind
// and return.

#include "core/consulta.h"
#include "core/utils.h"
#include "platform/data/lookup.h"
#include "platform/text/error.h"
#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestConsulta : public QObject {
    Q_OBJECT
private slots:
    void leOQueOutraMesaGravou();
    void dentroDaTransacaoLeOQueElaGravou();
    void valoresLigadosELidos();
    void conexaoAbertaDeNovo();
    void erroDoServidor();
    void transacaoMantidaNaoSeguraNada();
};

namespace {
const QString PorDocumento = QStringLiteral("SELECT CODIGO, NOME FROM SACADOS WHERE CGC = ?");
}

void TestConsulta::leOQueOutraMesaGravou()
{
    TestDb db;
    DefineConexao(db.connection());
    QSqlDatabase outra = db.anotherConnection();
    QVERIFY(!ConsultaLinha(PorDocumento, {QStringLiteral("52998224725")}));

    QSqlQuery(outra).exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (5, 'JOSE', '52998224725')");
    const auto linha = ConsultaLinha(PorDocumento, {QStringLiteral("52998224725")});
    QVERIFY(linha);
    QCOMPARE(*linha, (QVariantList{5, QStringLiteral("JOSE")}));
    QCOMPARE(platform::preparedLookupCount(Conexao()), 1); // the same statement, run again

    // inside a scope every look-up still reads the latest commit
    {
        platform::LookupScope escopo(Conexao());
        QCOMPARE(ConsultaLinha(QStringLiteral("SELECT MAX(CODIGO) FROM SACADOS"))->value(0).toInt(), 5);
        QSqlQuery(outra).exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (6, 'ANA', '1')");
        QCOMPARE(ConsultaLinha(QStringLiteral("SELECT MAX(CODIGO) FROM SACADOS"))->value(0).toInt(), 6);
    }
    // and no look-up holds a lock: the other desk deletes the rows at once
    QSqlQuery apaga(outra);
    QVERIFY2(apaga.exec("DELETE FROM SACADOS"), qPrintable(apaga.lastError().text()));
    QVERIFY(!ConsultaLinha(PorDocumento, {QStringLiteral("52998224725")}));
}

void TestConsulta::dentroDaTransacaoLeOQueElaGravou()
{
    TestDb db;
    DefineConexao(db.connection());
    IniciaTransacao();
    ExecutaSQL("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (9, 'NOVO', '123')");
    QCOMPARE(ConsultaLinha(PorDocumento, {QStringLiteral("123")})->value(0).toInt(), 9);
    CancelaTransacao();
    QVERIFY(!ConsultaLinha(PorDocumento, {QStringLiteral("123")}));
}

void TestConsulta::valoresLigadosELidos()
{
    TestDb db;
    DefineConexao(db.connection());
    db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'NATAL', '12/25/2013')");
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC, SALDO, DATA_CADASTRO) "
            "VALUES (3, 'JOSÉ DA CONCEIÇÃO', '99', 12.5, '03/05/2013 10:20:30')");
    // a date matches the day at midnight
    QCOMPARE(ConsultaLinha("SELECT CODIGO FROM FERIADOS WHERE DATA = ?", {QDate(2013, 12, 25)})->value(0).toInt(), 1);
    QVERIFY(!ConsultaLinha("SELECT CODIGO FROM FERIADOS WHERE DATA = ?", {QDate(2013, 12, 26)}));
    const auto linha = ConsultaLinha("SELECT CODIGO, NOME, SALDO, DATA_CADASTRO, ENDERECO, COUNT(*) OVER () "
                                     "FROM SACADOS WHERE NOME = ? AND CODIGO = ? AND SALDO = ?",
                                     {QStringLiteral("JOSÉ DA CONCEIÇÃO"), 3, 12.5});
    QVERIFY(linha);
    QCOMPARE(linha->value(0), QVariant(3));
    QCOMPARE(linha->value(1), QVariant(QStringLiteral("JOSÉ DA CONCEIÇÃO")));
    QCOMPARE(linha->value(2), QVariant(12.5));
    QCOMPARE(linha->value(3), QVariant(QDateTime(QDate(2013, 3, 5), QTime(10, 20, 30))));
    QVERIFY(linha->value(4).isNull());
    QCOMPARE(linha->value(5), QVariant(qlonglong(1)));
    // a null parameter matches nothing
    QVERIFY(!ConsultaLinha(PorDocumento, {QVariant()}));
}

void TestConsulta::conexaoAbertaDeNovo()
{
    TestDb db;
    DefineConexao(db.connection());
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'A', '1')");
    QVERIFY(ConsultaLinha(PorDocumento, {QStringLiteral("1")}));
    QSqlDatabase c = db.connection();
    c.close();
    QVERIFY(c.open());
    QCOMPARE(platform::preparedLookupCount(c), 0);
    QCOMPARE(ConsultaLinha(PorDocumento, {QStringLiteral("1")})->value(1).toString(), QStringLiteral("A"));
}

void TestConsulta::erroDoServidor()
{
    TestDb db;
    DefineConexao(db.connection());
    try {
        ConsultaLinha("SELECT NADA FROM SACADOS");
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        QVERIFY2(e.message().contains("NADA"), qPrintable(e.message()));
    }
}

// The look-ups keep one read-only transaction between runs: it must hold
// back no garbage collection (the engine counts it committed from the
// start) and must not keep the connection from closing.
void TestConsulta::transacaoMantidaNaoSeguraNada()
{
    TestDb db;
    DefineConexao(db.connection());
    const QString atual = QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
    const qlonglong mantida = ConsultaLinha(atual)->value(0).toLongLong();
    QCOMPARE(ConsultaLinha(atual)->value(0).toLongLong(), mantida); // kept, not one per run

    QSqlDatabase outra = db.anotherConnection();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(outra.transaction());
        QSqlQuery(outra).exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (%1, 'X', '%1')").arg(i + 1));
        QVERIFY(outra.commit());
    }
    auto naOutra = [&outra](const QString &sql) {
        QSqlQuery q(outra);
        if (!q.exec(sql) || !q.next())
            qFatal("%s", qPrintable(q.lastError().text()));
        return q.value(0).toLongLong();
    };
    QVERIFY(outra.transaction());
    QVERIFY2(naOutra("SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE") > mantida, "the kept transaction holds back the oldest active");
    QVERIFY(outra.commit());

    // closing the connection ends it: the attachment goes away
    const QString outras = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                          "WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    QVERIFY(outra.transaction());
    QCOMPARE(naOutra(outras), 1);
    QVERIFY(outra.commit());
    db.connection().close();
    QVERIFY(outra.transaction());
    QCOMPARE(naOutra(outras), 0);
    QVERIFY(outra.commit());
}

QTEST_MAIN(TestConsulta)
#include "test_consulta.moc"
