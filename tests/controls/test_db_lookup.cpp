// The lookup combo and list: keys and display texts, the incremental search
// and its timing, the drop-down list, clearing, bound use and the failures.

#include "controls/ex_db_lookup.h"
#include "controls/ex_memory_data.h"
#include "platform/text/error.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;

namespace {

// A lookup set like the assignors: CODIGO (key) and NOME, in this order.
const QStringList kNames = {"Alfa Ltda", "Beta SA",  "Bravo Com", "Carlos ME",  "Cedro", "Delta",
                            "Eco",       "Foxtrot",  "Golfe",     "Hotel Bahia", "India", "Julieta"};

// An in-memory set that, like a query, comes back with rows when reopened.
struct Reloading : TExMemoryData {
    // Rows the set brings back when it opens again, as (CODIGO, NOME) pairs in list order. It is
    // empty on the first Open in Lookup, so that Open adds nothing and the rows come from Append
    // instead.
    QList<QPair<int, QString>> reloaded;
    void doOpen() override
    {
        for (const auto &[code, name] : reloaded)
            appendLoadedRow({code, name});
    }
};

// Owns the lookup set and the DataSource over it. ds is declared before source, so source is built
// after the set and destroyed before it.
struct Lookup {
    Reloading ds;
    DataSource source{&ds};
    // Fills rows with codes 1..rows and the names of kNames in order, then leaves the cursor on
    // the first row. rows may not exceed the 12 names.
    explicit Lookup(int rows = int(kNames.size()))
    {
        ds.addField("CODIGO", FieldType::Integer);
        ds.addField("NOME", FieldType::String, 20);
        ds.Open();
        for (int i = 0; i < rows; ++i) {
            ds.Append();
            // Row i gets CODIGO i + 1, so "Hotel Bahia" at index 9 has key 10 and "Cedro" at index
            // 4 has key 5, numbers the tests rely on.
            ds.FieldByName("CODIGO")->setAsInteger(i + 1);
            ds.FieldByName("NOME")->setAsString(kNames.at(i));
            ds.Post();
        }
        ds.First();
    }
    // Key of the set's current row. The tests read it to see where the control left the lookup
    // set's cursor.
    int current() const { return ds.FieldByName("CODIGO")->AsInteger(); }
};

// Binds a control to the lookup set: CODIGO supplies the key value and NOME the text shown.
void setUp(TExLookupControl *control, Lookup &lookup)
{
    control->SetLookupSource(&lookup.source);
    control->SetLookupField("CODIGO");
    control->SetLookupDisplay("NOME");
}

// A shown, active window with a combo (8 rows dropped down) and another
// control; the combo has the focus.
struct Window {
    // Declared before the pointers and parent of the layout, so combo and other are children that
    // the widget deletes with itself.
    QWidget widget;
    TExDBLookupCombo *combo;
    QLineEdit *other;
    explicit Window(Lookup &lookup)
    {
        auto *layout = new QVBoxLayout(&widget);
        combo = new TExDBLookupCombo;
        other = new QLineEdit;
        layout->addWidget(combo);
        layout->addWidget(other);
        setUp(combo, lookup);
        widget.move(50, 50);
        widget.show();
        widget.activateWindow();
        combo->setFocus();
    }
    // Showing and activating finish asynchronously, so tests that send keys or clicks QVERIFY this
    // before they start.
    bool ready() { return QTest::qWaitForWindowActive(&widget) && combo->hasFocus(); }
};

// Delivers a mouse event synchronously without moving the real cursor. buttons is the state during
// the event and button the one that changed, so moves pass Qt::NoButton as button.
void send(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons,
          Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The clock of the incremental search, driven by the tests.
qint64 g_now = 100000;

} // namespace

// Each private slot is a test case. A slot ending in _data supplies rows that QFETCH reads in the
// slot of the same name.
class TestDbLookup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void newComboIsEmpty();
    void setKeyValue_data();
    void setKeyValue();
    void resetFieldIsSilent();
    void displayAllFieldsJoinsColumns();
    void typingOpensListAndSearches();
    void dropDownKeepsLettersUntilClosed();
    void listSearchRestartsAfterPause_data();
    void listSearchRestartsAfterPause();
    void pauseIsSharedByAllLookupControls();
    void backspaceAndOverlongSearch();
    void escape_data();
    void escape();
    void escapeClosesOpenListWithoutAccepting();
    void upDownWithListClosed();
    void dropDownRows_data();
    void dropDownRows();
    void listPosition_data();
    void listPosition();
    void dropDownReopensLookupSet();
    void mousePickInDropDown();
    void dragFromComboIntoList();
    void listKeys_data();
    void listKeys();
    void listScrollBar();
    void listMouseAndAutoScroll();
    void paintingAsksPictures();
    void readOnlyRefusesChoice();
    void boundToField();
    void circularLinks();
};

// Runs before every test function, so each one starts with the search clock reading g_now. g_now
// is never reset, only moved forward by the tests.
void TestDbLookup::init()
{
    TExLookupControl::SetTickSource([] { return g_now; });
}

// Clears the static tick source once, after the last test.
void TestDbLookup::cleanupTestCase()
{
    TExLookupControl::SetTickSource(nullptr);
}

// With a source but no key, the list is active, the key is null and the text is the DisplayEmpty
// string. The combo also starts with 8 drop-down rows and a 145x21 size.
void TestDbLookup::newComboIsEmpty()
{
    Lookup lookup;
    TExDBLookupCombo combo;
    combo.SetDisplayEmpty("(nenhum)");
    setUp(&combo, lookup);
    QVERIFY(combo.ListActive());
    QVERIFY(combo.GetKeyValue().isNull());
    QCOMPARE(combo.GetDisplayText(), QString("(nenhum)"));
    QCOMPARE(combo.DropDownCount(), 8);
    QCOMPARE(combo.size(), QSize(145, 21));
    QVERIFY(!combo.DataList()->isVisible());
}

void TestDbLookup::setKeyValue_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("text");
    // Keys given as an int or as text both read back as text. A key missing from the set reads
    // back null, like an explicit null, and shows the DisplayEmpty text.
    QTest::newRow("present") << QVariant(4) << QVariant("4") << "Carlos ME";
    QTest::newRow("as text") << QVariant("10") << QVariant("10") << "Hotel Bahia";
    QTest::newRow("absent empties") << QVariant(99) << QVariant() << "(nenhum)";
    QTest::newRow("null") << QVariant() << QVariant() << "(nenhum)";
}

void TestDbLookup::setKeyValue()
{
    QFETCH(QVariant, key);
    QFETCH(QVariant, read);
    QFETCH(QString, text);
    Lookup lookup;
    TExDBLookupCombo combo;
    combo.SetDisplayEmpty("(nenhum)");
    setUp(&combo, lookup);
    // Starts from key 2, so every row, the null ones too, is a real change and changed fires
    // exactly once.
    combo.SetKeyValue(2);
    QSignalSpy changed(&combo, &TExLookupControl::changed);
    combo.SetKeyValue(key);
    QCOMPARE(combo.GetKeyValue(), read);
    QCOMPARE(combo.GetDisplayText(), text);
    QCOMPARE(changed.count(), 1);
    // The window reads the other columns of the chosen row in the lookup set.
    if (!read.isNull())
        QCOMPARE(lookup.current(), read.toInt());
}

// ResetField empties the key and the text without firing changed or clicked. With no DisplayEmpty
// set, the text is empty.
void TestDbLookup::resetFieldIsSilent()
{
    Lookup lookup;
    TExDBLookupCombo combo;
    setUp(&combo, lookup);
    combo.SetKeyValue(3);
    QSignalSpy changed(&combo, &TExLookupControl::changed);
    QSignalSpy clicked(&combo, &TExLookupControl::clicked);
    combo.ResetField();
    QVERIFY(combo.GetKeyValue().isNull());
    QCOMPARE(combo.GetDisplayText(), QString());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(clicked.count(), 0);
}

// With "CODIGO;NOME" as display fields and display index 1, the text is the NOME column alone.
// DisplayAllFields joins the columns with the delimiter and a space: 2 and Beta SA give "2, Beta
// SA" by default and "2; Beta SA" after SetFieldsDelimiter(';').
void TestDbLookup::displayAllFieldsJoinsColumns()
{
    Lookup lookup;
    TExDBLookupCombo combo;
    combo.SetLookupSource(&lookup.source);
    combo.SetLookupField("CODIGO");
    combo.SetLookupDisplay("CODIGO;NOME");
    combo.SetLookupDisplayIndex(1);
    combo.SetKeyValue(2);
    QCOMPARE(combo.GetDisplayText(), QString("Beta SA"));
    combo.SetDisplayAllFields(true);
    QCOMPARE(combo.GetDisplayText(), QString("2, Beta SA"));
    combo.SetFieldsDelimiter(';');
    QCOMPARE(combo.GetDisplayText(), QString("2; Beta SA"));
}

void TestDbLookup::typingOpensListAndSearches()
{
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    QSignalSpy order(w.combo, &TExLookupControl::clicked);
    // Records signal names in the order they fire, checked against the expected sequence after
    // Return.
    QStringList events;
    connect(w.combo, &TExLookupControl::clicked, w.combo, [&] { events << "click"; });
    connect(w.combo, &TExLookupControl::changed, w.combo, [&] { events << "change"; });
    connect(w.combo, &TExDBLookupCombo::dropDown, w.combo, [&] { events << "dropdown"; });
    connect(w.combo, &TExDBLookupCombo::closeUp, w.combo, [&] { events << "closeup"; });

    // The first letter drops the list down. "HOT" matches the NOME prefix of "Hotel Bahia", key
    // 10, whatever the case typed.
    QTest::keyClicks(w.combo, "HOT");
    QVERIFY(w.combo->ListVisible());
    QVERIFY(w.combo->DataList()->isVisible());
    // The letters take the case of the row found; the combo shows them.
    QCOMPARE(w.combo->DataList()->SearchText(), QString("Hot"));
    QCOMPARE(w.combo->PaintedText(), QString("Hot"));
    QCOMPARE(w.combo->DataList()->Value(), QString("10"));
    QVERIFY(w.combo->GetKeyValue().isNull()); // nothing taken yet

    // Return takes the highlighted row: the key, the text and the lookup set's cursor all move to
    // row 10, and the list closes.
    QTest::keyClick(w.combo, Qt::Key_Return);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->GetKeyValue(), QVariant("10"));
    QCOMPARE(w.combo->GetDisplayText(), QString("Hotel Bahia"));
    QCOMPARE(lookup.current(), 10);
    // Dropping down comes first and closing up last, with clicked before changed when the row is
    // taken.
    QCOMPARE(events, QStringList({"dropdown", "click", "change", "closeup"}));
    QVERIFY(w.combo->hasFocus());
}

// In the drop-down, 'c' then 'e' finds Cedro (key 5) even after a 5000 ms pause, well past the
// 2000 ms gap the plain list allows.
void TestDbLookup::dropDownKeepsLettersUntilClosed()
{
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    QTest::keyClick(w.combo, 'c');
    g_now += 5000; // a long pause does not restart the search in the drop-down
    QTest::keyClick(w.combo, 'e');
    QCOMPARE(w.combo->DataList()->SearchText(), QString("Ce"));
    QCOMPARE(w.combo->DataList()->Value(), QString("5"));
    // A letter that matches nothing leaves the search where it was.
    QTest::keyClick(w.combo, 'x');
    QCOMPARE(w.combo->DataList()->SearchText(), QString("Ce"));
    QCOMPARE(w.combo->DataList()->Value(), QString("5"));
    QTest::keyClick(w.combo, Qt::Key_Down, Qt::AltModifier); // closes, accepting
    QCOMPARE(w.combo->GetKeyValue(), QVariant("5"));
    // Closing dropped the collected letters, so 'd' starts a new search and finds Delta, key 6.
    QTest::keyClick(w.combo, 'd');
    QCOMPARE(w.combo->DataList()->SearchText(), QString("D"));
    QCOMPARE(w.combo->DataList()->Value(), QString("6"));
}

// The pause limit is inclusive. At 2000 ms, "C" continues to "Ca" (Carlos ME, key 4). At 2001 ms,
// the search starts over with "A" (Alfa Ltda, key 1).
void TestDbLookup::listSearchRestartsAfterPause_data()
{
    QTest::addColumn<int>("pause");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("key");
    QTest::newRow("2000 ms continues") << 2000 << "Ca" << 4;
    QTest::newRow("2001 ms restarts") << 2001 << "A" << 1;
}

void TestDbLookup::listSearchRestartsAfterPause()
{
    QFETCH(int, pause);
    QFETCH(QString, search);
    QFETCH(int, key);
    Lookup lookup;
    TExDBLookupList list;
    setUp(&list, lookup);
    // Moves well past any key time an earlier test left, so 'c' starts a fresh search. It lands on
    // Carlos ME, the first name starting with C.
    g_now += 10000;
    QTest::keyClick(&list, 'c');
    QCOMPARE(list.Value(), QString("4"));
    g_now += pause;
    QTest::keyClick(&list, 'a');
    QCOMPARE(list.SearchText(), search);
    QCOMPARE(list.GetKeyValue(), QVariant(QString::number(key)));
}

// The last search key time is shared by all lookup controls. The second list's key at +1500 ms
// restarts the gap, so the first list's next key continues "C" into "Ce" (Cedro, 5). That key
// comes 3000 ms after the first list's own key.
void TestDbLookup::pauseIsSharedByAllLookupControls()
{
    Lookup lookup;
    TExDBLookupList first;
    TExDBLookupList second;
    setUp(&first, lookup);
    setUp(&second, lookup);
    g_now += 10000;
    QTest::keyClick(&first, 'c');
    g_now += 1500;
    QTest::keyClick(&second, 'e');
    QCOMPARE(TExLookupControl::LastSearchKeyTime(), g_now);
    g_now += 1500; // 3000 ms since the first list's key, 1500 since the last
    QTest::keyClick(&first, 'e');
    QCOMPARE(first.SearchText(), QString("Ce"));
    QCOMPARE(first.Value(), QString("5"));
}

// "ce" finds Cedro. The first backspace leaves "C", which Cedro still matches, so the row stays.
// The second leaves nothing and goes to row 1.
void TestDbLookup::backspaceAndOverlongSearch()
{
    Lookup lookup;
    TExDBLookupList list;
    setUp(&list, lookup);
    QTest::keyClicks(&list, "ce");
    QCOMPARE(list.Value(), QString("5"));
    QTest::keyClick(&list, Qt::Key_Backspace);
    QCOMPARE(list.SearchText(), QString("C"));
    QCOMPARE(list.Value(), QString("5")); // still matches the shorter text
    QTest::keyClick(&list, Qt::Key_Backspace);
    // Nothing left to search: the first row.
    QCOMPARE(list.SearchText(), QString());
    QCOMPARE(list.Value(), QString("1"));

    // With 32 letters collected, one more goes back to the first row.
    lookup.ds.Last();
    lookup.ds.Edit();
    // NOME was created 20 wide, so it is widened before a 33-letter name can be stored.
    lookup.ds.FieldByName("NOME")->setSize(40);
    // The last row (key 12) gets 33 letters, so a 33-letter search would still match it. The reset
    // on the 33rd key is a length limit, not a failed match.
    lookup.ds.FieldByName("NOME")->setAsString(QString(33, 'z'));
    lookup.ds.Post();
    // g_now does not move here, so no pause ends the search between letters.
    QTest::keyClicks(&list, QString(32, 'z'));
    QCOMPARE(list.SearchText().size(), 32);
    QCOMPARE(list.Value(), QString("12"));
    QTest::keyClick(&list, 'z');
    QCOMPARE(list.SearchText(), QString());
    QCOMPARE(list.Value(), QString("1"));
}

// Escape is consumed only when EscapeClear is on and there is a key. It then clears the key, fires
// clicked but not changed, and shows DisplayEmpty. Otherwise it stays unaccepted, so the window
// can handle it.
void TestDbLookup::escape_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<bool>("escapeClear");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("value cleared") << QVariant(3) << true << true;
    QTest::newRow("empty: window's") << QVariant() << true << false;
    QTest::newRow("EscapeClear off") << QVariant(3) << false << false;
}

void TestDbLookup::escape()
{
    QFETCH(QVariant, key);
    QFETCH(bool, escapeClear);
    QFETCH(bool, consumed);
    Lookup lookup;
    TExDBLookupCombo combo;
    combo.SetDisplayEmpty("-");
    setUp(&combo, lookup);
    combo.SetEscapeClear(escapeClear);
    combo.SetKeyValue(key);
    QSignalSpy clicked(&combo, &TExLookupControl::clicked);
    QSignalSpy changed(&combo, &TExLookupControl::changed);
    // Sent directly rather than through QTest, so isAccepted on this same event shows whether the
    // combo consumed it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QApplication::sendEvent(&combo, &press);
    QCOMPARE(press.isAccepted(), consumed);
    // The key ends null when Escape cleared it or when it started null. With EscapeClear off, key
    // 3 survives.
    QCOMPARE(combo.GetKeyValue().isNull(), consumed || key.isNull());
    QCOMPARE(clicked.count(), consumed ? 1 : 0);
    QCOMPARE(changed.count(), 0);
    if (consumed)
        QCOMPARE(combo.GetDisplayText(), QString("-"));
}

void TestDbLookup::escapeClosesOpenListWithoutAccepting()
{
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    // Alt+Down opens the list on the current key, 2. Two Down presses then move the highlight to
    // 4: the painted text and the lookup cursor follow, but the key does not.
    w.combo->SetKeyValue(2);
    QTest::keyClick(w.combo, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(w.combo->ListVisible());
    QCOMPARE(w.combo->DataList()->Value(), QString("2"));
    QTest::keyClick(w.combo, Qt::Key_Down);
    QTest::keyClick(w.combo, Qt::Key_Down);
    QCOMPARE(w.combo->DataList()->Value(), QString("4"));
    QCOMPARE(w.combo->PaintedText(), QString("Carlos ME"));
    QCOMPARE(lookup.current(), 4);
    QTest::keyClick(w.combo, Qt::Key_Escape);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->GetKeyValue(), QVariant("2"));
    // The lookup set is back on the combo's row, where the window reads it.
    QCOMPARE(lookup.current(), 2);
    // Escape also drops any collected search letters.
    QCOMPARE(w.combo->DataList()->SearchText(), QString());
}

// With the list closed, arrows change the key directly. Up from no key picks row 1, and Up at the
// top is no change. So changed fires twice, for null to 1 and 1 to 2, and the list never opens.
void TestDbLookup::upDownWithListClosed()
{
    Lookup lookup;
    TExDBLookupCombo combo;
    setUp(&combo, lookup);
    QSignalSpy changed(&combo, &TExLookupControl::changed);
    QTest::keyClick(&combo, Qt::Key_Up); // no key: the first row
    QCOMPARE(combo.GetKeyValue(), QVariant("1"));
    QTest::keyClick(&combo, Qt::Key_Up); // already first: no change
    QCOMPARE(combo.GetKeyValue(), QVariant("1"));
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.GetKeyValue(), QVariant("2"));
    QCOMPARE(combo.GetDisplayText(), QString("Beta SA"));
    QCOMPARE(changed.count(), 2);
    QVERIFY(!combo.ListVisible());
}

void TestDbLookup::dropDownRows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("displayEmpty");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("dataRows");
    // DropDownCount is held within 1..50. Data rows cannot exceed the 12 in the set, and a
    // DisplayEmpty text takes one row for the empty entry, so 8 rows show 7 of data.
    QTest::newRow("8") << 8 << "" << 8 << 8;
    QTest::newRow("0 gives 1") << 0 << "" << 1 << 1;
    QTest::newRow("60 gives 50") << 60 << "" << 50 << 12;
    QTest::newRow("empty row takes one") << 8 << "(nenhum)" << 8 << 7;
}

void TestDbLookup::dropDownRows()
{
    QFETCH(int, count);
    QFETCH(QString, displayEmpty);
    QFETCH(int, rows);
    QFETCH(int, dataRows);
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    w.combo->SetDropDownCount(count);
    w.combo->SetDisplayEmpty(displayEmpty);
    w.combo->DropDown();
    TExPopupDataList *list = w.combo->DataList();
    QVERIFY(list->isVisible());
    QVERIFY(list->isWindow());
    QCOMPARE(list->RowCount(), rows);
    QCOMPARE(list->ShownCount(), dataRows);
    // The popup is rows item heights plus 2 pixels high. For 8 rows of height h, that is 8h + 2.
    QCOMPARE(list->height(), rows * list->ItemHeight() + 2);
    QCOMPARE(list->width(), w.combo->width());
    // The popup is a top-level window placed at the combo's bottom-left corner in screen
    // coordinates, with the combo's width.
    QCOMPARE(list->pos(), w.combo->mapToGlobal(QPoint(0, w.combo->height())));
    w.combo->CloseUp(false);
    QVERIFY(!list->isVisible());
    // Closing detaches the popup from the lookup source.
    QCOMPARE(list->LookupSource(), nullptr);
}

void TestDbLookup::listPosition_data()
{
    QTest::addColumn<QRect>("combo");
    QTest::addColumn<QSize>("list");
    QTest::addColumn<int>("align");
    QTest::addColumn<QPoint>("expected");
    const QRect combo(100, 100, 145, 21);
    // Below means y = 100 + 21 = 121.
    QTest::newRow("below") << combo << QSize(145, 100) << int(daLeft) << QPoint(100, 121);
    // 721 + 100 would pass the 768-pixel screen, so the list goes above: 700 - 100 = 600.
    QTest::newRow("above near the bottom") << QRect(100, 700, 145, 21) << QSize(145, 100) << int(daLeft)
                                           << QPoint(100, 600);
    // The right edges line up: 100 + 145 - 245 = 0.
    QTest::newRow("right aligned") << combo << QSize(245, 100) << int(daRight) << QPoint(0, 121);
    // Centred: 100 + (145 - 245) / 2 = 50.
    QTest::newRow("centred") << combo << QSize(245, 100) << int(daCenter) << QPoint(50, 121);
    // 900 + 245 would pass 1024, so x becomes 1024 - 245 = 779.
    QTest::newRow("kept inside the right edge") << QRect(900, 100, 145, 21) << QSize(245, 100) << int(daLeft)
                                                << QPoint(779, 121);
    // Right aligned gives 20 + 145 - 245 = -80, held at 0.
    QTest::newRow("never left of 0") << QRect(20, 100, 145, 21) << QSize(245, 100) << int(daRight)
                                     << QPoint(0, 121);
}

void TestDbLookup::listPosition()
{
    QFETCH(QRect, combo);
    QFETCH(QSize, list);
    QFETCH(int, align);
    QFETCH(QPoint, expected);
    // Calls the placement function directly with a 1024x768 screen, so no window or real screen is
    // involved.
    QCOMPARE(LookupListPosition(combo, list, QRect(0, 0, 1024, 768), TDropDownAlign(align)), expected);
}

void TestDbLookup::dropDownReopensLookupSet()
{
    // The title-kind combo reopens its lookup set (a query) each time it
    // drops down.
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    w.combo->SetKeyValue(7);
    // On dropDown, the handler closes the set, which empties the text since the row is gone. It
    // then reopens the set with two reloaded rows, and key 7 now shows "Eco novo".
    connect(w.combo, &TExDBLookupCombo::dropDown, w.combo, [&] {
        lookup.ds.Close();
        QCOMPARE(w.combo->GetDisplayText(), QString());
        lookup.ds.reloaded = {{3, "Bravo"}, {7, "Eco novo"}};
        lookup.ds.Open();
    });
    w.combo->DropDown();
    QCOMPARE(w.combo->GetDisplayText(), QString("Eco novo"));
    // Only the two reloaded rows remain. The highlight and the lookup cursor are back on key 7.
    QCOMPARE(w.combo->DataList()->ShownCount(), 2);
    QCOMPARE(w.combo->DataList()->Value(), QString("7"));
    QCOMPARE(lookup.current(), 7);
}

void TestDbLookup::mousePickInDropDown()
{
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    QSignalSpy changed(w.combo, &TExLookupControl::changed);
    // A click 5 pixels from the combo's right edge opens the list.
    QTest::mouseClick(w.combo, Qt::LeftButton, {}, QPoint(w.combo->width() - 5, 10));
    QVERIFY(w.combo->ListVisible());
    TExPopupDataList *list = w.combo->DataList();
    const int h = list->ItemHeight();
    // Rows start 1 pixel down in the popup and are h high, so the third row spans 1 + 2h to 1 +
    // 3h. Its middle is 1 + 2h + h/2.
    const QPoint third(10, 1 + 2 * h + h / 2);
    // The press only highlights row 3 and paints its name in the combo. The release then takes it
    // and closes the list.
    send(list, QEvent::MouseButtonPress, third, Qt::LeftButton);
    QCOMPARE(list->Value(), QString("3"));
    QCOMPARE(w.combo->PaintedText(), QString("Bravo Com"));
    send(list, QEvent::MouseButtonRelease, third, Qt::NoButton);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->GetKeyValue(), QVariant("3"));
    QCOMPARE(changed.count(), 1);

    // A press elsewhere in the window closes an open list without taking it.
    w.combo->DropDown();
    // Highlights row 1 without taking it. The press on the other line edit then closes the list.
    send(list, QEvent::MouseButtonPress, QPoint(10, 1 + h / 2), Qt::LeftButton);
    QCOMPARE(list->Value(), QString("1"));
    QTest::mouseClick(w.other, Qt::LeftButton);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->GetKeyValue(), QVariant("3"));
    QCOMPARE(lookup.current(), 3);
}

void TestDbLookup::dragFromComboIntoList()
{
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    TExPopupDataList *list = w.combo->DataList();
    // Pressing on the combo opens the list. While the button is held, moves sent to the combo
    // track the row under the pointer in the popup. The positions are mapped from popup to combo
    // coordinates for that reason.
    send(w.combo, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    QVERIFY(w.combo->ListVisible());
    const int h = list->ItemHeight();
    const QPoint second = w.combo->mapFromGlobal(list->mapToGlobal(QPoint(10, 1 + h + h / 2)));
    send(w.combo, QEvent::MouseMove, second, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(list->Value(), QString("2"));
    const QPoint fifth = w.combo->mapFromGlobal(list->mapToGlobal(QPoint(10, 1 + 4 * h + h / 2)));
    send(w.combo, QEvent::MouseMove, fifth, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(list->Value(), QString("5"));
    // Releasing over the fifth row takes key 5 and closes the list.
    send(w.combo, QEvent::MouseButtonRelease, fifth, Qt::NoButton);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->GetKeyValue(), QVariant("5"));

    // Released outside the list: nothing is taken.
    send(w.combo, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    send(w.combo, QEvent::MouseMove, second, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(list->Value(), QString("2"));
    // 30 pixels past the popup's right edge, so the release falls outside every row.
    const QPoint outside = w.combo->mapFromGlobal(list->mapToGlobal(QPoint(list->width() + 30, 10)));
    send(w.combo, QEvent::MouseButtonRelease, outside, Qt::NoButton);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->GetKeyValue(), QVariant("5"));
}

void TestDbLookup::listKeys_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QString>("displayEmpty");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVariant>("expected");
    // Down and Right both move one row.
    QTest::newRow("down") << QVariant(3) << "" << int(Qt::Key_Down) << QVariant("4");
    QTest::newRow("right") << QVariant(3) << "" << int(Qt::Key_Right) << QVariant("4");
    QTest::newRow("up") << QVariant(3) << "" << int(Qt::Key_Up) << QVariant("2");
    // The plain list shows 7 rows, so Page Down moves 6: from 1 to 7. With the empty row taking
    // one of the 7, it moves 5: from 1 to 6.
    QTest::newRow("page down: 7 rows less one") << QVariant(1) << "" << int(Qt::Key_PageDown) << QVariant("7");
    QTest::newRow("page down with empty row") << QVariant(1) << "-" << int(Qt::Key_PageDown) << QVariant("6");
    // Page Up from 4 stops at row 1.
    QTest::newRow("page up stops at the top") << QVariant(4) << "" << int(Qt::Key_PageUp) << QVariant("1");
    QTest::newRow("end") << QVariant(3) << "" << int(Qt::Key_End) << QVariant("12");
    QTest::newRow("home") << QVariant(9) << "" << int(Qt::Key_Home) << QVariant("1");
    QTest::newRow("nothing chosen: first") << QVariant() << "" << int(Qt::Key_Down) << QVariant("1");
    // With a DisplayEmpty text, Up from row 1 goes to the empty entry, a null key, and stays there
    // on a further Up. Down from the empty entry goes to row 1.
    QTest::newRow("up from the top: empty row") << QVariant(1) << "-" << int(Qt::Key_Up) << QVariant();
    QTest::newRow("empty row stays") << QVariant() << "-" << int(Qt::Key_Up) << QVariant();
    QTest::newRow("empty row, down: first") << QVariant() << "-" << int(Qt::Key_Down) << QVariant("1");
}

void TestDbLookup::listKeys()
{
    QFETCH(QVariant, start);
    QFETCH(QString, displayEmpty);
    QFETCH(int, key);
    QFETCH(QVariant, expected);
    Lookup lookup;
    TExDBLookupList list;
    list.SetDisplayEmpty(displayEmpty);
    setUp(&list, lookup);
    // A plain list holds 7 rows at its default height.
    QCOMPARE(list.RowCount(), 7);
    list.SetKeyValue(start);
    QTest::keyClick(&list, Qt::Key(key));
    QCOMPARE(list.GetKeyValue(), expected);
    if (!expected.isNull())
        QCOMPARE(lookup.current(), expected.toInt());
}

void TestDbLookup::listScrollBar()
{
    Lookup lookup;
    TExDBLookupList list;
    setUp(&list, lookup);
    QCOMPARE(list.ScrollPosition(), 0);
    // Key 6 is still within rows 1..7. Key 9 scrolls so rows 3..9 show (TopRow 2). Key 12 shows
    // rows 6..12, putting the chosen row at index 6.
    list.SetKeyValue(6);
    QCOMPARE(list.ScrollPosition(), 0); // rows 1..7 still shown
    list.SetKeyValue(9);
    QCOMPARE(list.TopRow(), 2);
    QCOMPARE(list.ScrollPosition(), 2);
    list.SetKeyValue(12);
    QCOMPARE(list.ScrollPosition(), 4);
    // The bar reads 0 at the top and 4 at the bottom. It reads 2 for the middle positions checked
    // here, top rows 1 and 2.
    QCOMPARE(list.ScrollBar()->value(), 4);
    QCOMPARE(list.RecordIndex(), 6);
    // Line up from the bottom row: above the shown rows, which scroll by one.
    list.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(list.TopRow(), 4);
    // After the scroll, the lookup cursor sits on the top shown row: top row 4 is key 5.
    QCOMPARE(lookup.current(), 5);
    QCOMPARE(list.GetKeyValue(), QVariant("12")); // scrolling chooses nothing
    list.ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(list.TopRow(), 0);
    QCOMPARE(list.ScrollBar()->value(), 0);
    list.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(list.TopRow(), 1);
    // Here the cursor sits on the bottom shown row: top row 1 plus 6 is key 8.
    QCOMPARE(lookup.current(), 8);
    QCOMPARE(list.ScrollBar()->value(), 2);
    list.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(list.TopRow(), 5);
    QCOMPARE(list.ScrollBar()->value(), 4);

    // Fewer rows than the list holds: no scroll bar.
    Lookup small(3);
    TExDBLookupList shortList;
    setUp(&shortList, small);
    // With all 3 rows fitting, the position is -1 and the bar's maximum is 0.
    QCOMPARE(shortList.ScrollPosition(), -1);
    QCOMPARE(shortList.ScrollBar()->maximum(), 0);

    // The height holds whole rows.
    shortList.show();
    // Asks for 3 pixels more than 5 whole rows. The height drops back to 5 rows plus 4 pixels, and
    // RowCount is 5.
    shortList.resize(shortList.width(), 5 * shortList.ItemHeight() + 4 + 3);
    QCOMPARE(shortList.RowCount(), 5);
    QCOMPARE(shortList.height(), 5 * shortList.ItemHeight() + 4);
}

void TestDbLookup::listMouseAndAutoScroll()
{
    Lookup lookup;
    TExDBLookupList list;
    setUp(&list, lookup);
    list.show();
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    const int h = list.ItemHeight();
    // Rows start 2 pixels down here. This press lands in the 7th row, index 6, key 7.
    send(&list, QEvent::MouseButtonPress, QPoint(10, 2 + 6 * h + 1), Qt::LeftButton);
    QCOMPARE(list.GetKeyValue(), QVariant("7"));
    const int bottom = list.height() - 2 - 1; // the last pixel of the rows
    // 4 pixels below the rows, auto-scroll starts with an interval of 200 - 15 * 4 = 140 ms.
    send(&list, QEvent::MouseMove, QPoint(10, bottom + 4), Qt::LeftButton, Qt::NoButton);
    QVERIFY(list.AutoScrolling());
    QCOMPARE(list.AutoScrollInterval(), 200 - 15 * 4);
    // One tick moves the choice one row down and scrolls the top row to 1.
    list.AutoScrollTick();
    QCOMPARE(list.GetKeyValue(), QVariant("8"));
    QCOMPARE(list.TopRow(), 1);
    send(&list, QEvent::MouseMove, QPoint(10, bottom + 20), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(list.AutoScrollInterval(), 0); // never below 0
    // At y = 0, 2 pixels above the rows, the interval is 200 - 15 * 2 = 170 ms.
    send(&list, QEvent::MouseMove, QPoint(10, 2 - 2), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(list.AutoScrollInterval(), 200 - 15 * 2);
    list.AutoScrollTick();
    QCOMPARE(list.GetKeyValue(), QVariant("1")); // row under the top, then one up
    // Back inside the rows, auto-scroll stops. The button release stops it too.
    send(&list, QEvent::MouseMove, QPoint(10, 2 + h), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!list.AutoScrolling());
    send(&list, QEvent::MouseMove, QPoint(10, bottom + 4), Qt::LeftButton, Qt::NoButton);
    QVERIFY(list.AutoScrolling());
    send(&list, QEvent::MouseButtonRelease, QPoint(10, bottom + 4), Qt::NoButton);
    QVERIFY(!list.AutoScrolling());

    // A double press fires only on the chosen row.
    QSignalSpy doubleClicked(&list, &TExDBLookupList::doubleClicked);
    const int chosen = list.RecordIndex();
    send(&list, QEvent::MouseButtonDblClick, QPoint(10, 2 + chosen * h + 1), Qt::LeftButton);
    QCOMPARE(doubleClicked.count(), 1);
    // (chosen + 1) % 7 is a different row among the 7 shown, so the double press there fires
    // nothing.
    send(&list, QEvent::MouseButtonDblClick, QPoint(10, 2 + ((chosen + 1) % 7) * h + 1), Qt::LeftButton);
    QCOMPARE(doubleClicked.count(), 1);
}

void TestDbLookup::paintingAsksPictures()
{
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    QList<int> rows;
    int empties = 0;
    // OnGetImage is asked for a picture for each row painted. isEmpty marks the DisplayEmpty
    // entry, and row is the record index otherwise.
    w.combo->OnGetImage = [&](TExLookupControl &, bool isEmpty, int row, QPixmap &picture, int &) {
        if (isEmpty)
            ++empties;
        else
            rows << row;
        picture = QPixmap(8, 8);
        picture.fill(Qt::red);
    };
    w.combo->SetDisplayEmpty("(nenhum)");
    w.combo->SetKeyValue(9);
    w.combo->SetDropDownCount(4);
    w.combo->DropDown();
    TExPopupDataList *list = w.combo->DataList();
    // Key 9 is record 8. With 4 rows, one empty entry and 3 data rows show, so records 6, 7 and 8
    // are visible.
    QCOMPARE(list->TopRow(), 6); // the chosen row is the last shown
    // grab forces a paint, which calls the handler once for the empty entry and once per data row.
    list->grab();
    QCOMPARE(empties, 1);
    QCOMPARE(rows, QList<int>({6, 7, 8}));
    w.combo->CloseUp(false);
    rows.clear();
    w.combo->SetDisplayAllFields(true);
    // The closed combo asks for the picture of its own row only, record 8. It does so again when
    // disabled with the delimited style.
    w.combo->grab();
    QCOMPARE(rows, QList<int>({8}));
    w.combo->SetListStyle(lsDelimited);
    w.combo->setEnabled(false);
    w.combo->grab();
    QCOMPARE(rows, QList<int>({8, 8}));
    // In a layout the combo keeps an edit's height.
    QCOMPARE(w.combo->height(), w.combo->sizeHint().height());
    QVERIFY(w.combo->height() >= 21);
}

void TestDbLookup::readOnlyRefusesChoice()
{
    Lookup lookup;
    Window w(lookup);
    QVERIFY(w.ready());
    w.combo->SetKeyValue(2);
    w.combo->SetReadOnly(true);
    // A letter, an arrow and Escape each leave the list closed and the key at 2.
    QTest::keyClick(w.combo, 'c');
    QTest::keyClick(w.combo, Qt::Key_Down);
    QTest::keyClick(w.combo, Qt::Key_Escape);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->GetKeyValue(), QVariant("2"));
    // The key can still be set by the window.
    w.combo->SetKeyValue(3);
    QCOMPARE(w.combo->GetDisplayText(), QString("Bravo Com"));
}

void TestDbLookup::boundToField()
{
    Lookup lookup;
    TExMemoryData titles;
    titles.addField("CEDENTE", FieldType::Integer);
    titles.Open();
    for (int cedente : {2, 5}) {
        titles.Append();
        titles.FieldByName("CEDENTE")->setAsInteger(cedente);
        titles.Post();
    }
    titles.First();
    DataSource titlesSource(&titles);
    TExDBLookupCombo combo;
    setUp(&combo, lookup);
    // Once bound, the combo shows the key from the current titles record: CEDENTE 2 shows Beta SA.
    // After Next, it shows Cedro.
    combo.SetDataSource(&titlesSource);
    combo.SetDataField("CEDENTE");
    QCOMPARE(combo.GetDisplayText(), QString("Beta SA"));
    titles.Next();
    QCOMPARE(combo.GetKeyValue(), QVariant("5"));
    QCOMPARE(combo.GetDisplayText(), QString("Cedro"));

    // Choosing writes the field of the current record.
    QSignalSpy changed(&combo, &TExLookupControl::changed);
    // Down picks key 6. This puts titles in edit state and writes 6 into CEDENTE.
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(titles.State(), dsEdit);
    QCOMPARE(titles.FieldByName("CEDENTE")->AsInteger(), 6);
    QCOMPARE(combo.GetDisplayText(), QString("Delta"));
    QCOMPARE(changed.count(), 1);
    combo.SetKeyValue(1);
    QCOMPARE(titles.FieldByName("CEDENTE")->AsInteger(), 1);
    QCOMPARE(changed.count(), 2);
    // ClearToEmpty nulls the field. Post ends the edit before the field is made read-only.
    combo.ClearToEmpty();
    QVERIFY(titles.FieldByName("CEDENTE")->IsNull());
    titles.Post();

    // A read-only field is not written.
    titles.FieldByName("CEDENTE")->setReadOnly(true);
    combo.SetKeyValue(4);
    QVERIFY(titles.FieldByName("CEDENTE")->IsNull());
    // With the field read-only, SetKeyValue leaves it null, and the combo reports it cannot
    // modify.
    QVERIFY(!combo.CanModify());
}

void TestDbLookup::circularLinks()
{
    Lookup lookup;
    TExDBLookupList list;
    setUp(&list, lookup);
    DataSource second(&lookup.ds);
    // Binding the data link to the set the list looks up in throws. This holds both through the
    // lookup's own DataSource and through a second DataSource on the same set.
    for (DataSource *source : {&lookup.source, &second}) {
        try {
            list.SetDataSource(source);
            QFAIL("no error");
        } catch (const platform::Error &error) {
            QCOMPARE(error.message(), QString("Circular datalinks are not allowed"));
        }
    }
    // Linked while closed: the error comes when the set opens.
    lookup.ds.Close();
    list.SetDataSource(&second);
    list.SetDataField("CODIGO");
    try {
        lookup.ds.Open();
        QFAIL("no error");
    } catch (const platform::Error &error) {
        QCOMPARE(error.message(), QString("Circular datalinks are not allowed"));
    }
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every test slot.
QTEST_MAIN(TestDbLookup)
#include "test_db_lookup.moc"
