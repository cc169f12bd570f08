// The in-memory data set: fields, cursor, editing, events, locate, order,
// filter, bookmarks, and the notifications data-aware controls receive.

#include "platform/data/datasource.h"
#include "platform/text/error.h"

#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

// A small title list: code, name, value, due date.
struct Titles {
    // NOME holds at most 10 characters; add never sets VENCIMENTO, so it stays null in every row.
    DataSet ds;
    Titles(std::initializer_list<std::tuple<int, QString, double>> rows = {})
    {
        ds.addField("CODIGO", FieldType::Integer);
        ds.addField("NOME", FieldType::String, 10);
        ds.addField("VALOR", FieldType::Float);
        ds.addField("VENCIMENTO", FieldType::Date);
        // Opened before any row is added; with rows the cursor is put back on the first, and with
        // none the set stays empty, at both Bof and Eof.
        ds.Open();
        for (const auto &[code, name, value] : rows)
            add(code, name, value);
        if (rows.size())
            ds.First();
    }
    // Each row is appended and posted on its own, so the set is back in browse state after every
    // call.
    void add(int code, const QString &name, double value)
    {
        ds.Append();
        ds.FieldByName("CODIGO")->setAsInteger(code);
        ds.FieldByName("NOME")->setAsString(name);
        ds.FieldByName("VALOR")->setAsFloat(value);
        ds.Post();
    }
    // Walks First to Eof and returns to the saved bookmark, so calling it does not move the
    // cursor; tests read code() right after it.
    QList<int> codes()
    {
        QList<int> out;
        const Bookmark b = ds.GetBookmark();
        ds.First();
        while (!ds.Eof()) {
            out << ds.FieldByName("CODIGO")->AsInteger();
            ds.Next();
        }
        ds.GotoBookmark(b);
        return out;
    }
    int code() const { return ds.FieldByName("CODIGO")->AsInteger(); }
};

// Only the platform's Error is caught; any other exception passes through, and an action that
// throws nothing gives the marker text.
QString raised(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void indexOrdersDatesTimesAndTextsNullsFirst();
    void fieldValuesAndTexts();
    void emptyTextReadsNull();
    void displayTexts_data();
    void displayTexts();
    void fieldNamesIgnoreCase();
    void cursorWalk();
    void recNoBeforeAndAfterMoves();
    void deleteLandsOnNextOrPrevious();
    void appendInsertEditPostCancelEvents();
    void movingPostsOrCancels();
    void frameworkMessages();
    void locate();
    void locateOnCurrentRowFiresEvents();
    void indexFieldNamesStableSort();
    void filterOnAndOff();
    void bookmarks();
    void closeOpenEmpties();
    void autoIncrementRestartsAfterClose();
    void dataLinkNotifications();
    void disableControlsDefersNotifications();
    void fieldLinkWritesBeforePost();
};

// Fields are set on an appended record that is never posted until the end of the test.
void TestDataSet::fieldValuesAndTexts()
{
    Titles t;
    t.ds.Append();
    Field *code = t.ds.FieldByName("CODIGO");
    Field *name = t.ds.FieldByName("NOME");
    Field *value = t.ds.FieldByName("VALOR");
    Field *due = t.ds.FieldByName("VENCIMENTO");

    name->setAsString("ABCDEFGHIJKLMNOP"); // cut to its size of 10
    QCOMPARE(name->AsString(), QString("ABCDEFGHIJ"));

    // Parsed with the decimal comma; 1234.5 reads as integer 1234, which matches halving to even
    // as well.
    value->setAsString("1234,5");
    QCOMPARE(value->AsFloat(), 1234.5);
    QCOMPARE(value->AsInteger(), 1234);
    value->setAsFloat(2.5);
    QCOMPARE(value->AsInteger(), 2); // halves to even, as the framework's Round
    // A double QVariant in an integer field reads as 7 as integer, text and float.
    code->setValue(QVariant(7.0));
    QCOMPARE(code->AsInteger(), 7);
    QCOMPARE(code->AsString(), QString("7"));
    QCOMPARE(code->AsFloat(), 7.0);

    due->setAsDate(QDate(2024, 3, 15));
    QCOMPARE(due->AsDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    QCOMPARE(due->AsString(), QString("15/03/2024"));
    due->setAsDateTime(QDateTime(QDate(2024, 3, 16), QTime(10, 30)));
    QCOMPARE(due->AsDate(), QDate(2024, 3, 16)); // a date field keeps no time
    due->setAsDate(QDate()); // "no date"
    QVERIFY(due->IsNull());

    // Rejected values raise and leave the field as it was; a thousands dot in float text is not
    // accepted.
    QCOMPARE(raised([&] { code->setAsString("12a"); }), QString("'12a' is not a valid integer value"));
    QCOMPARE(raised([&] { value->setAsString("1.234,56"); }),
             QString("'1.234,56' is not a valid floating point value"));
    t.ds.Post();
    // The failed sets left 2.5 in place, and that is what gets posted.
    QCOMPARE(t.ds.FieldByName("VALOR")->AsFloat(), 2.5);
}

void TestDataSet::emptyTextReadsNull()
{
    Titles t({{1, "ANA", 10}});
    t.ds.Edit();
    // For each field type, empty text makes the field null, which reads as a null string and 0.0.
    for (const char *name : {"NOME", "VALOR", "CODIGO", "VENCIMENTO"}) {
        Field *f = t.ds.FieldByName(name);
        f->setAsString("");
        QVERIFY2(f->IsNull(), name);
        QCOMPARE(f->AsString(), QString());
        QCOMPARE(f->AsFloat(), 0.0);
    }
    t.ds.Post();
    QVERIFY(t.ds.FieldByName("NOME")->IsNull());
    // After the post the stored value is an invalid QVariant, not an empty string.
    QVERIFY(!t.ds.FieldByName("NOME")->Value().isValid());
}

// DisplayText applies the display format or mask; Text gives the editable form, digits with a
// decimal comma and no grouping. A null float shows nothing in both, not "0,00".
void TestDataSet::displayTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("text");

    const int F = int(FieldType::Float), I = int(FieldType::Integer), D = int(FieldType::Date),
              DT = int(FieldType::DateTime), S = int(FieldType::String);
    QTest::newRow("money mask") << F << ",0.00" << "" << QVariant(1234.56) << "1.234,56" << "1234,56";
    // 1234567.891 shown with two decimals becomes "1.234.567,89"; Text keeps all three decimals.
    QTest::newRow("report mask") << F << "##,##0.00" << "" << QVariant(1234567.891) << "1.234.567,89" << "1234567,891";
    QTest::newRow("float plain") << F << "" << "" << QVariant(0.5) << "0,5" << "0,5";
    QTest::newRow("integer mask") << I << ",0" << "" << QVariant(12345) << "12.345" << "12345";
    QTest::newRow("null float") << F << ",0.00" << "" << QVariant() << "" << "";
    QTest::newRow("date") << D << "" << "" << QVariant(QDate(2024, 1, 5)) << "05/01/2024" << "05/01/2024";
    // The format drops the time from the display, while Text keeps "09:00:00".
    QTest::newRow("date format") << DT << "dd/mm/yyyy" << "" << QVariant(QDateTime(QDate(2024, 1, 5), QTime(9, 0)))
                                 << "05/01/2024" << "05/01/2024 09:00:00";
    QTest::newRow("cpf mask") << S << "" << "999.999.999-99;0;_" << QVariant("12345678909") << "123.456.789-09"
                              << "12345678909";
}

void TestDataSet::displayTexts()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QString, mask);
    QFETCH(QVariant, value);
    DataSet ds;
    Field *f = ds.addField("F", FieldType(type), 20);
    f->setDisplayFormat(format);
    f->setEditMask(mask);
    ds.Open();
    ds.Append();
    f->setValue(value);
    QTEST(f->DisplayText(), "display");
    QTEST(f->Text(), "text");
}

// Lookup ignores case, but FieldName keeps the declared case; FindField returns null where
// FieldByName raises. With no label set, the label is the name.
void TestDataSet::fieldNamesIgnoreCase()
{
    Titles t;
    QCOMPARE(t.ds.FieldByName("nome"), t.ds.FieldByName("NOME"));
    QCOMPARE(t.ds.FindField("Valor")->FieldName(), QString("VALOR"));
    QVERIFY(!t.ds.FindField("OUTRO"));
    QCOMPARE(raised([&] { t.ds.FieldByName("OUTRO"); }), QString("Field 'OUTRO' not found"));
    QCOMPARE(t.ds.FieldByName("VALOR")->DisplayLabel(), QString("VALOR"));
    QCOMPARE(t.ds.FieldByName("VALOR")->Alignment(), Qt::AlignRight);
    QCOMPARE(t.ds.FieldByName("NOME")->Alignment(), Qt::AlignLeft);
}

void TestDataSet::cursorWalk()
{
    Titles t({{1, "A", 1}, {2, "B", 2}, {3, "C", 3}});
    // Bof holds after the constructor's First.
    QVERIFY(t.ds.Bof());
    QList<int> seen;
    t.ds.First();
    while (!t.ds.Eof()) {
        seen << t.code();
        t.ds.Next();
    }
    QCOMPARE(seen, QList<int>({1, 2, 3}));
    // Passing the last row sets Eof without leaving it, so the code is still 3.
    QCOMPARE(t.code(), 3); // Eof stays on the last row
    seen.clear();
    t.ds.Last();
    while (!t.ds.Bof()) {
        seen << t.code();
        t.ds.Prior();
    }
    QCOMPARE(seen, QList<int>({3, 2, 1}));

    Titles empty;
    QVERIFY(empty.ds.Eof() && empty.ds.Bof() && empty.ds.IsEmpty());
    QCOMPARE(empty.ds.RecNo(), 0);
    // Next on an empty set raises nothing, and fields read null.
    empty.ds.Next();
    QVERIFY(empty.ds.FieldByName("CODIGO")->IsNull());
}

// RecNo counts from 1; setRecNo out of range, 0 or 4 of 3, is ignored.
void TestDataSet::recNoBeforeAndAfterMoves()
{
    Titles t({{1, "A", 1}, {2, "B", 2}, {3, "C", 3}});
    QCOMPARE(t.ds.RecNo(), 1); // before the first Next
    t.ds.Next();
    QCOMPARE(t.ds.RecNo(), 2);
    t.ds.Last();
    QCOMPARE(t.ds.RecNo(), 3);
    t.ds.Next();
    QCOMPARE(t.ds.RecNo(), 3);
    t.ds.setRecNo(2);
    QCOMPARE(t.code(), 2);
    t.ds.setRecNo(0); // out of range: nothing
    QCOMPARE(t.code(), 2);
    t.ds.setRecNo(4);
    QCOMPARE(t.code(), 2);
    QCOMPARE(t.ds.RecordCount(), 3);
    // From row 2 of 3 only one move is possible, so MoveBy returns 1 and Eof is set.
    QCOMPARE(t.ds.MoveBy(5), 1);
    QVERIFY(t.ds.Eof());
}

void TestDataSet::deleteLandsOnNextOrPrevious()
{
    Titles t({{1, "A", 1}, {2, "B", 2}, {3, "C", 3}});
    t.ds.setRecNo(2);
    // Deleting renumbers: after deleting row 2 of 3, code 3 is the current row.
    t.ds.Delete();
    QCOMPARE(t.code(), 3); // the next row
    QVERIFY(!t.ds.Eof());
    t.ds.Delete(); // the last row: lands on the previous one
    QCOMPARE(t.code(), 1);
    QCOMPARE(t.ds.RecNo(), 1);
    t.ds.Delete();
    QVERIFY(t.ds.IsEmpty());
    QVERIFY(t.ds.Eof() && t.ds.Bof());
    QCOMPARE(raised([&] { t.ds.Delete(); }), QString("Cannot perform this operation on an empty dataset"));

    // deleting while walking: every unwanted row goes, none is skipped
    Titles w({{1, "A", 1}, {2, "B", 2}, {3, "C", 3}, {4, "D", 4}});
    w.ds.First();
    // Delete already moves on, so Next is called only when nothing is deleted. Trace: 1 kept; 2
    // and 3 deleted; deleting 4, the last row, lands back on 1, whose Next reaches Eof.
    while (!w.ds.Eof()) {
        if (w.code() % 2 == 0 || w.code() == 3)
            w.ds.Delete();
        else
            w.ds.Next();
    }
    QCOMPARE(w.codes(), QList<int>({1}));
}

// Records the order of events for insert, edit, cancel and post; OnNewRecord fills VALOR with 99
// inside the insert.
void TestDataSet::appendInsertEditPostCancelEvents()
{
    Titles t({{1, "A", 1}, {2, "B", 2}});
    QStringList log;
    auto record = [&log](const char *name) { return [&log, name](DataSet &) { log << name; }; };
    t.ds.BeforeInsert = record("beforeInsert");
    t.ds.OnNewRecord = [&log](DataSet &ds) {
        log << "newRecord";
        ds.FieldByName("VALOR")->setAsFloat(99);
    };
    t.ds.AfterInsert = record("afterInsert");
    t.ds.BeforeEdit = record("beforeEdit");
    t.ds.AfterEdit = record("afterEdit");
    t.ds.BeforePost = record("beforePost");
    t.ds.AfterPost = record("afterPost");
    t.ds.BeforeCancel = record("beforeCancel");
    t.ds.AfterCancel = record("afterCancel");
    t.ds.BeforeScroll = record("beforeScroll");
    t.ds.AfterScroll = record("afterScroll");

    t.ds.setRecNo(2);
    log.clear();
    // Insert at row 2 places the new row before code 2, so 9 becomes row 2.
    t.ds.Insert(); // before the current row
    QCOMPARE(t.ds.State(), dsInsert);
    QCOMPARE(t.ds.FieldByName("VALOR")->AsFloat(), 99.0);
    QVERIFY(!t.ds.Modified()); // defaults of a new record do not count as a change
    t.ds.FieldByName("CODIGO")->setAsInteger(9);
    t.ds.Post();
    QCOMPARE(log, QStringList({"beforeInsert", "beforeScroll", "newRecord", "afterInsert", "afterScroll",
                               "beforePost", "afterPost"}));
    QCOMPARE(t.codes(), QList<int>({1, 9, 2}));
    QCOMPARE(t.code(), 9);
    QCOMPARE(t.ds.RecNo(), 2);

    log.clear();
    t.ds.Edit();
    t.ds.FieldByName("NOME")->setAsString("X");
    t.ds.Cancel();
    // Cancelling an edit fires no scroll events and restores NOME to what it was before.
    QCOMPARE(log, QStringList({"beforeEdit", "afterEdit", "beforeCancel", "afterCancel"}));
    QCOMPARE(t.ds.FieldByName("NOME")->AsString(), QString());

    log.clear();
    t.ds.Append();
    t.ds.Cancel();
    // Cancelling an insert scrolls back to the row that was current, code 9, with scroll events
    // around afterCancel.
    QCOMPARE(log, QStringList({"beforeInsert", "beforeScroll", "newRecord", "afterInsert", "afterScroll",
                               "beforeCancel", "beforeScroll", "afterCancel", "afterScroll"}));
    QCOMPARE(t.code(), 9);
    QCOMPARE(t.ds.RecordCount(), 3);

    t.ds.Append();
    t.ds.FieldByName("CODIGO")->setAsInteger(10);
    t.ds.Post();
    QCOMPARE(t.codes(), QList<int>({1, 9, 2, 10}));

    // Edit on an empty set inserts
    Titles empty;
    // Edit on an empty set starts an insert.
    empty.ds.Edit();
    QCOMPARE(empty.ds.State(), dsInsert);
}

// A move posts a modified record but drops an untouched appended one, so the count stays at 2.
void TestDataSet::movingPostsOrCancels()
{
    Titles t({{1, "A", 1}, {2, "B", 2}});
    t.ds.Edit();
    t.ds.FieldByName("NOME")->setAsString("Z");
    t.ds.Next(); // a modified record is posted before moving
    QCOMPARE(t.ds.State(), dsBrowse);
    t.ds.First();
    QCOMPARE(t.ds.FieldByName("NOME")->AsString(), QString("Z"));

    t.ds.Append(); // an untouched new record is dropped
    t.ds.First();
    QCOMPARE(t.ds.RecordCount(), 2);
}

// Field writes and Post need edit or insert state. A required field's message uses its display
// label, and a failed Post keeps the insert open, so Next tries the same post and fails the same
// way.
void TestDataSet::frameworkMessages()
{
    Titles t({{1, "A", 1}});
    QCOMPARE(raised([&] { t.ds.FieldByName("NOME")->setAsString("B"); }), QString("Dataset not in edit or insert mode"));
    QCOMPARE(raised([&] { t.ds.Post(); }), QString("Dataset not in edit or insert mode"));

    Field *code = t.ds.FieldByName("CODIGO");
    code->setRequired(true);
    code->setDisplayLabel("Código");
    t.ds.Append();
    t.ds.FieldByName("NOME")->setAsString("B");
    QCOMPARE(raised([&] { t.ds.Post(); }), QString("Field 'Código' must have a value"));
    QCOMPARE(t.ds.State(), dsInsert); // the record stays being inserted
    QCOMPARE(raised([&] { t.ds.Next(); }), QString("Field 'Código' must have a value"));
    // the window's BeforePost may fill it in
    t.ds.BeforePost = [](DataSet &ds) {
        if (ds.FieldByName("CODIGO")->IsNull())
            ds.FieldByName("CODIGO")->setAsInteger(2);
    };
    t.ds.Post();
    QCOMPARE(t.code(), 2);

    t.ds.FieldByName("NOME")->setReadOnly(true);
    t.ds.Edit();
    QCOMPARE(raised([&] { t.ds.FieldByName("NOME")->setAsString("C"); }), QString("Field 'NOME' cannot be modified"));
    t.ds.Cancel();

    // Every cursor call on a closed set raises the closed-dataset error.
    t.ds.Close();
    QCOMPARE(raised([&] { t.ds.First(); }), QString("Cannot perform this operation on a closed dataset"));
}

// Keys split by ';' take a list of values; a text key is converted for a numeric field; matching
// is exact and case sensitive unless options say otherwise. A key that does not convert, or finds
// nothing, returns false and keeps the row.
void TestDataSet::locate()
{
    Titles t({{1, "ANA", 10}, {2, "BRUNO", 20}, {3, "ANA", 30}, {5, "carla", 50}});
    QVERIFY(t.ds.Locate("NOME", "ANA"));
    QCOMPARE(t.code(), 1);
    QVERIFY(t.ds.Locate("NOME;VALOR", QVariantList{"ANA", 30}));
    QCOMPARE(t.code(), 3);
    QVERIFY(t.ds.Locate("CODIGO", "5")); // numeric coercion of a text key
    QCOMPARE(t.code(), 5);
    QVERIFY(t.ds.Locate("valor", "20"));
    QCOMPARE(t.code(), 2);
    QVERIFY(!t.ds.Locate("NOME", "CARLA"));
    QCOMPARE(t.code(), 2); // a failed locate keeps the row
    QVERIFY(t.ds.Locate("NOME", "CARLA", loCaseInsensitive));
    QCOMPARE(t.code(), 5);
    QVERIFY(!t.ds.Locate("NOME", "BR"));
    QVERIFY(t.ds.Locate("NOME", "br", loCaseInsensitive | loPartialKey));
    QCOMPARE(t.code(), 2);
    QVERIFY(!t.ds.Locate("CODIGO", "x"));
    QVERIFY(!t.ds.Locate("CODIGO", 4));
    QCOMPARE(t.code(), 2);
}

// When the current row matches, Locate stays on it (3, not 1) but still fires both scroll events
// and one data change; a failed locate fires only beforeScroll.
void TestDataSet::locateOnCurrentRowFiresEvents()
{
    Titles t({{1, "ANA", 10}, {3, "ANA", 30}});
    t.ds.Last();
    QStringList log;
    t.ds.BeforeScroll = [&log](DataSet &) { log << "before"; };
    t.ds.AfterScroll = [&log](DataSet &) { log << "after"; };
    DataSource source(&t.ds);
    QSignalSpy changes(&source, &DataSource::dataChange);
    QVERIFY(t.ds.Locate("NOME", "ANA"));
    QCOMPARE(t.code(), 3); // the current row matches: it stays
    QCOMPARE(log, QStringList({"before", "after"}));
    QCOMPARE(changes.count(), 1);
    log.clear();
    QVERIFY(!t.ds.Locate("NOME", "ZE"));
    QCOMPARE(log, QStringList({"before"}));
}

void TestDataSet::indexFieldNamesStableSort()
{
    // Sorted by NOME then VALOR: A rows are 5 (3), 2 (9), 4 (9); B rows are 3 (1), 1 (2).
    Titles t({{1, "B", 2}, {2, "A", 9}, {3, "B", 1}, {4, "A", 9}, {5, "A", 3}});
    t.ds.setRecNo(3);
    t.ds.setIndexFieldNames("NOME;VALOR");
    QCOMPARE(t.code(), 3); // the current row stays current
    QCOMPARE(t.codes(), QList<int>({5, 2, 4, 3, 1})); // equal keys keep their order (2 before 4)
    t.ds.Append();
    t.ds.FieldByName("CODIGO")->setAsInteger(6);
    t.ds.FieldByName("NOME")->setAsString("A");
    t.ds.FieldByName("VALOR")->setAsFloat(5);
    t.ds.Post();
    QCOMPARE(t.codes(), QList<int>({5, 6, 2, 4, 3, 1})); // a posted row takes its place in the order
    QCOMPARE(t.code(), 6);
    // An empty index returns to the order rows were added in.
    t.ds.setIndexFieldNames("");
    QCOMPARE(t.codes(), QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(raised([&] { t.ds.setIndexFieldNames("NOPE"); }), QString("Field 'NOPE' not found"));
}

// Nulls sort first: row 2 is null in every field, its empty name included. By day 3 (2023) comes
// before 1 and 4; by moment 4 (2023), 3 (9:59:59), 1 (10:00); names compare case by case, "B"
// before "a".
void TestDataSet::indexOrdersDatesTimesAndTextsNullsFirst()
{
    DataSet ds;
    ds.addField("ID", FieldType::Integer);
    ds.addField("DIA", FieldType::Date);
    ds.addField("MOMENTO", FieldType::DateTime);
    ds.addField("NOME", FieldType::String, 10);
    ds.Open();
    const struct {
        int id;
        QDate dia;
        QDateTime momento;
        QString nome;
    } rows[] = {{1, QDate(2024, 3, 2), QDateTime(QDate(2024, 3, 2), QTime(10, 0)), "b"},
                {2, QDate(), QDateTime(), ""},
                {3, QDate(2023, 12, 31), QDateTime(QDate(2024, 3, 2), QTime(9, 59, 59)), "B"},
                {4, QDate(2024, 3, 2), QDateTime(QDate(2023, 1, 1), QTime(23, 0)), "a"}};
    for (const auto &r : rows) {
        ds.Append();
        ds.FieldByName("ID")->setAsInteger(r.id);
        ds.FieldByName("DIA")->setAsDate(r.dia);
        ds.FieldByName("MOMENTO")->setAsDateTime(r.momento);
        ds.FieldByName("NOME")->setAsString(r.nome);
        ds.Post();
    }
    auto ids = [&ds] {
        QList<int> out;
        // The view is read by row and column 0, the ID, in the sorted order.
        for (int row = 0; row < ds.viewRowCount(); ++row)
            out << ds.viewValue(row, 0).toInt();
        return out;
    };
    ds.setIndexFieldNames("DIA");
    QCOMPARE(ids(), (QList<int>{2, 3, 1, 4})); // equal days keep their order
    ds.setIndexFieldNames("MOMENTO");
    QCOMPARE(ids(), (QList<int>{2, 4, 3, 1}));
    ds.setIndexFieldNames("NOME;ID");
    QCOMPARE(ids(), (QList<int>{2, 3, 4, 1})); // upper case before lower
}

void TestDataSet::filterOnAndOff()
{
    Titles t({{1, "A", 10}, {2, "B", 20}, {3, "C", 30}, {4, "D", 40}});
    t.ds.setOnFilterRecord([](DataSet &ds, bool &accept) { accept = ds.FieldByName("VALOR")->AsFloat() > 15; });
    t.ds.setRecNo(4);
    // Setting the flag to its current value does not move the cursor.
    t.ds.setFiltered(false); // unchanged: no move
    QCOMPARE(t.code(), 4);
    // Turning the filter on goes to the first accepted row, 2, even though the current row, 4, is
    // accepted too.
    t.ds.setFiltered(true);
    QCOMPARE(t.code(), 2); // first accepted row
    QCOMPARE(t.ds.RecordCount(), 3);
    QCOMPARE(t.codes(), QList<int>({2, 3, 4}));
    // Row numbers count within the filtered rows: number 3 of 2, 3, 4 is code 4.
    t.ds.setRecNo(3);
    t.ds.setFiltered(true);
    QCOMPARE(t.code(), 4);
    QVERIFY(!t.ds.Locate("CODIGO", 1)); // hidden rows are not found
    t.ds.setFiltered(false);
    // Turning the filter off goes to the first row, 1.
    QCOMPARE(t.code(), 1);
    QCOMPARE(t.ds.RecordCount(), 4);

    // a failing handler is reported and the row counts as accepted
    QStringList reported;
    // The handler is static, so it is reset right after use to keep it from reaching other tests.
    DataSet::setExceptionHandler([&reported](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
    t.ds.setOnFilterRecord([](DataSet &ds, bool &) {
        if (ds.FieldByName("CODIGO")->AsInteger() == 2)
            throw Error("falhou");
    });
    t.ds.setFiltered(true);
    DataSet::setExceptionHandler(nullptr);
    QCOMPARE(reported, QStringList({"falhou"}));
    QCOMPARE(t.ds.RecordCount(), 4);
}

// A bookmark stays valid while its row exists; CompareBookmarks is negative for an earlier row.
// After its row is deleted, or the set is closed and reopened, it is invalid even though rows with
// the same values exist.
void TestDataSet::bookmarks()
{
    Titles t({{1, "A", 1}, {2, "B", 2}, {3, "C", 3}});
    t.ds.setRecNo(2);
    const Bookmark b = t.ds.GetBookmark();
    t.ds.Last();
    QVERIFY(t.ds.BookmarkValid(b));
    QVERIFY(t.ds.GotoBookmark(b));
    QCOMPARE(t.code(), 2);
    t.ds.Last();
    QVERIFY(t.ds.CompareBookmarks(b, t.ds.GetBookmark()) < 0);
    t.ds.setRecNo(2);
    t.ds.Delete();
    QVERIFY(!t.ds.BookmarkValid(b));
    QVERIFY(!t.ds.GotoBookmark(b));
    QCOMPARE(t.code(), 3);
    const Bookmark c = t.ds.GetBookmark();
    t.ds.Close();
    t.ds.Open();
    t.add(1, "A", 1);
    t.add(2, "B", 2);
    QVERIFY(!t.ds.BookmarkValid(c));
}

// Closing drops the rows but keeps the four field definitions; fields read null while closed.
void TestDataSet::closeOpenEmpties()
{
    Titles t({{1, "A", 1}, {2, "B", 2}});
    t.ds.Close();
    QVERIFY(!t.ds.Active());
    QCOMPARE(t.ds.RecordCount(), 0);
    QVERIFY(t.ds.FieldByName("CODIGO")->IsNull());
    t.ds.Open();
    QVERIFY(t.ds.IsEmpty());
    QCOMPARE(t.ds.FieldCount(), 4);
}

// AutoInc numbers 1, 2, 3 and starts again at 1 after Close and Open.
void TestDataSet::autoIncrementRestartsAfterClose()
{
    DataSet ds;
    ds.addField("ID", FieldType::AutoInc);
    ds.addField("N", FieldType::String, 5);
    ds.Open();
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.FieldByName("N")->setAsString("x");
        ds.Post();
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), i + 1);
    }
    ds.Close();
    ds.Open();
    ds.Append();
    ds.FieldByName("N")->setAsString("y");
    ds.Post();
    QCOMPARE(ds.FieldByName("ID")->AsInteger(), 1);
}

// Open and Close each fire activeChanged once; every add goes through editing on and off; setting
// a field fires recordChanged once, carrying that field.
void TestDataSet::dataLinkNotifications()
{
    Titles t;
    t.ds.Close();
    DataSource source(&t.ds);
    DataLink link;
    QSignalSpy active(&link, &DataLink::activeChanged);
    QSignalSpy scrolled(&link, &DataLink::dataSetScrolled);
    QSignalSpy changed(&link, &DataLink::dataSetChanged);
    QSignalSpy editing(&link, &DataLink::editingChanged);
    QSignalSpy record(&link, &DataLink::recordChanged);
    link.setDataSource(&source);
    QVERIFY(!link.Active());
    t.ds.Open();
    QCOMPARE(active.count(), 1);
    QVERIFY(link.Active());
    t.add(1, "A", 1);
    t.add(2, "B", 2);
    QVERIFY(editing.count() >= 2);
    QCOMPARE(editing.last().at(0).toBool(), false);
    QVERIFY(changed.count() >= 2);
    record.clear();
    t.ds.Edit();
    QVERIFY(link.Editing());
    t.ds.FieldByName("NOME")->setAsString("Q");
    QCOMPARE(record.count(), 1);
    QCOMPARE(record.at(0).at(0).value<Field *>(), t.ds.FieldByName("NOME"));
    t.ds.Post();
    scrolled.clear();
    // The cursor sits on row 2 after the adds, so First scrolls once.
    t.ds.First();
    QCOMPARE(scrolled.count(), 1);

    // With AutoEdit the link can put the set into edit; once the link is read-only, Edit refuses.
    source.setAutoEdit(true);
    QVERIFY(link.Edit());
    QCOMPARE(t.ds.State(), dsEdit);
    t.ds.Cancel();
    link.setReadOnly(true);
    QVERIFY(!link.Edit());

    t.ds.Close();
    QCOMPARE(active.count(), 2);
    QVERIFY(!link.Active());
}

// Disabling is counted: two DisableControls need two EnableControls, and only the last sends a
// single dataSetChanged, with no scroll notifications. The sum is 2 + 4 + 6 = 12.
void TestDataSet::disableControlsDefersNotifications()
{
    Titles t({{1, "A", 1}, {2, "B", 2}, {3, "C", 3}});
    DataSource source(&t.ds);
    DataLink link;
    link.setDataSource(&source);
    QSignalSpy scrolled(&link, &DataLink::dataSetScrolled);
    QSignalSpy changed(&link, &DataLink::dataSetChanged);
    t.ds.DisableControls();
    t.ds.DisableControls();
    QVERIFY(t.ds.ControlsDisabled());
    double sum = 0;
    t.ds.First();
    while (!t.ds.Eof()) {
        t.ds.Edit();
        t.ds.FieldByName("VALOR")->setAsFloat(t.ds.FieldByName("VALOR")->AsFloat() * 2);
        t.ds.Post();
        sum += t.ds.FieldByName("VALOR")->AsFloat();
        t.ds.Next();
    }
    t.ds.EnableControls();
    QCOMPARE(changed.count(), 0);
    t.ds.EnableControls();
    QCOMPARE(sum, 12.0);
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(changed.count(), 1);
}

// The field name is given in lower case and still resolves to NOME.
void TestDataSet::fieldLinkWritesBeforePost()
{
    // a control holding a typed value writes it when the record is posted
    Titles t({{1, "A", 1}});
    DataSource source(&t.ds);
    FieldDataLink link;
    link.setDataSource(&source);
    link.setFieldName("nome");
    QCOMPARE(link.field(), t.ds.FieldByName("NOME"));
    QString shown;
    QObject::connect(&link, &FieldDataLink::fieldChanged, [&] { shown = link.field() ? link.field()->DisplayText() : QString(); });
    QObject::connect(&link, &FieldDataLink::writeData, [&] { link.field()->setAsString("TYPED"); });
    // After the cursor call, shown holds the current row's text, "A".
    t.ds.Next();
    QCOMPARE(shown, QString("A"));
    QVERIFY(link.Edit());
    // Marks the control as holding a typed value; Post then asks it for writeData before posting,
    // so "TYPED" is stored and the link is no longer modified.
    link.Modified();
    t.ds.Post();
    QCOMPARE(t.ds.FieldByName("NOME")->AsString(), QString("TYPED"));
    QCOMPARE(shown, QString("TYPED"));
    QVERIFY(!link.IsModified());
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "test_dataset.moc"
