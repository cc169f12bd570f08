// The in-memory data set of the entry and receipt windows, and the record
// locate routines of the lookup controls.

#include "controls/ex_memory_data.h"
#include "platform/data/datasource.h"
#include "platform/text/error.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace platform;

namespace {

constexpr qint32 kFirstId = std::numeric_limits<qint32>::min() + 1;

// The receipt's layout: one row per copy.
struct Recibo {
    TExMemoryData ds;
    Recibo()
    {
        ds.addField("Recibo", FieldType::Integer);
        ds.addField("Valor", FieldType::Float)->setDisplayFormat(",0.00");
        ds.addField("Favorecido", FieldType::String, 250);
        ds.addField("Ref01", FieldType::Memo);
        ds.addField("Ref02", FieldType::String, 200);
        ds.Open();
    }
    void add(const QString &favorecido, double valor = 10)
    {
        ds.Append();
        ds.FieldByName("Recibo")->setAsInteger(1);
        ds.FieldByName("Favorecido")->setAsString(favorecido);
        ds.FieldByName("Valor")->setAsFloat(valor);
        ds.Post();
    }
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
    r.ds.First();
    const Bookmark first = r.ds.GetBookmark();

    // deleting every row empties the set: the next row starts again
    while (!r.ds.IsEmpty())
        r.ds.Delete();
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
    QVERIFY(r.ds.Capacity() >= 2);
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
    r.ds.setOnFilterRecord([](DataSet &ds, bool &accept) { accept = ds.FieldByName("Valor")->AsFloat() >= 2; });
    r.ds.setFiltered(true);
    QCOMPARE(r.name(), QString("B"));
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
    r.ds.Last();
    QStringList log;
    r.ds.BeforeScroll = [&log](DataSet &) { log << "scroll"; };
    DataSource source(&r.ds);
    DataLink link;
    link.setDataSource(&source);
    QSignalSpy changed(&link, &DataLink::dataSetChanged);

    QVERIFY(DataSetLocateThrough(&r.ds, "Favorecido", "ANA", {})); // the current row matches: no move
    QCOMPARE(r.ds.FieldByName("Valor")->AsFloat(), 3.0);
    QVERIFY(log.isEmpty());
    QVERIFY(DataSetLocateThrough(&r.ds, "Favorecido;Valor", QVariantList{"ana", "1"}, loCaseInsensitive));
    QCOMPARE(r.ds.RecNo(), 1);
    QCOMPARE(changed.count(), 1); // one change for the whole scan
    r.ds.setRecNo(2);
    QVERIFY(!DataSetLocateThrough(&r.ds, "Favorecido", "CARLA", {}));
    QCOMPARE(r.name(), QString("BRUNO")); // back where it was
    QVERIFY(DataSetLocateThrough(&r.ds, "Favorecido", "BR", loPartialKey));
    QVERIFY(!r.ds.ControlsDisabled());

    // through the data set itself: the scroll events fire once
    log.clear();
    r.ds.Last();
    log.clear();
    QVERIFY(r.ds.Locate("Favorecido", "ANA"));
    QCOMPARE(log, QStringList({"scroll"}));
    QCOMPARE(r.ds.RecNo(), 3);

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

    QTest::newRow("exact") << "Favorecido" << "CARLOS" << true << true << 3;
    QTest::newRow("exact needs whole text") << "Favorecido" << "CAR" << true << true << 0;
    QTest::newRow("prefix") << "Favorecido" << "CAR" << false << true << 3;
    QTest::newRow("prefix without case") << "Favorecido" << "car" << false << false << 3;
    QTest::newRow("case counts") << "Favorecido" << "car" << false << true << 0;
    QTest::newRow("current row first") << "Favorecido" << "B" << false << true << 2;
    QTest::newRow("empty value finds null") << "Favorecido" << "" << false << false << 4;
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
    QCOMPARE(r.ds.RecNo(), foundRecNo ? foundRecNo : 2);
    QVERIFY(!r.ds.ControlsDisabled());
}

QTEST_GUILESS_MAIN(TestMemoryData)
#include "test_memory_data.moc"
