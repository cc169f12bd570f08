/*
 * Checks the database schema that TestDb creates: keys the database assigns itself, how dates with
 * a time part compare, required columns, and reference rows. It also covers the unique key on
 * OPERACOES and the upgrade script that builds that table from the titles of an older database.
 * Each slot opens its own TestDb. The upgrade test closes the connection before starting the
 * script, then reopens it to read the result. The last test checks that accented text round-trips
 * as UTF-8.
 */
#include "testdb.h"

#include "platform/data/dberror.h"

#include <QProcess>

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
        // The two inserts are identical, so any difference in SEQUENCIAL and NOSSO_NUMERO can only
        // come from the database itself.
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
        // The literal '03/05/2013' is read month first, so it names 5 March. A stored time part of
        // 10:00 keeps that row from matching the plain date, while the midnight row on 6 March
        // matches.
        db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'COM HORA', '2013-03-05 10:00:00')");
        db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (2, 'SEM HORA', '2013-03-06')");
        QCOMPARE(db.value("SELECT COUNT(*) FROM FERIADOS WHERE DATA = '03/05/2013'").toInt(), 0);
        QCOMPARE(db.value("SELECT COUNT(*) FROM FERIADOS WHERE DATA = '03/06/2013'").toInt(), 1);
    }

    void requiredColumnsAndReferenceRows()
    {
        TestDb db;
        QSqlQuery q(db.connection());
        // An insert with only CODIGO and NOME must be refused, which means other CEDENTES columns
        // are required.
        QVERIFY(!q.exec("INSERT INTO CEDENTES (CODIGO, NOME) VALUES (1, 'X')"));
        // The schema creates one EMPRESA row and three TITULOS rows, the first two of kinds C and
        // D.
        QCOMPARE(db.value("SELECT COUNT(*) FROM EMPRESA").toInt(), 1);
        const auto kinds = db.rows("SELECT TIPO FROM TITULOS ORDER BY CODIGO");
        QCOMPARE(kinds.size(), 3);
        QCOMPARE(kinds[0][0].toString(), QString("C"));
        QCOMPARE(kinds[1][0].toString(), QString("D"));
    }

    // One operation number per assignor: the key refuses a repeated one,
    // from this connection or another desk's, whatever wrote the titles.
    void operationKeyRefusesRepeatedNumber()
    {
        TestDb db;
        db.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 1)");
        db.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 2)");
        db.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (8, 1)");
        // The same repeated pair (7, 1) is refused both from this connection and from a second
        // one, and each refusal is classified as a duplicate key.
        for (const QSqlDatabase &desk : {db.connection(), db.anotherConnection()}) {
            QSqlQuery q(desk);
            QVERIFY(!q.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 1)"));
            QCOMPARE(platform::classifyDbError(q.lastError()), platform::DbFailure::DuplicateKey);
        }
        QSqlQuery q(db.connection());
        // A row without NO_ADITIVO is refused, so the count stays at the three inserted above.
        QVERIFY(!q.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE) VALUES (9)")); // no number, no operation
        QCOMPARE(db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 3);
    }

    // An old database gets the table filled from its titles, once however
    // often the upgrade runs; its operations have no rates.
    void upgradeAddsTheOperationsTable()
    {
        TestDb db;
        db.exec("DROP TABLE OPERACOES");
        for (const char *values : {"7, 1", "7, 1", "7, 3", "8, 1"})
            db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, NO_ADITIVO) VALUES (%1)")
                        .arg(QLatin1String(values)));
        // A title with no operation number must not produce an operation row.
        db.exec("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE) VALUES (9)");
        // Closed so that the script can open the database file itself.
        db.connection().close(); // the script opens the file itself
        // Running the script twice must give the same rows: (7, 1) appears once although two
        // titles carry it.
        for (int run = 0; run < 2; ++run) {
            QProcess script;
            script.start("bash", {QStringLiteral(FACTORING_SOURCE_DIR "/scripts/upgrade-db.sh"), db.path()});
            QVERIFY(script.waitForFinished(120000));
            QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
                     script.readAllStandardError().constData());
        }
        QVERIFY(db.connection().open());
        QCOMPARE(db.rows("SELECT CODIGO_CEDENTE, NO_ADITIVO, COALESCE(POR_TITULO, '-') FROM OPERACOES "
                         "WHERE ADVALOREM IS NULL ORDER BY 1, 2"),
                 (QList<QVariantList>{{7, 1, "-"}, {7, 3, "-"}, {8, 1, "-"}}));
        QSqlQuery q(db.connection());
        // After the upgrade the key is in force, so (7, 3) is refused while a new number with
        // POR_TITULO set is accepted.
        QVERIFY(!q.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 3)"));
        QVERIFY(q.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO, POR_TITULO) VALUES (7, 4, 'S')"));
    }

    void textIsStoredAsUtf8()
    {
        TestDb db;
        // The doubled quote is the SQL escape for a single apostrophe, so the value read back
        // contains one apostrophe.
        db.exec(QString::fromUtf8("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'São João d''Aliança')"));
        QCOMPARE(db.value("SELECT DESCRICAO FROM PRACAS").toString(), QString::fromUtf8("São João d'Aliança"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
