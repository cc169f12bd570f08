// The in-memory data set of the entry and receipt windows, and the record
// locate routines of the lookup controls.

#include "controls/ex_memory_data.h"
#include "platform/data/datasource.h"
#include "platform/text/error.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace platform;

namespace {

// Record IDs start one above the lowest qint32, so the first row of an empty set gets kFirstId and
// the third gets kFirstId + 2.
constexpr qint32 kFirstId = std::numeric_limits<qint32>::min() + 1;

// The receipt's layout: one row per copy.
struct Recibo {
    // Every field is added before Open; adding one to the open set throws, as
    // fieldsDeclaredInCodeAndMemo checks.
    TExMemoryData ds;
    Recibo()
    {
        ds.addField("Recibo", FieldType::Integer);
        // ",0.00" groups thousands and keeps two decimals, so 1234.5 shows as "1.234,50" with the
        // decimal comma.
        ds.addField("Valor", FieldType::Float)->setDisplayFormat(",0.00");
        ds.addField("Favorecido", FieldType::String, 250);
        ds.addField("Ref01", FieldType::Memo);
        ds.addField("Ref02", FieldType::String, 200);
        ds.Open();
    }
    // Recibo is always set to 1, and Ref01 and Ref02 stay null; after Post the cursor is on the
    // new row, whose ID the ID tests read.
    void add(const QString &favorecido, double valor = 10)
    {
        ds.Append();
        ds.FieldByName("Recibo")->setAsInteger(1);
        ds.FieldByName("Favorecido")->setAsString(favorecido);
        ds.FieldByName("Valor")->setAsFloat(valor);
        ds.Post();
    }
    // Reads the current row.
    QString name() const { return ds.FieldByName("Favorecido")->AsString(); }
};

} // namespace

class TestMemoryData : public QObject {
    Q_OBJECT
private slots:
    void fieldsDeclaredInCodeAndMemo();
    void recordIdsRestartAfterEmptying();
    void closeOpenEmptiesAndKeepsFields();
    void recordCountIgnoresFilter();
    void locateThroughSeveralFields();
    void locateObject_data();
    void locateObject();
    void unknownFieldTypeRefused();
    void memoAsStream();
    void blobStreamRefusals();
    void compareRecords_data();
    void compareRecords();
    void keyFieldList();
    void compareFieldsByType();
};

void TestMemoryData::fieldsDeclaredInCodeAndMemo()
{
    Recibo r;
    const QString memo = QString("valor correspondente ao líquido da operação de Factoring realizada com a referida\n"
                                 "quitação para todos os fins de direito.")
                             .repeated(3);
    r.ds.Append();
    r.ds.FieldByName("Valor")->setAsFloat(1234.5);
    r.ds.FieldByName("Favorecido")->setAsString("");
    r.ds.FieldByName("Ref01")->setAsString(memo);
    // A 300-character text in a 200-wide field is cut to 200 characters, as both checks below
    // show, through AsString and through Value.
    r.ds.FieldByName("Ref02")->setAsString(QString(300, u'x'));
    r.ds.Post();
    QCOMPARE(r.ds.FieldByName("Ref01")->AsString(), memo); // a memo keeps all its text
    QCOMPARE(r.ds.FieldByName("Ref02")->AsString().size(), 200);
    QVERIFY(r.ds.FieldByName("Favorecido")->IsNull()); // empty text reads back null
    QCOMPARE(r.ds.FieldByName("Valor")->DisplayText(), QString("1.234,50"));
    QCOMPARE(r.ds.FieldByName("Ref02")->Value().toString().size(), 200);
    QVERIFY_THROWS_EXCEPTION(Error, r.ds.addField("Extra", FieldType::String, 5)); // only while closed
}

void TestMemoryData::recordIdsRestartAfterEmptying()
{
    Recibo r;
    r.add("A");
    QCOMPARE(r.ds.RecordId(), kFirstId);
    r.add("B");
    r.add("C");
    QCOMPARE(r.ds.RecordId(), kFirstId + 2);
    // The bookmark of row A is taken before the set is emptied.
    r.ds.First();
    const Bookmark first = r.ds.GetBookmark();

    // deleting every row empties the set: the next row starts again
    while (!r.ds.IsEmpty())
        r.ds.Delete();
    // The set is now empty, so the counter restarts and D takes the ID that A had.
    r.add("D");
    QCOMPARE(r.ds.RecordId(), kFirstId);
    QVERIFY(!r.ds.BookmarkValid(first)); // same ID, but taken before the set was emptied
    QVERIFY(!r.ds.GotoBookmark(first));

    // deleting a row that is not the last one keeps the numbering going
    r.add("E");
    r.ds.First();
    r.ds.Delete();
    r.add("F");
    QCOMPARE(r.ds.RecordId(), kFirstId + 2);

    const Bookmark f = r.ds.GetBookmark();
    // EmptyTable restarts the counter just as deleting every row does, and a bookmark taken before
    // it no longer validates.
    r.ds.EmptyTable();
    r.add("G");
    QCOMPARE(r.ds.RecordId(), kFirstId);
    QVERIFY(!r.ds.BookmarkValid(f));
}

void TestMemoryData::closeOpenEmptiesAndKeepsFields()
{
    Recibo r;
    r.add("A");
    r.add("B");
    // Capacity only has to hold the two rows; it may be larger.
    QVERIFY(r.ds.Capacity() >= 2);
    // Close frees the row storage (capacity 0) but keeps the five field definitions, so Open gives
    // an empty set of the same layout with RecNo 0 until a row is added.
    r.ds.Close();
    QCOMPARE(r.ds.Capacity(), 0);
    QCOMPARE(r.ds.RecordCount(), 0);
    QCOMPARE(r.ds.FieldCount(), 5);
    r.ds.Open();
    QVERIFY(r.ds.IsEmpty());
    QCOMPARE(r.ds.RecNo(), 0);
    r.add("C");
    QCOMPARE(r.ds.RecordCount(), 1);
    QCOMPARE(r.ds.RecNo(), 1);
}

void TestMemoryData::recordCountIgnoresFilter()
{
    Recibo r;
    r.add("A", 1);
    r.add("B", 2);
    r.add("C", 3);
    // The filter keeps the rows whose Valor is at least 2, which are B and C.
    r.ds.setOnFilterRecord([](DataSet &ds, bool &accept) { accept = ds.FieldByName("Valor")->AsFloat() >= 2; });
    r.ds.setFiltered(true);
    // Once filtering is on, the test expects the cursor on B, the first row the filter accepts.
    QCOMPARE(r.name(), QString("B"));
    // RecordCount counts the stored rows regardless of the filter, while walking with First and
    // Next visits only the two accepted ones.
    QCOMPARE(r.ds.RecordCount(), 3);
    int seen = 0;
    r.ds.First();
    while (!r.ds.Eof()) {
        ++seen;
        r.ds.Next();
    }
    QCOMPARE(seen, 2);
}

void TestMemoryData::locateThroughSeveralFields()
{
    Recibo r;
    r.add("ANA", 1);
    r.add("BRUNO", 2);
    r.add("ANA", 3);
    // The search starts on the third row (ANA, 3), so the first search matches where the cursor
    // already is.
    r.ds.Last();
    QStringList log;
    // BeforeScroll logs each move of the cursor.
    r.ds.BeforeScroll = [&log](DataSet &) { log << "scroll"; };
    // The link's dataSetChanged signal counts how often linked controls are told to refresh.
    DataSource source(&r.ds);
    DataLink link;
    link.setDataSource(&source);
    QSignalSpy changed(&link, &DataLink::dataSetChanged);

    QVERIFY(DataSetLocateThrough(&r.ds, "Favorecido", "ANA", {})); // the current row matches: no move
    QCOMPARE(r.ds.FieldByName("Valor")->AsFloat(), 3.0);
    QVERIFY(log.isEmpty());
    // Both fields must match: "ana" matches "ANA" without case, and "1" matches Valor 1 as text.
    // Only row 1 qualifies; row 3 fails on Valor.
    QVERIFY(DataSetLocateThrough(&r.ds, "Favorecido;Valor", QVariantList{"ana", "1"}, loCaseInsensitive));
    QCOMPARE(r.ds.RecNo(), 1);
    QCOMPARE(changed.count(), 1); // one change for the whole scan
    r.ds.setRecNo(2);
    // When nothing is found, the cursor goes back to the row it left, row 2.
    QVERIFY(!DataSetLocateThrough(&r.ds, "Favorecido", "CARLA", {}));
    QCOMPARE(r.name(), QString("BRUNO")); // back where it was
    // The partial key "BR" matches BRUNO as a prefix.
    QVERIFY(DataSetLocateThrough(&r.ds, "Favorecido", "BR", loPartialKey));
    // No scan, found or not, leaves the data set's controls disabled.
    QVERIFY(!r.ds.ControlsDisabled());

    // through the data set itself: the scroll events fire once
    log.clear();
    // Last scrolls too, so the log is cleared again after it and holds only Locate's events.
    r.ds.Last();
    log.clear();
    // One "scroll" and RecNo 3 show that Locate fires the scroll events once, even though it ends
    // on the row it started from.
    QVERIFY(r.ds.Locate("Favorecido", "ANA"));
    QCOMPARE(log, QStringList({"scroll"}));
    QCOMPARE(r.ds.RecNo(), 3);

    // On a set with no rows the search fails without an error.
    Recibo empty;
    QVERIFY(!DataSetLocateThrough(&empty.ds, "Favorecido", "ANA", {}));
}

void TestMemoryData::locateObject_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("foundRecNo"); // 0: not found, the cursor stays on row 2

    // The rows are 1 ANA, 2 BRUNO, 3 CARLOS and 4 with Recibo 7 and no name; every search starts
    // from row 2.
    QTest::newRow("exact") << "Favorecido" << "CARLOS" << true << true << 3;
    QTest::newRow("exact needs whole text") << "Favorecido" << "CAR" << true << true << 0;
    QTest::newRow("prefix") << "Favorecido" << "CAR" << false << true << 3;
    QTest::newRow("prefix without case") << "Favorecido" << "car" << false << false << 3;
    QTest::newRow("case counts") << "Favorecido" << "car" << false << true << 0;
    // "B" is a prefix of BRUNO, the current row, so the current row is found without a move.
    QTest::newRow("current row first") << "Favorecido" << "B" << false << true << 2;
    // The empty value matches the null Favorecido of row 4 and none of the named rows.
    QTest::newRow("empty value finds null") << "Favorecido" << "" << false << false << 4;
    // "7" against the integer field finds row 4; "8" finds nothing, since rows 1 to 3 hold Recibo
    // 1.
    QTest::newRow("integer key by text") << "Recibo" << "7" << true << false << 4;
    QTest::newRow("number not there") << "Recibo" << "8" << true << false << 0;
}

void TestMemoryData::locateObject()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, exact);
    QFETCH(bool, caseSensitive);
    QFETCH(int, foundRecNo);
    Recibo r;
    r.add("ANA");
    r.add("BRUNO");
    r.add("CARLOS");
    r.ds.Append();
    r.ds.FieldByName("Recibo")->setAsInteger(7);
    r.ds.Post();
    r.ds.setRecNo(2);
    auto locate = CreateLocate(&r.ds);
    QCOMPARE(locate->Locate(field, value, exact, caseSensitive), foundRecNo != 0);
    // When nothing is found, the cursor stays on row 2.
    QCOMPARE(r.ds.RecNo(), foundRecNo ? foundRecNo : 2);
    QVERIFY(!r.ds.ControlsDisabled());
}

void TestMemoryData::unknownFieldTypeRefused()
{
    TExMemoryData ds;
    ds.addField("Nome", FieldType::String, 20);
    // FieldType(99) is outside the declared types, and the display label is what the error names.
    ds.addField("Foto", FieldType(99))->setDisplayLabel("Fotografia");
    try {
        ds.Open();
        QFAIL("opened with a field of an unknown type");
    } catch (const Error &e) {
        // The message uses the display label, not the field name "Foto".
        QCOMPARE(e.message(), QString("Field 'Fotografia' is of an unknown type"));
    }
    // A failed Open leaves the set closed.
    QVERIFY(!ds.Active());
}

void TestMemoryData::memoAsStream()
{
    Recibo r;
    const QString texto = QStringLiteral("Referente à operação nº 7");
    r.add("A");
    r.ds.Edit();
    r.ds.FieldByName("Ref01")->setAsString(texto);
    r.ds.Post();
    Field *memo = r.ds.FieldByName("Ref01");

    // Reading the current row, from the start and after a seek.
    auto leitura = r.ds.CreateBlobStream(memo, QIODevice::ReadOnly);
    QVERIFY(leitura->isOpen());
    QCOMPARE(leitura->size(), texto.toUtf8().size());
    QCOMPARE(QString::fromUtf8(leitura->readAll()), texto);
    // "Referente " is 10 bytes, "à" is 2 and the space 1, so byte 13 is where "operação" starts.
    QVERIFY(leitura->seek(13)); // UTF-8: "à" takes two bytes, as do "ç" and "ã"
    // "operação" is 10 bytes: five ASCII letters, then "ç" and "ã" at two bytes each, then "o".
    QCOMPARE(QString::fromUtf8(leitura->read(10)), QString("operação"));
    // At the end of the data a read returns nothing instead of failing.
    QVERIFY(leitura->seek(leitura->size()));
    QVERIFY(leitura->read(5).isEmpty());
    // Resetting the pointer closes the read stream before the row is edited.
    leitura.reset();

    // Writing: opening for writing empties the value at once, each write
    // shows in the field, and the field changes once, when the stream closes.
    int mudancas = 0;
    // Counts the memo field's OnChange calls.
    memo->OnChange = [&mudancas](Field &) { ++mudancas; };
    r.ds.Edit();
    {
        auto escrita = r.ds.CreateBlobStream(memo, QIODevice::WriteOnly);
        QCOMPARE(escrita->size(), 0);
        QVERIFY(memo->IsNull());
        escrita->write("valor líquido ");
        QCOMPARE(memo->AsString(), QString("valor líquido "));
        escrita->write("da operação");
        QCOMPARE(memo->AsString(), QString("valor líquido da operação"));
        QCOMPARE(mudancas, 0);
    }
    // Closing the stream at the end of the block fires the one change.
    QCOMPARE(mudancas, 1);
    QCOMPARE(memo->AsString(), QString("valor líquido da operação"));
    // Emptied and then abandoned with the edit: the stored row keeps its text.
    r.ds.Cancel();
    QCOMPARE(memo->AsString(), texto);
    r.ds.Edit();
    {
        // The edit is cancelled while the write stream is still open, so when the stream closes at
        // the end of the block nothing is stored.
        auto vazia = r.ds.CreateBlobStream(memo, QIODevice::WriteOnly);
        QVERIFY(memo->IsNull());
        r.ds.Cancel();
    }
    QCOMPARE(memo->AsString(), texto);
    // The count restarts here: 1 from this write, 1 from the read-write block and 1 from the empty
    // write below, for the 3 checked later.
    mudancas = 0;
    r.ds.Edit();
    {
        auto escrita = r.ds.CreateBlobStream(memo, QIODevice::WriteOnly);
        escrita->write("valor líquido da operação");
    }
    QCOMPARE(mudancas, 1);

    // Read-write keeps the text: append at its end, overwrite at its start.
    {
        auto ambos = r.ds.CreateBlobStream(memo, QIODevice::ReadWrite);
        // Seeking to size puts the position after the last byte, so the write appends.
        QVERIFY(ambos->seek(ambos->size()));
        ambos->write(" realizada");
        QVERIFY(ambos->seek(0));
        ambos->write("V");
        ambos->close();
        // Modified reports that a write took place.
        QVERIFY(ambos->Modified());
    }
    r.ds.Post();
    // Post keeps both edits: "V" replaced the first byte, and " realizada" was appended.
    QCOMPARE(memo->AsString(), QString("Valor líquido da operação realizada"));

    // Write mode closed without a write empties the text.
    r.ds.Edit();
    // Resetting the pointer closes the stream before anything is written.
    r.ds.CreateBlobStream(memo, QIODevice::WriteOnly).reset();
    r.ds.Post();
    QVERIFY(memo->IsNull());
    QCOMPARE(mudancas, 3);

    // Inserting a row writes its memo through the stream too.
    r.ds.Append();
    // The temporary stream is destroyed at the end of the statement, which closes it before Post.
    r.ds.CreateBlobStream(memo, QIODevice::WriteOnly)->write("nova");
    r.ds.Post();
    QCOMPARE(memo->AsString(), QString("nova"));
}

void TestMemoryData::blobStreamRefusals()
{
    Recibo r;
    Field *memo = r.ds.FieldByName("Ref01");
    // No row: nothing to read or write, the stream is not open.
    QVERIFY(!r.ds.CreateBlobStream(memo, QIODevice::ReadOnly)->isOpen());
    QVERIFY(!r.ds.CreateBlobStream(memo, QIODevice::WriteOnly)->isOpen());

    r.add("A");
    // recusa checks that creating the stream throws exactly mensagem.
    const auto recusa = [&](QIODevice::OpenMode modo, Field *campo, const QString &mensagem) {
        try {
            r.ds.CreateBlobStream(campo, modo);
            QFAIL(qPrintable("no refusal: " + mensagem));
        } catch (const Error &e) {
            QCOMPARE(e.message(), mensagem);
        }
    };
    recusa(QIODevice::WriteOnly, memo, "Dataset not in edit or insert mode");
    // A String field is refused even for reading.
    recusa(QIODevice::ReadOnly, r.ds.FieldByName("Favorecido"), "Field 'Favorecido' is not a memo field");
    memo->setReadOnly(true);
    r.ds.Edit();
    // A read-only memo refuses writing even in edit mode, but reading is still allowed, as the
    // next line checks.
    recusa(QIODevice::ReadWrite, memo, "Field 'Ref01' cannot be modified");
    QVERIFY(r.ds.CreateBlobStream(memo, QIODevice::ReadOnly)->isOpen());
    r.ds.Cancel();

    // The record left edit mode before the stream closed: nothing is stored.
    memo->setReadOnly(false);
    r.ds.Edit();
    auto escrita = r.ds.CreateBlobStream(memo, QIODevice::WriteOnly);
    escrita->write("perdido");
    // The cancel comes before reset closes the stream, so "perdido" is dropped, and Ref01 of row
    // A, never set, stays null.
    r.ds.Cancel();
    escrita.reset();
    QVERIFY(memo->IsNull());
}

namespace {

// Rows: 0 "ana" 10, 1 "Ana" 5, 2 "Bruno" 5, 3 no name 7, 4 "Ávila" 7.
struct Pessoas {
    TExMemoryData ds;
    Pessoas()
    {
        ds.addField("Nome", FieldType::String, 30);
        ds.addField("Valor", FieldType::Float);
        ds.addField("Obs", FieldType::Memo);
        ds.Open();
        // The empty name of row 3 reads back as null, like empty text in Recibo. Obs is "z" only
        // in row 0, so comparing by Obs would put row 0 after row 1.
        const QList<QPair<QString, double>> linhas{{"ana", 10}, {"Ana", 5}, {"Bruno", 5}, {"", 7}, {"Ávila", 7}};
        for (const auto &[nome, valor] : linhas) {
            ds.Append();
            ds.FieldByName("Nome")->setAsString(nome);
            ds.FieldByName("Valor")->setAsFloat(valor);
            ds.FieldByName("Obs")->setAsString(nome == "ana" ? "z" : "a");
            ds.Post();
        }
    }
};

} // namespace

void TestMemoryData::compareRecords_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("result");

    // With no keys, rows compare by record ID, and row 1, appended after row 0, has the larger ID.
    QTest::newRow("no keys: by record ID") << "" << false << false << 1 << 0 << 1;
    QTest::newRow("same row") << "Nome" << false << false << 2 << 2 << 0;
    QTest::newRow("lower case first") << "Nome;Valor" << false << false << 0 << 1 << -1;
    // Without case, "ana" equals "Ana", so Valor decides: 10 > 5.
    QTest::newRow("without case the next key decides") << "Nome;Valor" << true << false << 0 << 1 << 1;
    QTest::newRow("equal keys: by record ID") << "Nome" << true << false << 1 << 0 << 1;
    // "Ávila" sorts before "Bruno" by collation, although "Á" comes after "B" in code order.
    QTest::newRow("accents by the collation") << "Nome" << false << false << 4 << 2 << -1;
    // A null sorts before any value.
    QTest::newRow("null first") << "Nome" << false << false << 3 << 0 << -1;
    QTest::newRow("value before null") << "Nome" << false << false << 0 << 3 << 1;
    // Valor 5 < 7 decides before Nome is looked at.
    QTest::newRow("numbers") << "Valor;Nome" << false << false << 2 << 4 << -1;
    // Descending flips the whole result, including the record-ID tie-break, as the next row shows
    // for rows 3 and 4, both with Valor 7.
    QTest::newRow("descending") << "Valor;Nome" << false << true << 2 << 4 << 1;
    QTest::newRow("descending by record ID") << "Valor" << false << true << 3 << 4 << 1;
    // By Obs, row 0 ("z") would sort after row 1 ("a"); the -1 comes from the record IDs instead.
    QTest::newRow("memo keys not compared") << "Obs" << false << false << 0 << 1 << -1;
}

void TestMemoryData::compareRecords()
{
    QFETCH(QString, keys);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, descending);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, result);
    // Each row of data builds a fresh set, so key and sort settings do not carry over.
    Pessoas p;
    p.ds.setKeyFieldNames(keys);
    p.ds.setCaseInsensitiveSort(caseInsensitive);
    p.ds.setDescendingSort(descending);
    QCOMPARE(p.ds.CompareRecords(a, b), result);
}

void TestMemoryData::keyFieldList()
{
    Pessoas p;
    QVERIFY(p.ds.KeyFields().isEmpty());
    p.ds.setKeyFieldNames("Nome;Valor");
    // KeyFields lists the fields in the order they are named.
    QCOMPARE(p.ds.KeyFields(), (QList<Field *>{p.ds.FieldByName("Nome"), p.ds.FieldByName("Valor")}));
    QVERIFY(p.ds.GetIsIndexField(p.ds.FieldByName("Valor")));
    QVERIFY(!p.ds.GetIsIndexField(p.ds.FieldByName("Obs")));
    // An unknown field name throws.
    QVERIFY_THROWS_EXCEPTION(Error, p.ds.setKeyFieldNames("Nome;Idade"));
    // Index 5 is past the five rows, which are 0 to 4.
    QVERIFY_THROWS_EXCEPTION(Error, p.ds.CompareRecords(0, 5));
    // Closing forgets the keys; they are set again once open.
    p.ds.Close();
    QVERIFY(p.ds.KeyFields().isEmpty());
    // Keys can be set only while the set is open, and after Open no field is a key until they are
    // set again.
    QVERIFY_THROWS_EXCEPTION(Error, p.ds.setKeyFieldNames("Nome"));
    p.ds.Open();
    QVERIFY(!p.ds.GetIsIndexField(p.ds.FieldByName("Nome")));
}

void TestMemoryData::compareFieldsByType()
{
    const QDateTime manha(QDate(2013, 3, 4), QTime(9, 0));
    // CompareFields returns -1, 0 or 1 and compares by the field type it is given.
    QCOMPARE(CompareFields(-5, 3, FieldType::Integer, false), -1);
    QCOMPARE(CompareFields(7, 7, FieldType::AutoInc, false), 0);
    QCOMPARE(CompareFields(QDate(2013, 3, 5), QDate(2013, 3, 4), FieldType::Date, false), 1);
    QCOMPARE(CompareFields(manha, manha.addSecs(60), FieldType::DateTime, false), -1);
    // The result 1 shows that the third decimal still counts for Currency.
    QCOMPARE(CompareFields(1.005, 1.004, FieldType::Currency, false), 1);
    QCOMPARE(CompareFields(false, true, FieldType::Boolean, false), -1);
    // Memo values always compare equal, which is why Obs keys do not order records.
    QCOMPARE(CompareFields("b", "a", FieldType::Memo, false), 0);
    // The last argument turns on case-insensitivity: true makes "JOSÉ" equal "josé", and false
    // puts lower case first, as with "ana" and "Ana".
    QCOMPARE(CompareFields("JOSÉ", "josé", FieldType::String, true), 0);
    QCOMPARE(CompareFields("josé", "JOSÉ", FieldType::String, false), -1);
    // A text sorts before any longer text that starts with it.
    QCOMPARE(CompareFields("José", "Josef", FieldType::String, false), -1);
}

// QTEST_GUILESS_MAIN is enough here, since these tests open no widgets.
QTEST_GUILESS_MAIN(TestMemoryData)
#include "test_memory_data.moc"
