#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void databaseAssignsBothTitleKeys()
    {
        TestDb db;
        db.exec("INSERT INTO MOVIMENTO_GERAL (AREA, NO_ADITIVO, STATUS) VALUES ('1', 1, 'A')");
        db.exec("INSERT INTO MOVIMENTO_GERAL (AREA, NO_ADITIVO, STATUS) VALUES ('1', 1, 'A')");
        const auto r = db.rows("SELECT SEQUENCIAL, NOSSO_NUMERO FROM MOVIMENTO_GERAL ORDER BY SEQUENCIAL");
        QCOMPARE(r.size(), 2);
        QVERIFY(!r[0][0].isNull() && !r[0][1].isNull());
        QVERIFY(r[0][0] != r[1][0]);
        QVERIFY(r[0][1] != r[1][1]);
    }

    void holidayWithTimePartDoesNotMatchPlainDate()
    {
        TestDb db;
        db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'COM HORA', '2013-03-05 10:00:00')");
        db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (2, 'SEM HORA', '2013-03-06')");
        QCOMPARE(db.value("SELECT COUNT(*) FROM FERIADOS WHERE DATA = '03/05/2013'").toInt(), 0);
        QCOMPARE(db.value("SELECT COUNT(*) FROM FERIADOS WHERE DATA = '03/06/2013'").toInt(), 1);
    }

    void requiredColumnsAndReferenceRows()
    {
        TestDb db;
        QSqlQuery q(db.connection());
        QVERIFY(!q.exec("INSERT INTO CEDENTES (CODIGO, NOME) VALUES (1, 'X')"));
        QCOMPARE(db.value("SELECT COUNT(*) FROM EMPRESA").toInt(), 1);
        const auto kinds = db.rows("SELECT TIPO FROM TITULOS ORDER BY CODIGO");
        QCOMPARE(kinds.size(), 3);
        QCOMPARE(kinds[0][0].toString(), QString("C"));
        QCOMPARE(kinds[1][0].toString(), QString("D"));
    }

    void textIsStoredAsUtf8()
    {
        TestDb db;
        db.exec(QString::fromUtf8("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'São João d''Aliança')"));
        QCOMPARE(db.value("SELECT DESCRICAO FROM PRACAS").toString(), QString::fromUtf8("São João d'Aliança"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
