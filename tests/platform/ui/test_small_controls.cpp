/*
 * Qt Test suite for the radio group control and the platform string helpers. Each slot builds its
 * own group or calls the helpers directly, so the slots share no state. The radio group slots
 * drive the choice both from code and by mouse clicks, and count the itemIndexChanged signals
 * after each step. The helper slots compare results with fixed strings or with widths measured by
 * font metrics. main constructs the platform::Application before handing the slots to qExec.
 */
#include "platform/ui/application.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/str_utils.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

class TestSmallControls : public QObject {
    Q_OBJECT
private slots:
    void radioGroupItemIndex();
    void radioGroupColumns();
    void radioGroupItemsChange();
    void replaceStr_data();
    void replaceStr();
    void blanksAndCharacters();
    void shortenTextToWidth();
};

void TestSmallControls::radioGroupItemIndex()
{
    TRadioGroup group("Tipo de Titulo", {"Cheque", "Duplicata"});
    QSignalSpy changed(&group, &TRadioGroup::itemIndexChanged);
    QCOMPARE(group.Caption(), QString("Tipo de Titulo"));
    // A new group starts with nothing chosen: the index is -1 and the item text is empty.
    QCOMPARE(group.ItemIndex(), -1);
    QCOMPARE(group.ItemText(), QString());

    // In code: the change is announced, as a click would be.
    group.SetItemIndex(0);
    QCOMPARE(group.ItemText(), QString("Cheque"));
    QVERIFY(group.Button(0)->isChecked());
    QCOMPARE(changed.count(), 1);
    group.SetItemIndex(0); // no change, no signal
    QCOMPARE(changed.count(), 1);

    // By the user.
    group.show();
    QTest::mouseClick(group.Button(1), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(group.ItemIndex(), 1);
    QCOMPARE(changed.count(), 2);
    // The signal's first argument carries the new index, here 1.
    QCOMPARE(changed.last().at(0).toInt(), 1);
    QTest::mouseClick(group.Button(1), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(changed.count(), 2); // the chosen item again: nothing

    // None chosen.
    group.SetItemIndex(-1);
    QCOMPARE(group.ItemIndex(), -1);
    QVERIFY(!group.Button(0)->isChecked() && !group.Button(1)->isChecked());
    QCOMPARE(changed.count(), 3);
    // Index 5 is past the last of the two items, so the call is ignored: the index stays -1 and no
    // signal is counted.
    group.SetItemIndex(5);
    QCOMPARE(group.ItemIndex(), -1);
    QCOMPARE(changed.count(), 3);
}

void TestSmallControls::radioGroupColumns()
{
    TRadioGroup group("Situação", {"a", "b", "c", "d", "e"});
    group.SetColumns(2);
    // The cast relies on the group's layout being a QGridLayout after SetColumns, so
    // getItemPosition can report each button's cell.
    auto *grid = static_cast<QGridLayout *>(group.layout());
    auto cell = [&](int i) {
        int row, column, rs, cs;
        grid->getItemPosition(grid->indexOf(group.Button(i)), &row, &column, &rs, &cs);
        // The point holds x as the column and y as the row, so QPoint(1, 0) means column 1, row 0.
        return QPoint(column, row);
    };
    // Three in the first column, two in the second.
    QCOMPARE(cell(0), QPoint(0, 0));
    QCOMPARE(cell(2), QPoint(0, 2));
    // Five items in two columns fill column by column: ceil(5 / 2) = 3 rows, so item 3 opens
    // column 1 at row 0.
    QCOMPARE(cell(3), QPoint(1, 0));
    QCOMPARE(cell(4), QPoint(1, 1));
}

void TestSmallControls::radioGroupItemsChange()
{
    TRadioGroup group("Tipo", {"Cheque", "Duplicata", "Outros"});
    group.SetItemIndex(2);
    group.SetItems({"Cheque", "Duplicata"});
    // The chosen third item was removed, so the choice moves to the last index left, 1; restoring
    // the items afterwards keeps 1 rather than going back to 2.
    QCOMPARE(group.ItemIndex(), 1); // the last one left
    QVERIFY(group.Button(1)->isChecked());
    group.SetItems({"Cheque", "Duplicata", "Outros"});
    QCOMPARE(group.ItemIndex(), 1);
}

void TestSmallControls::replaceStr_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("result");
    QTest::newRow("point by point") << "1.234.567" << "." << "." << "1.234.567";
    QTest::newRow("two placeholders") << "Value must be between %d and %d" << "%d" << "%.*f"
                                      << "Value must be between %.*f and %.*f";
    // Each "a" in "aa" becomes "aa", giving "aaaa": the search resumes after the inserted text, so
    // it never expands endlessly.
    QTest::newRow("inserted text not searched") << "aa" << "a" << "aa" << "aaaa";
    QTest::newRow("case-sensitive") << "Aa" << "a" << "b" << "Ab";
    // An empty search string leaves the text as it was.
    QTest::newRow("empty find") << "abc" << "" << "x" << "abc";
}

void TestSmallControls::replaceStr()
{
    QFETCH(QString, s);
    QFETCH(QString, find);
    QFETCH(QString, put);
    QFETCH(QString, result);
    QCOMPARE(platform::ReplaceStr(s, find, put), result);
}

void TestSmallControls::blanksAndCharacters()
{
    QCOMPARE(platform::MakeStr('*', 0), QString());
    // A zero or negative count gives an empty string.
    QCOMPARE(platform::MakeStr('*', -2), QString());
    QCOMPARE(platform::MakeStr('-', 3), QString("---"));
    // Only spaces are stripped from each end here: the tabs stay, and so does the blank between
    // "ab" and the last tab.
    QCOMPARE(platform::DelRSpace("  \tab \t "), QString("\tab \t"));
    QCOMPARE(platform::TrimLeadingBlanks("  a "), QString("a "));
    QCOMPARE(platform::TrimTrailingBlanks("  a "), QString("  a"));
    QCOMPARE(platform::DelChars("12/03/2024", '/'), QString("12032024"));
    // An empty string passes, since it has no character outside the set.
    QVERIFY(platform::AllCharsInSet("", "0123456789"));
    QVERIFY(platform::AllCharsInSet("12 / ", "0123456789/ "));
    QVERIFY(!platform::AllCharsInSet("1a", "0123456789"));
    QCOMPARE(platform::Max(-3, 2), 2);
    QCOMPARE(platform::Min(-3, 2), -3);
}

void TestSmallControls::shortenTextToWidth()
{
    const QFontMetrics metrics(QFont("Sans", 10));
    const QString text = "Relatório Títulos";
    QCOMPARE(platform::ShortenTextToWidth(text, metrics, 10000), text);
    // At width 1 no text fits, yet the result is still the bare "...".
    QCOMPARE(platform::ShortenTextToWidth(text, metrics, 1), QString("..."));
    const int width = metrics.horizontalAdvance("Relat...");
    const QString cut = platform::ShortenTextToWidth(text, metrics, width);
    QVERIFY(cut.endsWith("..."));
    QVERIFY(metrics.horizontalAdvance(cut) <= width);
    QVERIFY(text.startsWith(cut.chopped(3)));
    // This proves the cut is the longest that fits: one more character of the text plus "..."
    // would be wider than width.
    QVERIFY(metrics.horizontalAdvance(text.left(cut.size() - 2) + "...") > width);
    // A mnemonic "&" takes no room when the text is drawn with it.
    const QString caption = "&Fechar";
    // With Qt::TextShowMnemonic the "&" is not measured, so "&Fechar" fits in the width of
    // "Fechar"; without the flag the "&" counts and the caption gets shortened.
    QCOMPARE(platform::ShortenTextToWidth(caption, metrics, metrics.horizontalAdvance("Fechar"), Qt::TextShowMnemonic),
             caption);
    QVERIFY(platform::ShortenTextToWidth(caption, metrics, metrics.horizontalAdvance("Fechar")).endsWith("..."));
}

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    TestSmallControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_small_controls.moc"
