// The SQL client data set against the embedded database: open with
// parameters, field settings by name, the change log and ApplyUpdates.

#include "platform/data/dberror.h"
#include "platform/data/lost_connection.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "held_desk.h"
#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace platform;

namespace {

// Runs the action and returns the message of the platform Error it throws, or a fixed marker when
// nothing is thrown, so a test can compare the text with QCOMPARE. Exceptions of any other type
// are not caught and pass through to the test.
QString raised(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

// Seeds keys 1 to 3. The tests below rely on these exact keys and descriptions, for example
// inserting key 2 or 3 again to get a duplicate-key refusal.
void seedPracas(TestDb &db)
{
    db.exec("insert into PRACAS (CODIGO, DESCRICAO) values (1, 'CENTRO')");
    db.exec("insert into PRACAS (CODIGO, DESCRICAO) values (2, 'NORTE')");
    db.exec("insert into PRACAS (CODIGO, DESCRICAO) values (3, 'SUL')");
}

// Reads the table straight from the database in key order, apart from any data set's cached rows,
// so it shows only what was really written.
QList<QVariantList> pracas(TestDb &db)
{
    return db.rows("select CODIGO, DESCRICAO from PRACAS order by CODIGO");
}

// Opens a data set on the seeded table with PRACAS as update table and CODIGO as key, so
// ApplyUpdates can write rows back. The cursor starts on the first row, key 1, which several tests
// edit or delete right away.
struct Pracas {
    SqlClientDataSet cds;
    explicit Pracas(TestDb &db)
    {
        cds.setConnection(db.connection());
        cds.setCommandText("select CODIGO, DESCRICAO from PRACAS order by CODIGO");
        cds.setUpdateTable("PRACAS");
        cds.setKeyFields("CODIGO");
        cds.Open();
    }
};

// Has the server end the connection, at another desk's request.
void endConnection(TestDb &db, QSqlDatabase &connection)
{
    // Reads this connection's id from the server, then deletes that attachment's row from the
    // monitoring table through a second connection, which makes the server end this one.
    QSqlQuery mine(connection);
    QVERIFY(mine.exec("select CURRENT_CONNECTION from RDB$DATABASE") && mine.next());
    const qlonglong id = mine.value(0).toLongLong();
    // Frees this query's result before the connection is ended beneath it.
    mine.finish();
    QSqlQuery other(db.anotherConnection());
    // Inside this void helper QVERIFY records a failure and returns from the helper only; the
    // calling test goes on.
    QVERIFY(other.exec(QString("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(id)));
}

// The commit of the first apply gets no answer: the server ends the
// connection right after it made the commit, or right before.
class CommitWithoutAnswer : public SqlClientDataSet {
public:
    // made chooses whether the first commit really reaches the database before the connection is
    // ended.
    CommitWithoutAnswer(TestDb &db, bool made) : m_db(db), m_made(made) {}

protected:
    // Only the first commit is faked; after it m_answered sends every commit to the base class.
    // With made true the real commit is done, the connection is ended, and the error the client
    // gives on its next statement is returned as the commit's result. With made false the
    // connection is ended first, so the base commit meets a dead connection and commits nothing.
    // If the real commit itself fails, its own error is returned and the connection is left up.
    QSqlError commitTransaction(QSqlDatabase &connection) override
    {
        if (m_answered)
            return SqlClientDataSet::commitTransaction(connection);
        m_answered = true;
        if (m_made && !connection.commit())
            return connection.lastError();
        endConnection(m_db, connection);
        if (!m_made)
            return SqlClientDataSet::commitTransaction(connection);
        // what the client says of the connection once the answer is lost
        QSqlQuery next(connection);
        next.exec("select 1 from RDB$DATABASE");
        return next.lastError();
    }

private:
    // The test database, used to reach a second connection when ending this one.
    TestDb &m_db;
    bool m_made;
    // Set by the first commit, so the loss happens once and the next ApplyUpdates commits
    // normally.
    bool m_answered = false;
};

} // namespace

// Each slot creates its own TestDb and data set; nothing is shared between slots.
class TestSqlClientDataSet : public QObject {
    Q_OBJECT
private slots:
    void openWithParameterOnDefaultConnection();
    void fieldSettingsSurviveReopening();
    void applyEditInsertDelete();
    void refusedRowStaysPending();
    void stopAtFirstErrorLeavesNothingHalfApplied();
    void joinsOpenTransaction();
    void cancelUpdates();
    void allowedChanges();
    void rowsWithoutKeyAreFoundByAllValues();
    void conflictsBetweenDesksAreToldApart();
    void joinedColumnsAreNotWritten();
    void rowChangedByAnotherUser();
    void refusalsHaveAKind_data();
    void refusalsHaveAKind();
    void commitWithoutAnswer_data();
    void commitWithoutAnswer();
};

void TestSqlClientDataSet::openWithParameterOnDefaultConnection()
{
    // This data set is never given a connection, so Open works on the default one.
    TestDb db(QSqlDatabase::defaultConnection);
    seedPracas(db);
    // Row 3 gets a null description, checked with IsNull after Next.
    db.exec("update PRACAS set DESCRICAO = null where CODIGO = 3");
    SqlClientDataSet cds;
    // The colon inside the literal 'a:b' is not taken as a parameter; only :MINIMO is bound, and
    // the literal is read back unchanged below.
    cds.setCommandText("select CODIGO, DESCRICAO, 'a:b' as LITERAL from PRACAS where CODIGO >= :MINIMO order by CODIGO");
    // Parameter names match without regard to case: "minimo" here and "MINIMO" below both bind
    // :MINIMO.
    cds.setParam("minimo", 2);
    cds.Open();
    // With MINIMO 2, keys 2 and 3 match, so two records.
    QCOMPARE(cds.RecordCount(), 2);
    QCOMPARE(cds.FieldByName("CODIGO")->DataType(), FieldType::Integer);
    // FieldByName also ignores case.
    QCOMPARE(cds.FieldByName("descricao")->DataType(), FieldType::String);
    QCOMPARE(cds.FieldByName("DESCRICAO")->Size(), 40);
    QCOMPARE(cds.FieldByName("CODIGO")->AsInteger(), 2);
    QCOMPARE(cds.FieldByName("DESCRICAO")->AsString(), QString("NORTE"));
    QCOMPARE(cds.FieldByName("LITERAL")->AsString(), QString("a:b"));
    cds.Next();
    QVERIFY(cds.FieldByName("DESCRICAO")->IsNull());
    cds.Close();
    // A parameter changed while the set is closed applies at the next Open: with 3, only key 3 is
    // left.
    cds.setParam("MINIMO", 3);
    cds.Open();
    QCOMPARE(cds.RecordCount(), 1);

    cds.Close();
    // An unknown column makes Open throw with the server's message, which names the column, and
    // leaves the data set closed.
    cds.setCommandText("select NOPE from PRACAS");
    const QString message = raised([&] { cds.Open(); });
    QVERIFY2(message.contains("NOPE"), qPrintable(message));
    QVERIFY(!cds.Active());
}

void TestSqlClientDataSet::fieldSettingsSurviveReopening()
{
    TestDb db;
    db.exec("insert into CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA, "
            "ADVALOREM, DATA_RENOVACAO, CGC) values (1, 'ACME', 'N', 'N', 1, 1, 1234.5, '2024-02-03', '12345678909')");
    SqlClientDataSet cds;
    cds.setConnection(db.connection());
    // Column names in the command are in mixed case; settings are matched to fields by name
    // without regard to case.
    cds.setCommandText("select CODIGO, NOME, advalorem, DATA_RENOVACAO, CGC from CEDENTES");
    // Settings are made before Open and applied to the fields Open creates; each setter returns
    // the setting, so calls chain. With ",0.00" the value 1234.5 is shown as 1.234,50.
    cds.fieldSetting("ADVALOREM").setDisplayFormat(",0.00").setDisplayLabel("AdValorem");
    cds.fieldSetting("data_renovacao").setDisplayFormat("dd/mm/yyyy");
    // The edit mask formats the stored digits for display: 12345678909 is shown as 123.456.789-09.
    cds.fieldSetting("CGC").setEditMask("999.999.999-99;0;_").setDisplayLabel("CNPJ/CPF");
    cds.fieldSetting("CODIGO").setRequired(true).setVisible(false);
    cds.Open();
    Field *adv = cds.FieldByName("ADVALOREM");
    QCOMPARE(adv->DisplayText(), QString("1.234,50"));
    QCOMPARE(adv->DisplayLabel(), QString("AdValorem"));
    QCOMPARE(cds.FieldByName("DATA_RENOVACAO")->DisplayText(), QString("03/02/2024"));
    QCOMPARE(cds.FieldByName("DATA_RENOVACAO")->AsDate(), QDate(2024, 2, 3));
    QCOMPARE(cds.FieldByName("CGC")->DisplayText(), QString("123.456.789-09"));
    QVERIFY(!cds.FieldByName("CODIGO")->Visible());
    cds.Close();
    // Reopening keeps the same Field objects, so pointers taken earlier stay valid and still carry
    // their settings.
    cds.Open();
    QCOMPARE(cds.FieldByName("ADVALOREM"), adv); // same field object after reopening
    QCOMPARE(adv->DisplayText(), QString("1.234,50"));
    QVERIFY(cds.FieldByName("CODIGO")->Required());
    // A setting changed while the set is open is pushed to its field by applyFieldSettings: the
    // four-decimal format turns 1234.5 into 1.234,5000.
    cds.fieldSetting("ADVALOREM").setDisplayFormat("##,##0.0000");
    cds.applyFieldSettings();
    QCOMPARE(adv->DisplayText(), QString("1.234,5000"));
}

void TestSqlClientDataSet::applyEditInsertDelete()
{
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    // The cursor starts on key 1; this edit becomes a modification in the change log.
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("CENTRO NOVO");
    cds.Post();
    QCOMPARE(cds.RowUpdateStatus(), usModified);
    QVERIFY(cds.Locate("CODIGO", 2));
    // Deleting a row that came from the database logs a deletion.
    cds.Delete();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(4);
    cds.FieldByName("DESCRICAO")->setAsString("LESTE");
    cds.Post();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(5);
    cds.FieldByName("DESCRICAO")->setAsString("OESTE");
    cds.Post();
    // Editing a row that is still a pending insert changes that insert, so OESTE 2 is written in
    // one insert and no modification is logged.
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("OESTE 2"); // still one insert
    cds.Post();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(6);
    cds.Post();
    // After Post the cursor is on key 6; deleting it drops its insert from the log.
    cds.Delete(); // an insert deleted before applying is never written
    cds.Append(); // left in insert mode: ApplyUpdates posts it
    cds.FieldByName("CODIGO")->setAsInteger(7);
    // Four changes: modify key 1, delete key 2, insert 4 and insert 5. Key 7 is still being
    // inserted and not yet posted, so it is not counted.
    QCOMPARE(cds.ChangeCount(), 4);
    QCOMPARE(pracas(db).size(), 3); // nothing written yet

    // ApplyUpdates returns the number of refused changes; 0 means everything was written and the
    // log is empty. With -1 it goes on past refusals (see refusedRowStaysPending), while with 0 it
    // stops at the first one.
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    QCOMPARE(cds.ChangeCount(), 0);
    // ApplyUpdates posted the open insert of key 7 before writing, leaving the set in browse.
    QCOMPARE(cds.State(), dsBrowse);
    QList<QVariantList> now = pracas(db);
    QCOMPARE(now.size(), 5);
    // Key 2 is gone and key 5 has its last edit. Key 7 was never given a description, so its
    // DESCRICAO is null.
    QCOMPARE(now.mid(0, 4), (QList<QVariantList>{{1, "CENTRO NOVO"}, {3, "SUL"}, {4, "LESTE"}, {5, "OESTE 2"}}));
    QCOMPARE(now.at(4).at(0).toInt(), 7);
    QVERIFY(now.at(4).at(1).isNull());
    QCOMPARE(cds.ApplyUpdates(-1), 0); // nothing pending: nothing written

    // applied rows can be changed again
    QVERIFY(cds.Locate("CODIGO", 4));
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("LESTE 2");
    cds.Post();
    // With 0 as the limit and no refusal, the edit is written as usual.
    QCOMPARE(cds.ApplyUpdates(0), 0);
    QCOMPARE(db.value("select DESCRICAO from PRACAS where CODIGO = 4").toString(), QString("LESTE 2"));
}

void TestSqlClientDataSet::refusedRowStaysPending()
{
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    cds.Append();
    // Key 2 already exists, so the database refuses this insert.
    cds.FieldByName("CODIGO")->setAsInteger(2); // duplicate key
    cds.FieldByName("DESCRICAO")->setAsString("DUPLICADA");
    cds.Post();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(8);
    cds.FieldByName("DESCRICAO")->setAsString("OITO");
    cds.Post();
    // One refusal: the insert of key 8 is still written, and only the refused insert stays in the
    // log.
    QCOMPARE(cds.ApplyUpdates(-1), 1);
    QCOMPARE(cds.ChangeCount(), 1);
    // Each UpdateError holds the kind of change, the values it tried to write and the server's
    // message.
    const QList<UpdateError> errors = cds.UpdateErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().change, usInserted);
    QCOMPARE(errors.first().values.value("DESCRICAO").toString(), QString("DUPLICADA"));
    QVERIFY2(errors.first().message.contains("PRIMARY or UNIQUE KEY"), qPrintable(errors.first().message));
    QCOMPARE(db.value("select count(*) from PRACAS where CODIGO = 8").toInt(), 1);
    QCOMPARE(db.value("select DESCRICAO from PRACAS where CODIGO = 2").toString(), QString("NORTE"));

    // corrected, it goes through on the next apply
    QVERIFY(cds.Locate("DESCRICAO", "DUPLICADA"));
    // The refused row carries its own error text, readable while it is the current record.
    QVERIFY(!cds.RowUpdateError().isEmpty());
    cds.Edit();
    // Changing the key of the refused insert leaves it a single insert, now with key 9. The next
    // apply writes it and clears the error list.
    cds.FieldByName("CODIGO")->setAsInteger(9);
    cds.Post();
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    QVERIFY(cds.UpdateErrors().isEmpty());
    QCOMPARE(db.value("select DESCRICAO from PRACAS where CODIGO = 9").toString(), QString("DUPLICADA"));
}

void TestSqlClientDataSet::stopAtFirstErrorLeavesNothingHalfApplied()
{
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("ALTERADA"); // written first, then undone
    cds.Post();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(3); // refused
    cds.Post();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(10);
    cds.Post();
    const QList<QVariantList> before = pracas(db);
    // With limit 0 the refusal of key 3 ends the apply, and the edit of key 1 already written in
    // this call is undone. The table matches the snapshot, and all three changes stay pending.
    QCOMPARE(cds.ApplyUpdates(0), 1);
    QCOMPARE(pracas(db), before);
    QCOMPARE(cds.ChangeCount(), 3); // everything still pending
    // rollback fails when no transaction is open, which shows the data set closed the one it
    // began.
    QVERIFY(!db.connection().rollback()); // no transaction left open
}

void TestSqlClientDataSet::joinsOpenTransaction()
{
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    bool open = false;
    // inTransaction tells the data set whether the caller already has a transaction open; while it
    // returns true, ApplyUpdates writes inside that transaction and leaves committing to the
    // caller.
    cds.inTransaction = [&open] { return open; };

    QSqlDatabase conn = db.connection();
    QVERIFY(conn.transaction());
    open = true;
    // A write by the caller in its own transaction, so the test can see what the later rollback or
    // stop undoes.
    QSqlQuery(conn).exec("update PRACAS set DESCRICAO = 'OUTRA' where CODIGO = 3");
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("DENTRO");
    cds.Post();
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    QVERIFY(conn.rollback()); // the caller's rollback undoes the applied change too
    open = false;
    QCOMPARE(db.value("select DESCRICAO from PRACAS where CODIGO = 1").toString(), QString("CENTRO"));

    // a stop inside the caller's transaction undoes only this call's writes
    QVERIFY(conn.transaction());
    open = true;
    QSqlQuery(conn).exec("update PRACAS set DESCRICAO = 'OUTRA' where CODIGO = 3");
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("DE NOVO");
    cds.Post();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(2);
    cds.Post();
    // The insert of key 2 is refused and the apply stops. After the commit, key 1 is still CENTRO
    // while the caller's OUTRA on key 3 stays.
    QCOMPARE(cds.ApplyUpdates(0), 1);
    QVERIFY(conn.commit());
    QCOMPARE(pracas(db), (QList<QVariantList>{{1, "CENTRO"}, {2, "NORTE"}, {3, "OUTRA"}}));
}

void TestSqlClientDataSet::cancelUpdates()
{
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("X");
    cds.Post();
    cds.Next();
    cds.Delete();
    cds.Append();
    cds.FieldByName("CODIGO")->setAsInteger(20);
    cds.Post();
    // CancelUpdates drops every pending change and restores the rows as loaded: key 1 gets its
    // description back, key 2 returns and key 20 is gone.
    cds.CancelUpdates();
    QCOMPARE(cds.ChangeCount(), 0);
    QList<QVariantList> seen;
    cds.First();
    // Walking from First to Eof must give the same rows as the table itself.
    while (!cds.Eof()) {
        seen << QVariantList{cds.FieldByName("CODIGO")->AsInteger(), cds.FieldByName("DESCRICAO")->AsString()};
        cds.Next();
    }
    QCOMPARE(seen, pracas(db));
    // Nothing is left to write, so the table keeps its three rows.
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    QCOMPARE(pracas(db).size(), 3);
}

void TestSqlClientDataSet::allowedChanges()
{
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    // With None each kind of change is refused by an Error whose message names the kind.
    cds.setAllowedChanges(AllowedChanges::None);
    QCOMPARE(raised([&] { cds.Edit(); }), QString("Modifications not allowed"));
    QCOMPARE(raised([&] { cds.Append(); }), QString("Inserts not allowed"));
    QCOMPARE(raised([&] { cds.Delete(); }), QString("Deletes not allowed"));
    cds.setAllowedChanges(AllowedChanges::EditOnly);
    QCOMPARE(raised([&] { cds.Insert(); }), QString("Inserts not allowed"));
    QCOMPARE(raised([&] { cds.Delete(); }), QString("Deletes not allowed"));
    // EditOnly still allows a modification.
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("S"); // a local mark, never applied
    cds.Post();
    QCOMPARE(cds.State(), dsBrowse);
}

void TestSqlClientDataSet::rowsWithoutKeyAreFoundByAllValues()
{
    TestDb db;
    db.exec("insert into MOVIMENTO_GERAL (NO_ADITIVO, CODIGO_CEDENTE, VALOR_TITULO, FATOR, NUM_TITULO, "
            "DATA_VENCIMENTO) values (7, 1, 100.1, 2.35, null, '2024-05-10')");
    db.exec("insert into MOVIMENTO_GERAL (NO_ADITIVO, CODIGO_CEDENTE, VALOR_TITULO, FATOR, NUM_TITULO, "
            "DATA_VENCIMENTO) values (7, 1, 200.2, 2.35, 'B', '2024-06-10')");
    // No key fields are set. The updated and deleted rows here have to be found by all their
    // selected values, including the null NUM_TITULO.
    SqlClientDataSet cds;
    cds.setConnection(db.connection());
    cds.setCommandText("select M.NO_ADITIVO, M.VALOR_TITULO, M.FATOR, M.NUM_TITULO, M.DATA_VENCIMENTO "
                       "from MOVIMENTO_GERAL M where M.NO_ADITIVO = 7 order by M.VALOR_TITULO");
    cds.setUpdateTable("MOVIMENTO_GERAL");
    cds.Open();
    cds.Edit();
    // In VALOR_TITULO order the 100.1 row is first; it becomes 150.
    cds.FieldByName("VALOR_TITULO")->setAsFloat(150);
    cds.Post();
    cds.Next();
    // The 200.2 row is deleted.
    cds.Delete();
    cds.Append();
    // The new row is given no NUM_TITULO, so it is inserted with null there.
    cds.FieldByName("NO_ADITIVO")->setAsInteger(7);
    cds.FieldByName("VALOR_TITULO")->setAsFloat(300);
    cds.FieldByName("DATA_VENCIMENTO")->setAsDate(QDate(2024, 7, 1));
    cds.Post();
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    // Two rows remain: 150, with its null NUM_TITULO kept, and the new 300.
    const auto rows = db.rows("select VALOR_TITULO, NUM_TITULO, DATA_VENCIMENTO from MOVIMENTO_GERAL order by VALOR_TITULO");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(0).toDouble(), 150.0);
    QVERIFY(rows.at(0).at(1).isNull());
    QCOMPARE(rows.at(1).at(0).toDouble(), 300.0);
    // The date comes back from the database as a timestamp at midnight.
    QCOMPARE(rows.at(1).at(2).toDateTime(), QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
}

void TestSqlClientDataSet::joinedColumnsAreNotWritten()
{
    TestDb db;
    db.exec("insert into CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) "
            "values (1, 'ACME', 'N', 'N', 1, 1)");
    db.exec("insert into MOVIMENTO_GERAL (CODIGO_CEDENTE, BAIXA, SALDO) values (1, 'N', 10)");
    SqlClientDataSet cds;
    cds.setConnection(db.connection());
    // CEDENTE comes from the joined table; only columns of the update table MOVIMENTO_GERAL are
    // written.
    cds.setCommandText("select M.SEQUENCIAL, M.BAIXA, M.SALDO, C.NOME AS CEDENTE from MOVIMENTO_GERAL M "
                       "inner join CEDENTES C on (M.CODIGO_CEDENTE = C.CODIGO)");
    cds.setUpdateTable("MOVIMENTO_GERAL");
    cds.setKeyFields("SEQUENCIAL");
    cds.Open();
    cds.Edit();
    cds.FieldByName("BAIXA")->setAsString("S");
    // A change to the joined column stays in the data set: CEDENTES keeps its name, as checked at
    // the end.
    cds.FieldByName("CEDENTE")->setAsString("OUTRO");
    cds.Post();
    // a new row gets its key from the database and can then be changed
    cds.Append();
    // Only SALDO is set. SEQUENCIAL is left for the database to fill, and CODIGO_CEDENTE stays
    // null, which the last check uses to find this row.
    cds.FieldByName("SALDO")->setAsFloat(5);
    cds.Post();
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    // After the apply the new row holds the key the database generated, so the next edit can find
    // it by SEQUENCIAL and write SALDO 6.
    QVERIFY(cds.FieldByName("SEQUENCIAL")->AsInteger() > 0);
    cds.Edit();
    cds.FieldByName("SALDO")->setAsFloat(6);
    cds.Post();
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    QCOMPARE(db.value("select BAIXA from MOVIMENTO_GERAL where CODIGO_CEDENTE = 1").toString(), QString("S"));
    QCOMPARE(db.value("select NOME from CEDENTES").toString(), QString("ACME"));
    QCOMPARE(db.value("select SALDO from MOVIMENTO_GERAL where CODIGO_CEDENTE is null").toDouble(), 6.0);
}

void TestSqlClientDataSet::rowChangedByAnotherUser()
{
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("MINHA");
    cds.Post();
    // The row is removed behind the data set's back, so its update matches no row. The refusal has
    // a fixed message, and the change stays pending.
    db.exec("delete from PRACAS where CODIGO = 1");
    QCOMPARE(cds.ApplyUpdates(-1), 1);
    QCOMPARE(cds.UpdateErrors().first().message, QString("Record not found or changed by another user"));
    QCOMPARE(cds.ChangeCount(), 1);
}

void TestSqlClientDataSet::refusalsHaveAKind_data()
{
    // Each row names how the change is refused, the UpdateErrorKind expected and the kind of
    // change made. The enums are passed as int.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("change"); // UpdateStatus
    QTest::newRow("changed by another desk") << "changed" << int(UpdateErrorKind::Stale) << int(usModified);
    QTest::newRow("removed by another desk") << "removed" << int(UpdateErrorKind::Stale) << int(usDeleted);
    QTest::newRow("held by another desk") << "held" << int(UpdateErrorKind::Busy) << int(usModified);
    // Rows starting with "check" are refused by the BeforeUpdateRecord hook, not by the database.
    QTest::newRow("a record it holds is busy") << "check busy" << int(UpdateErrorKind::Busy) << int(usModified);
    QTest::newRow("rows refer to it") << "check referenced" << int(UpdateErrorKind::Referenced) << int(usDeleted);
    QTest::newRow("duplicate key") << "duplicate" << int(UpdateErrorKind::Other) << int(usInserted);
    QTest::newRow("refused by the check") << "check" << int(UpdateErrorKind::Other) << int(usModified);
}

// Why a change was refused is told by its kind, whatever the message says.
void TestSqlClientDataSet::refusalsHaveAKind()
{
    QFETCH(QString, refusal);
    QFETCH(int, kind);
    QFETCH(int, change);
    TestDb db;
    seedPracas(db);
    Pracas p(db);
    SqlClientDataSet &cds = p.cds;
    // With WhereAll the update matches on all loaded values, so another desk's change to the
    // description is enough to make it miss the row.
    cds.setUpdateMode(UpdateMode::WhereAll);
    if (refusal.startsWith("check")) {
        // The hook runs before a change is written. A DbError carries its failure kind into the
        // refusal, and a plain Error counts as Other.
        cds.BeforeUpdateRecord = [refusal](UpdateStatus, const QVariantMap &) {
            if (refusal == "check busy")
                throw DbError("o registro está em uso", DbFailure::Conflict);
            if (refusal == "check referenced")
                throw DbError("títulos se referem a ela", DbFailure::Referenced);
            throw Error("recusada");
        };
    }
    // The insert repeats key 2. The deletion and the edit both act on the current row, key 1,
    // which the other desk's actions below also touch.
    if (change == usInserted) {
        cds.Append();
        cds.FieldByName("CODIGO")->setAsInteger(2);
        cds.FieldByName("DESCRICAO")->setAsString("DUPLICADA");
        cds.Post();
    } else if (change == usDeleted) {
        cds.Delete();
    } else {
        cds.Edit();
        cds.FieldByName("DESCRICAO")->setAsString("MINHA");
        cds.Post();
    }
    if (refusal == "changed")
        db.exec("update PRACAS set DESCRICAO = 'OUTRA' where CODIGO = 1");
    if (refusal == "removed")
        db.exec("delete from PRACAS where CODIGO = 1");
    if (refusal == "held") {
        // Another desk's transaction changes the row and commits once this
        // desk waits for it.
        HeldDesk other(db, "update PRACAS", [](QSqlDatabase &desk) {
            QSqlQuery q(desk);
            QVERIFY(q.exec("update PRACAS set DESCRICAO = DESCRICAO where CODIGO = 1"));
        });
        // The apply meets the other desk's hold on key 1 and reports one refusal; sawWait confirms
        // this desk really waited on it.
        QCOMPARE(cds.ApplyUpdates(-1), 1);
        QVERIFY(other.sawWait());
    } else {
        QCOMPARE(cds.ApplyUpdates(-1), 1);
    }
    const QList<UpdateError> errors = cds.UpdateErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(int(errors.first().kind), kind);
    QCOMPARE(int(errors.first().change), change);
    // conflict() is true for the Stale and Busy kinds only.
    QCOMPARE(errors.first().conflict(), kind == int(UpdateErrorKind::Stale) || kind == int(UpdateErrorKind::Busy));
    // What a window drops for good: a change to a row another desk changed,
    // removed or held, and a deletion of a row others refer to.
    const int dropped = int(cds.DropConflicts().size()) + int(cds.DropReferenced().size());
    // DropConflicts removes the Stale and Busy refusals from the log, and DropReferenced removes
    // the Referenced one. Other is kept by both, so its change stays pending.
    QCOMPARE(dropped, kind == int(UpdateErrorKind::Other) ? 0 : 1);
    QCOMPARE(cds.ChangeCount(), kind == int(UpdateErrorKind::Other) ? 1 : 0);
}

void TestSqlClientDataSet::commitWithoutAnswer_data()
{
    // made is whether the first commit reaches the database; insert adds a new row, key 8, to the
    // changes.
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("insert"); // a new row among the changes (else edits and a deletion only)
    QTest::newRow("made, with a new row") << true << true;
    QTest::newRow("made, edits only") << true << false;
    QTest::newRow("not made") << false << true;
}

// The connection is lost while the commit of ApplyUpdates waits for its
// answer: the changes stay pending, and once connected again the next apply
// asks the database whether the commit was made. Each change is in the
// database once, as written.
void TestSqlClientDataSet::commitWithoutAnswer()
{
    QFETCH(bool, made);
    QFETCH(bool, insert);
    TestDb db;
    seedPracas(db);
    // The subclass fakes the lost answer on the first commit only.
    CommitWithoutAnswer cds(db, made);
    cds.setConnection(db.connection());
    cds.setCommandText("select CODIGO, DESCRICAO from PRACAS order by CODIGO");
    cds.setUpdateTable("PRACAS");
    cds.setKeyFields("CODIGO");
    cds.setUpdateMode(UpdateMode::WhereAll);
    cds.Open();
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("MINHA");
    cds.Post();
    // The deletion is of the last row, key 3. written is the table as it must look once every
    // change is in.
    cds.Last();
    cds.Delete();
    if (insert) {
        cds.Append();
        cds.FieldByName("CODIGO")->setAsInteger(8);
        cds.FieldByName("DESCRICAO")->setAsString("OITO");
        cds.Post();
    }
    const int changes = insert ? 3 : 2;
    const QList<QVariantList> written = insert ? QList<QVariantList>{{1, "MINHA"}, {2, "NORTE"}, {8, "OITO"}}
                                               : QList<QVariantList>{{1, "MINHA"}, {2, "NORTE"}};

    // ApplyUpdates must throw a DbError of kind ConnectionLost whose message is the one for
    // unknown lost work, since the client cannot tell whether the commit was made.
    try {
        cds.ApplyUpdates(-1);
        QFAIL("the lost connection was not told");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbFailure::ConnectionLost);
        QCOMPARE(e.message(), lostConnectionMessage(LostWork::Unknown));
    }
    // The data layer also sets its lost-connection flag; the test clears it by hand after
    // reopening.
    QVERIFY(connectionLost());
    QCOMPARE(cds.ChangeCount(), changes);

    // Connected again (the program does it at its next action).
    QSqlDatabase connection = db.connection();
    connection.close();
    QVERIFY(connection.open());
    setConnectionLost(false);
    const QList<QVariantList> before{{1, "CENTRO"}, {2, "NORTE"}, {3, "SUL"}};
    // The database holds every change if the commit was made, and none if it was not.
    QCOMPARE(pracas(db), made ? written : before);

    // In both cases the second apply reports no refusal and empties the log, and each change is in
    // the table once: key 8 is not inserted twice.
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    QCOMPARE(cds.ChangeCount(), 0);
    QCOMPARE(pracas(db), written);
    // An empty set of locate options.
    QVERIFY(cds.Locate("CODIGO", 1, {}));
    QCOMPARE(cds.FieldByName("DESCRICAO")->AsString(), QString("MINHA"));
    // Written once more, the rows are as the database holds them.
    cds.Edit();
    cds.FieldByName("DESCRICAO")->setAsString("OUTRA");
    cds.Post();
    // With WhereAll this update finds row 1 only if the data set's copy matches what the database
    // holds after the recovery.
    QCOMPARE(cds.ApplyUpdates(-1), 0);
    QCOMPARE(db.value("select DESCRICAO from PRACAS where CODIGO = 1").toString(), QString("OUTRA"));
}

// Two desks: B's snapshot transaction writes a row A changed and committed
// after B began; a second insert of one key is refused by the key.
void TestSqlClientDataSet::conflictsBetweenDesksAreToldApart()
{
    TestDb db;
    seedPracas(db);
    QSqlDatabase deskB = db.anotherConnection();
    // B's transaction reads row 1 before A's change, so B's snapshot predates it.
    QVERIFY(deskB.transaction());
    QSqlQuery readB(deskB);
    QVERIFY(readB.exec("select DESCRICAO from PRACAS where CODIGO = 1"));
    db.exec("update PRACAS set DESCRICAO = 'A' where CODIGO = 1");
    QSqlQuery writeB(deskB);
    // B's write to the row A committed after B began is refused, and classifyDbError maps that
    // error to Conflict.
    QVERIFY(!writeB.exec("update PRACAS set DESCRICAO = 'B' where CODIGO = 1"));
    QCOMPARE(classifyDbError(writeB.lastError()), DbFailure::Conflict);
    // After the rollback B runs its statements without an explicit transaction.
    QVERIFY(deskB.rollback());

    QSqlQuery dup(deskB);
    QVERIFY(!dup.exec("insert into PRACAS (CODIGO, DESCRICAO) values (1, 'X')"));
    // A repeated key maps to DuplicateKey; an unknown column below maps to Other.
    QCOMPARE(classifyDbError(dup.lastError()), DbFailure::DuplicateKey);
    QSqlQuery bad(deskB);
    QVERIFY(!bad.exec("select NADA from PRACAS"));
    QCOMPARE(classifyDbError(bad.lastError()), DbFailure::Other);
    // conflictMessage builds a user message around the name of the thing being written.
    QVERIFY(conflictMessage("o título 601").startsWith("Não foi possível gravar o título 601: outra estação"));
}

QTEST_GUILESS_MAIN(TestSqlClientDataSet)
#include "test_sqlclientdataset.moc"
