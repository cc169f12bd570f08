// The grid model: formatted cells, the view and the cursor following each
// other, edits through Edit / Post, clicks and mark columns.

#include "platform/data/gridmodel.h"
#include "platform/text/error.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace platform;

namespace {

struct Fixture {
    DataSet ds;
    Fixture()
    {
        // BAIXA holds one character; the records use "N" or "S", and the mark column set up in
        // columns() shows "S" as checked.
        ds.addField("BAIXA", FieldType::String, 1);
        ds.addField("NUM", FieldType::String, 10);
        Field *valor = ds.addField("VALOR", FieldType::Float);
        // With this format, 1234.56 shows as "1.234,56" and 1000000 as "1.000.000,00", as
        // showsFormattedValues checks; grouping is a dot and the decimal separator a comma.
        valor->setDisplayFormat("##,##0.00");
        Field *venc = ds.addField("VENCIMENTO", FieldType::DateTime);
        venc->setDisplayFormat("dd/mm/yyyy");
        ds.Open();
        // Three records cover a grouped value, a zero and a million; the last one has a null
        // QDate, so its VENCIMENTO cell must come out empty.
        add("N", "A1", 1234.56, QDate(2024, 1, 31));
        add("S", "A2", 0, QDate(2024, 2, 29));
        add("N", "A3", 1000000, QDate());
        // Each add() ends on the appended record, so the cursor returns to record 1; the tests
        // expect RecNo 1 and view row 0 at the start.
        ds.First();
    }
    // Appends one complete record and posts it; while a model is bound, each call is one new row
    // at the end of the grid.
    void add(const QString &baixa, const QString &num, double valor, const QDate &venc)
    {
        ds.Append();
        ds.FieldByName("BAIXA")->setAsString(baixa);
        ds.FieldByName("NUM")->setAsString(num);
        ds.FieldByName("VALOR")->setAsFloat(valor);
        ds.FieldByName("VENCIMENTO")->setAsDate(venc);
        ds.Post();
    }
    QList<GridColumn> columns() const
    {
        // The second entry names a field the data set lacks, so the model has a column with no
        // field behind it. The BAIXA entry carries "S" as its last value, and clickAndMarkColumn
        // shows it as a check column 35 pixels wide.
        return {{"BAIXA", "Baixa", 35, {}, false, "S"},
                {"NUM_TITULO_MISSING", "Sem campo"},
                {"NUM", "N. Titulo", 70},
                {"VALOR", "Valor Titulo", 90},
                {"VENCIMENTO", "Vencimento", 80}};
    }
};

} // namespace

// Each slot builds its own Fixture, so a change to the data set in one test never reaches another.
class TestGridModel : public QObject {
    Q_OBJECT
private slots:
    void showsFormattedValues();
    void automaticColumnsFromVisibleFields();
    void followsTheCursorBothWays();
    void editsThroughPost();
    void clickAndMarkColumn();
    void rowsAddedOneByOneWithoutReset();
    void insertedRecordShowsAsARow();
    void columnTitlesFollowTheirTextsNotTheCells();
};

void TestGridModel::showsFormattedValues()
{
    Fixture f;
    DataGridModel model(&f.ds);
    model.setColumns(f.columns());
    QCOMPARE(model.rowCount(), 3);
    // Five columns, counting the one without a field: a column is kept even when its field is
    // missing.
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString("Valor Titulo"));
    QCOMPARE(model.index(0, 3).data().toString(), QString("1.234,56"));
    QCOMPARE(model.index(1, 3).data().toString(), QString("0,00"));
    QCOMPARE(model.index(2, 3).data().toString(), QString("1.000.000,00"));
    QCOMPARE(model.index(1, 4).data().toString(), QString("29/02/2024"));
    QCOMPARE(model.index(2, 4).data().toString(), QString()); // no date
    QCOMPARE(model.index(0, 2).data().toString(), QString("A1"));
    QCOMPARE(model.index(0, 1).data(), QVariant()); // a column without a field stays empty
    QCOMPARE(model.index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignLeft | Qt::AlignVCenter);
    // EditRole gives the value for typing, without grouping, so 1234.56 reads "1234,56" and not
    // "1.234,56".
    QCOMPARE(model.index(0, 3).data(Qt::EditRole).toString(), QString("1234,56"));
    // Only the header text changes; cell data and the column's field stay as they were.
    model.setColumnTitle(3, "Tacob");
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString("Tacob"));

    // the cursor is not moved by showing rows
    QCOMPARE(f.ds.RecNo(), 1);
}

void TestGridModel::automaticColumnsFromVisibleFields()
{
    Fixture f;
    f.ds.FieldByName("BAIXA")->setVisible(false);
    f.ds.FieldByName("NUM")->setDisplayLabel("Número");
    DataGridModel model(&f.ds);
    // With no setColumns() call, columns come from the fields: BAIXA is hidden, which leaves NUM,
    // VALOR and VENCIMENTO, in field order.
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Número"));
    // "valor" finds VALOR at column 1, so the field lookup ignores case.
    QCOMPARE(model.columnOfField("valor"), 1);
    // A closed data set shows no rows. After Open, records added later appear without building a
    // new model.
    f.ds.Close();
    QCOMPARE(model.rowCount(), 0);
    f.ds.Open();
    f.add("N", "B1", 5, QDate(2024, 3, 1));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), QString("5,00"));
}

void TestGridModel::followsTheCursorBothWays()
{
    Fixture f;
    DataGridModel model(&f.ds);
    model.setColumns(f.columns());
    QTableView view;
    // The binder links both ways: moving the data set moves the view's current index, and moving
    // the view moves the data set.
    DataGridBinder::bind(&view, &model);
    QCOMPARE(view.currentIndex().row(), 0);

    // RecNo counts from 1 and model rows from 0, so record 3 is view row 2.
    f.ds.setRecNo(3); // data set -> view
    QCOMPARE(view.currentIndex().row(), 2);
    QVERIFY(f.ds.Locate("NUM", "A2"));
    QCOMPARE(view.currentIndex().row(), 1);

    view.setCurrentIndex(model.index(0, 3)); // view -> data set
    QCOMPARE(f.ds.RecNo(), 1);
    QCOMPARE(f.ds.FieldByName("NUM")->AsString(), QString("A1"));
    // A key press in the view moves the cursor to the next record, just as setCurrentIndex does.
    QTest::keyClick(view.viewport(), Qt::Key_Down);
    QCOMPARE(f.ds.FieldByName("NUM")->AsString(), QString("A2"));

    // a walk with the controls disabled: the view catches up at the end
    f.ds.DisableControls();
    f.ds.First();
    while (!f.ds.Eof())
        f.ds.Next();
    // With controls disabled the view stays on row 1 (record A2) during the walk. Only
    // EnableControls moves it to the last record, row 2.
    QCOMPARE(view.currentIndex().row(), 1);
    f.ds.EnableControls();
    QCOMPARE(view.currentIndex().row(), 2);

    // leaving a row that cannot be posted keeps the view on it
    QStringList reported;
    // Errors raised while the view moves the cursor go to this handler instead of escaping through
    // Qt's event code; it is cleared right after.
    DataSet::setExceptionHandler([&reported](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
    f.ds.FieldByName("NUM")->setRequired(true);
    f.ds.Edit();
    f.ds.FieldByName("NUM")->setAsString("");
    // Leaving the edited record means posting it first. With NUM required and empty, the post
    // fails, so the data set stays in dsEdit and the view stays on row 2.
    view.setCurrentIndex(model.index(0, 3));
    DataSet::setExceptionHandler(nullptr);
    QCOMPARE(reported, QStringList({"Field 'NUM' must have a value"}));
    QCOMPARE(f.ds.State(), dsEdit);
    QCOMPARE(view.currentIndex().row(), 2);
}

void TestGridModel::editsThroughPost()
{
    Fixture f;
    DataGridModel model(&f.ds);
    model.setColumns(f.columns());
    QStringList log;
    f.ds.BeforeEdit = [&log](DataSet &) { log << "edit"; };
    f.ds.AfterPost = [&log](DataSet &) { log << "post"; };
    QVERIFY(model.flags(model.index(1, 3)) & Qt::ItemIsEditable);
    // setData moves the cursor to record 2, then runs Edit, assignment and Post, as the log and
    // the dsBrowse state below show.
    QVERIFY(model.setData(model.index(1, 3), "12,5"));
    QCOMPARE(log, QStringList({"edit", "post"}));
    QCOMPARE(f.ds.State(), dsBrowse);
    QCOMPARE(f.ds.RecNo(), 2);
    QCOMPARE(f.ds.FieldByName("VALOR")->AsFloat(), 12.5);
    QCOMPARE(model.index(1, 3).data().toString(), QString("12,50"));

    QStringList reported;
    DataSet::setExceptionHandler([&reported](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
    // Text that does not parse as a float fails the call. The handler gets the message, and the
    // data set is back in dsBrowse with VALOR unchanged.
    QVERIFY(!model.setData(model.index(0, 3), "abc"));
    DataSet::setExceptionHandler(nullptr);
    QCOMPARE(reported, QStringList({"'abc' is not a valid floating point value"}));
    QCOMPARE(f.ds.State(), dsBrowse);
    QCOMPARE(f.ds.FieldByName("VALOR")->AsFloat(), 1234.56);

    // read-only grid, column, field and mark columns take no typing
    f.ds.FieldByName("NUM")->setReadOnly(true);
    // A read-only field makes its column uneditable. Column 0 is the BAIXA mark column, which also
    // takes no typing.
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    model.setReadOnly(true);
    // Once the whole grid is read-only, setData refuses even VALOR, which was editable a moment
    // before.
    QVERIFY(!model.setData(model.index(0, 3), "1"));

    // typed into the grid with the view's own editor
    Fixture g;
    // A second fixture, with automatic columns, so VALOR's column is found by name and not by
    // position.
    DataGridModel editable(&g.ds);
    QTableView view;
    DataGridBinder::bind(&view, &editable);
    view.show();
    const QModelIndex cell = editable.index(2, editable.columnOfField("VALOR"));
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto *editor = view.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Ctrl+A selects the text the editor starts with, so the typed "7,25" replaces it instead of
    // being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "7,25");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits through a queued call
    QCOMPARE(g.ds.State(), dsBrowse);
    QCOMPARE(g.ds.FieldByName("VALOR")->AsFloat(), 7.25);
    // Cell row 2 is record 3; committing the editor leaves the cursor on that record.
    QCOMPARE(g.ds.RecNo(), 3);
}

void TestGridModel::clickAndMarkColumn()
{
    Fixture f;
    DataGridModel model(&f.ds);
    model.setColumns(f.columns());
    QTableView view;
    DataGridBinder::bind(&view, &model);
    view.resize(500, 300);
    view.show();
    // The mark column shows BAIXA as a check state: "N" is Unchecked and "S" is Checked, with no
    // display text.
    QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(model.index(1, 0).data(), QVariant()); // no text in a mark column
    // Widths come from the GridColumn entries: 35 for BAIXA and 90 for VALOR.
    QCOMPARE(view.columnWidth(0), 35);
    QCOMPARE(view.columnWidth(3), 90);

    // the window toggles the mark of the clicked row
    QObject::connect(&model, &DataGridModel::cellClicked, [&f](int, int, const QString &field) {
        // The handler edits whatever record is current. So BAIXA turning to "S" on the third
        // record shows the cursor was already on the clicked row when the signal ran.
        if (field != "BAIXA")
            return;
        f.ds.Edit();
        Field *b = f.ds.FieldByName("BAIXA");
        b->setAsString(b->AsString() == "S" ? "N" : "S");
        f.ds.Post();
    });
    QSignalSpy clicks(&model, &DataGridModel::cellClicked);
    const QRect cell = view.visualRect(model.index(2, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(clicks.count(), 1);
    // The first signal argument is the zero-based row of the clicked cell, here 2.
    QCOMPARE(clicks.at(0).at(0).toInt(), 2);
    QCOMPARE(f.ds.RecNo(), 3);
    QCOMPARE(f.ds.FieldByName("BAIXA")->AsString(), QString("S"));
    QCOMPARE(model.index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // A click on the NUM column still emits cellClicked, but the handler ignores any field except
    // BAIXA.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(2, 2)).center());
    QCOMPARE(f.ds.FieldByName("BAIXA")->AsString(), QString("S")); // other columns change no mark

    // a hook draws something of its own
    model.setCellHook([](int row, int, Field *field, const QVariant &, int role) -> QVariant {
        // Returning a null QVariant lets the normal value through, so only row 0 of NUM shows "*"
        // and row 1 still shows "A2".
        if (role == Qt::DisplayRole && field && field->FieldName() == "NUM" && row == 0)
            return QString("*");
        return QVariant();
    });
    QCOMPARE(model.index(0, 2).data().toString(), QString("*"));
    QCOMPARE(model.index(1, 2).data().toString(), QString("A2"));
}

void TestGridModel::insertedRecordShowsAsARow()
{
    Fixture f;
    DataGridModel model(&f.ds);
    model.setColumns(f.columns());
    QTableView view;
    DataGridBinder::bind(&view, &model);
    f.ds.setRecNo(2);
    // Inserting at record 2 adds a row at view row 1 and pushes A2 down to row 2; the row count
    // becomes 4 before anything is posted.
    f.ds.Insert();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(model.index(2, 2).data().toString(), QString("A2"));
    f.ds.FieldByName("NUM")->setAsString("NEW");
    // The new row shows the unposted field value as soon as it is set.
    QCOMPARE(model.index(1, 2).data().toString(), QString("NEW"));
    f.ds.Post();
    // Posting keeps the row where it was inserted, so the count stays 4 and the view stays on row
    // 1.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(view.currentIndex().row(), 1);
    f.ds.Append();
    // An appended record appears after the last row, at row 4 of five.
    QCOMPARE(view.currentIndex().row(), 4);
    f.ds.Cancel();
    QCOMPARE(model.rowCount(), 4);
    // Cancel removes that row, and the view goes back to row 1, where the cursor stood before
    // Append.
    QCOMPARE(view.currentIndex().row(), 1);
}

// A list typed row by row: each new record comes in as one inserted row and
// a cancelled one leaves as one removed row; the grid is never reset, the
// current row follows the record, and the cells show the right rows.
void TestGridModel::rowsAddedOneByOneWithoutReset()
{
    Fixture f;
    DataGridModel model(&f.ds);
    model.setColumns(f.columns());
    QTableView view;
    DataGridBinder::bind(&view, &model);
    // The spies count model signals, to show that rows come and go one by one rather than through
    // a reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    for (int i = 4; i <= 6; ++i) {
        f.add("N", QStringLiteral("A%1").arg(i), i, QDate(2024, 3, i));
        QCOMPARE(model.rowCount(), i);
        QCOMPARE(view.currentIndex().row(), i - 1);
        QCOMPARE(f.ds.RecNo(), i);
    }
    QCOMPARE(inserted.count(), 3);
    // rowsInserted carries (parent, first, last), so argument 1 of the third insert is its first
    // row, 5, the end of the grid.
    QCOMPARE(inserted.at(2).at(1).toInt(), 5); // each at the end
    QCOMPARE(model.index(5, 2).data().toString(), QString("A6"));
    QCOMPARE(model.index(5, 3).data().toString(), QString("6,00"));

    // a record inserted in the middle, then cancelled
    f.ds.setRecNo(2);
    f.ds.Insert();
    QCOMPARE(inserted.count(), 4);
    // Inserting at record 2 signals one row at position 1, in the middle.
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(view.currentIndex().row(), 1);
    f.ds.Cancel();
    // Cancel signals exactly one removed row, at the same position 1.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.last().at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(f.ds.RecNo(), 2);
    QCOMPARE(model.index(1, 2).data().toString(), QString("A2"));

    // an appended record cancelled: the cursor goes back where it was
    f.ds.Append();
    QCOMPARE(view.currentIndex().row(), 6);
    f.ds.Cancel();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(f.ds.RecNo(), 2);
    QCOMPARE(resets.count(), 0);

    // rows added while the controls are off come in with one reset
    f.ds.DisableControls();
    // Two records added while controls are off are caught up with a single reset when they are
    // enabled again.
    f.add("N", "B1", 1, QDate());
    f.add("N", "B2", 2, QDate());
    f.ds.EnableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(view.currentIndex().row(), 7);
    QCOMPARE(model.index(7, 2).data().toString(), QString("B2"));

    // one record added while they are off comes in as one row, where the
    // cursor stands
    f.ds.setRecNo(3);
    // Only one record added while off: it comes in as one inserted row at view row 2 (record 3),
    // with no second reset.
    f.ds.DisableControls();
    f.ds.Insert();
    f.ds.FieldByName("NUM")->setAsString("C1");
    f.ds.Post();
    f.ds.EnableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserted.last().at(1).toInt(), 2);
    QCOMPARE(model.rowCount(), 9);
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(model.index(2, 2).data().toString(), QString("C1"));
    QCOMPARE(model.index(3, 2).data().toString(), QString("A3"));
}

// Expands to the main() that builds the test application and runs each private slot of
// TestGridModel.
QTEST_MAIN(TestGridModel)
void TestGridModel::columnTitlesFollowTheirTextsNotTheCells()
{
    Fixture f;
    DataGridModel model(&f.ds);
    model.setColumns(f.columns());
    QTableView view;
    // The header is handed to the view, which becomes its parent and owns it.
    auto *titulos = new ColumnTitleHeader(&view);
    view.setHorizontalHeader(titulos);
    DataGridBinder::bind(&view, &model);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // A title of two lines makes the header taller; back to one line, as it was.
    const int umaLinha = titulos->sizeHint().height();
    // A title with a line break needs two text lines, so the header's preferred height grows; the
    // single-line title gives back the first height.
    model.setColumnTitle(2, "N.\nTitulo");
    QVERIFY(titulos->sizeHint().height() > umaLinha);
    model.setColumnTitle(2, "N. Titulo");
    QCOMPARE(titulos->sizeHint().height(), umaLinha);

    // A column sized to its cells follows a longer text.
    titulos->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Pending events are processed so the ResizeToContents section has its size before it is
    // measured.
    QCoreApplication::processEvents();
    const int antes = titulos->sectionSize(2);
    f.ds.First();
    f.ds.Edit();
    f.ds.FieldByName("NUM")->setAsString("A1234567890");
    f.ds.Post();
    QCoreApplication::processEvents();
    QVERIFY(titulos->sectionSize(2) > antes);
    // A wider cell text widens the section but does not change the header height, which depends
    // only on the titles.
    QCOMPARE(titulos->sizeHint().height(), umaLinha);
}

#include "test_gridmodel.moc"
