/*
 * Checks TCalculatorPanel by feeding it key characters and then reading its display text, status,
 * signals and the clipboard. Most keys go through CalcKeyPress, as the type helper sends them. Q
 * and R, which have no key on the grid, and the clipboard keys calc::CtrlV and calc::CtrlC go
 * through CalcKey. Real key events and mouse clicks go through QTest. Each test builds its own
 * panel, so the only state tests share is the application clipboard, which every test that reads
 * it sets first.
 */
#include "controls/calculator.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {

// Types a sequence as the keyboard would: "\r" Enter, "\b" Backspace,
// "\x1b" Esc, "_" change sign.
void type(TCalculatorPanel &panel, const QString &keys)
{
    // Characters are fed one at a time, in order: "2+3\r" arrives as 2, +, 3 and then Enter.
    for (QChar key : keys)
        panel.CalcKeyPress(key);
}

} // namespace

class TestCalculator : public QObject {
    Q_OBJECT
private slots:
    void calculations_data();
    void calculations();
    void errorStateAcceptsOnlyClear();
    void digitLimitFollowsPrecision();
    void backspace();
    void resultNotification();
    void keysOfTheGrid();
    void keyboardEvents();
    void copyAndPaste_data();
    void copyAndPaste();
};

// Each row pairs the typed keys with the display text they must leave. The display always uses a
// comma as the decimal separator, even when a point was typed. In the percent rows the percentage
// is taken of the pending operand: 10% of 200 is 20, so 200+10% shows 220, 200*10% shows 20, and
// 200/10% divides 200 by 0.1 to give 2000.
void TestCalculator::calculations_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");

    QTest::newRow("new display") << "" << "0";
    QTest::newRow("leading zero replaced") << "5" << "5";
    QTest::newRow("percent of a sum") << "200+10%" << "220";
    QTest::newRow("percent of a difference") << "200-10%" << "180";
    QTest::newRow("percent as factor") << "200*10%" << "20";
    QTest::newRow("percent as divisor") << "200/10%" << "2000";
    QTest::newRow("enter gives result") << "2+3\r" << "5";
    QTest::newRow("equals gives result") << "2+3=" << "5";
    // There is no operator precedence: when * is typed, 2+3 is applied first to give 5, and then
    // 5*4 gives 20.
    QTest::newRow("chained operators") << "2+3*4=" << "20";
    // The * replaces the pending +, so the sum is 5*3 = 15.
    QTest::newRow("second operator replaces pending") << "5+*3=" << "15";
    QTest::newRow("one third, 15 digits") << "1/3=" << "0,333333333333333";
    QTest::newRow("decimal with comma") << "1,5+1,25=" << "2,75";
    QTest::newRow("decimal with point") << "1.5+1.25=" << "2,75";
    QTest::newRow("separator starts at zero") << ".5" << "0,5";
    QTest::newRow("one separator only") << "1,5,5" << "1,55";
    QTest::newRow("sign") << "5_" << "-5";
    // The sign key turns 5 into -5 before + is typed, so -5 + 2 gives -3.
    QTest::newRow("negative operand") << "5_+2=" << "-3";
    QTest::newRow("reciprocal") << "4R" << "0,25";
    QTest::newRow("square root") << "9Q" << "3";
    // Q works on the number being typed: 4 becomes 2, and then 9+2 gives 11.
    QTest::newRow("root as pending operand") << "9+4Q=" << "11";
    QTest::newRow("reciprocal as pending operand") << "1+4R=" << "1,25";
    QTest::newRow("digit after result starts new number") << "2+3=7" << "7";
    QTest::newRow("lower-case keys") << "9q" << "3";
    QTest::newRow("clear") << "12+3C" << "0";
    QTest::newRow("escape clears") << "12+3\x1b" << "0";
    // C drops both the 12 and the pending +, so 3= shows just 3.
    QTest::newRow("nothing pending after clear") << "12+C3=" << "3";
    QTest::newRow("division by zero") << "7/0=" << "Error";
    QTest::newRow("reciprocal of zero") << "0R" << "Error";
    QTest::newRow("root of a negative") << "4_Q" << "Error";
}

void TestCalculator::calculations()
{
    QFETCH(QString, keys);
    QFETCH(QString, display);
    TCalculatorPanel panel;
    for (QChar key : keys) {
        // The key is upper-cased before the test, so the lower-case rows such as "9q" take the
        // same route.
        if (key.toUpper() == u'Q' || key.toUpper() == u'R')
            panel.CalcKey(key); // no key on the grid; the keyboard reaches them
        else
            panel.CalcKeyPress(key);
    }
    QCOMPARE(panel.DisplayText(), display);
    // The status is csError for exactly those rows whose expected display is "Error", and for no
    // other row.
    QCOMPARE(panel.Status() == TCalculatorPanel::csError, display == u"Error");
}

void TestCalculator::errorStateAcceptsOnlyClear()
{
    TCalculatorPanel panel;
    // The spy is cleared once the error is shown, so the later count only covers keys typed while
    // the panel is in the error state.
    QSignalSpy results(&panel, &TCalculatorPanel::result);
    type(panel, "7/0=");
    QCOMPARE(panel.DisplayText(), QString("Error"));
    QCOMPARE(panel.GetDisplay(), 0.0);
    results.clear();
    // Digits, operators, the separator, Backspace, sign, =, Enter and % all leave "Error" on the
    // display and emit no result.
    type(panel, "5+,\b_=\r%");
    panel.CalcKey(u'Q');
    QCOMPARE(panel.DisplayText(), QString("Error"));
    QCOMPARE(results.count(), 0);
    // A lower-case c clears the error and returns the status to csFirst, after which the panel
    // calculates normally again.
    type(panel, "c");
    QCOMPARE(panel.DisplayText(), QString("0"));
    QCOMPARE(panel.Status(), TCalculatorPanel::csFirst);
    type(panel, "4+1=");
    QCOMPARE(panel.DisplayText(), QString("5"));

    // An overflow is an error too, not a text that cannot be read back.
    QApplication::clipboard()->setText("1E300");
    // 1E300 times 1E300 would be 1E600, which is beyond the range of a double, so the product must
    // show "Error".
    panel.CalcKey(calc::CtrlV);
    type(panel, "*");
    panel.CalcKey(calc::CtrlV);
    type(panel, "=");
    QCOMPARE(panel.DisplayText(), QString("Error"));
}

void TestCalculator::digitLimitFollowsPrecision()
{
    TCalculatorPanel panel;
    QSignalSpy changes(&panel, &TCalculatorPanel::displayChanged);
    // The default limit is 15 digits: a 16th digit is refused without emitting displayChanged.
    type(panel, "123456789012345");
    QCOMPARE(panel.DisplayText(), QString("123456789012345"));
    const int before = changes.count();
    type(panel, "6");
    QCOMPARE(panel.DisplayText(), QString("123456789012345"));
    QCOMPARE(changes.count(), before);

    // The sign does not count: a negative number takes a 16th character.
    panel.Clear();
    type(panel, "1_23456789012345");
    QCOMPARE(panel.DisplayText(), QString("-123456789012345"));
    type(panel, "6");
    QCOMPARE(panel.DisplayText(), QString("-123456789012345"));

    // The separator counts.
    panel.Clear();
    // This string is 15 characters, 14 digits plus the comma, so the comma counts toward the limit
    // and the next digit is refused.
    type(panel, "1,2345678901234");
    QCOMPARE(panel.DisplayText(), QString("1,2345678901234"));
    type(panel, "5");
    QCOMPARE(panel.DisplayText(), QString("1,2345678901234"));

    panel.Clear();
    // With a precision of 4, only the first four of the six typed digits are kept.
    panel.SetPrecision(4);
    type(panel, "123456");
    QCOMPARE(panel.DisplayText(), QString("1234"));
    panel.SetPrecision(0); // never fewer than 2 digits
    QCOMPARE(panel.Precision(), 2);
}

void TestCalculator::backspace()
{
    TCalculatorPanel panel;
    // Backspace on -5 leaves 0, not a bare minus sign.
    type(panel, "5_\b");
    QCOMPARE(panel.DisplayText(), QString("0"));
    type(panel, "123\b");
    QCOMPARE(panel.DisplayText(), QString("12"));
    // Two more Backspaces on "12" empty the number, and the display falls back to 0.
    type(panel, "\b\b");
    QCOMPARE(panel.DisplayText(), QString("0"));
    type(panel, "1,\b");
    // Backspace removes a trailing separator first, leaving "1".
    QCOMPARE(panel.DisplayText(), QString("1"));
    // After a result Backspace starts a new number.
    type(panel, "+22=\b");
    QCOMPARE(panel.DisplayText(), QString("0"));
}

void TestCalculator::resultNotification()
{
    TCalculatorPanel panel;
    QSignalSpy results(&panel, &TCalculatorPanel::result);
    // No result is emitted while operators are only being chained: after "2+3-" the operand is 5
    // and '-' is pending.
    type(panel, "2+3-");
    QCOMPARE(results.count(), 0);
    QCOMPARE(panel.PendingOperator(), QChar(u'-'));
    QCOMPARE(panel.Operand(), 5.0);
    // Enter evaluates 5-1 and emits one result. The = and % keys that follow each emit a further
    // result, and the display still reads 4.
    type(panel, "1\r");
    QCOMPARE(results.count(), 1);
    type(panel, "=");
    QCOMPARE(results.count(), 2);
    type(panel, "%");
    QCOMPARE(results.count(), 3);
    QCOMPARE(panel.DisplayText(), QString("4"));
}

void TestCalculator::keysOfTheGrid()
{
    TCalculatorPanel panel;
    // The grid has 19 keys on a 98 by 124 panel. The cells are 21 pixels wide and placed every 23
    // pixels from 6, so the columns start at 6, 29, 52 and 75. The = key spans two columns: 21 +
    // 23 = 44 wide.
    QCOMPARE(panel.Buttons().size(), 19);
    QCOMPARE(panel.size(), QSize(98, 124));

    struct Expect { QChar key; QString caption; QRect place; };
    const Expect expected[] = {
        {u'7', "7", {6, 6, 21, 21}},    {u'/', "/", {75, 6, 21, 21}},
        {u'0', "0", {6, 75, 21, 21}},   {u',', ",", {29, 75, 21, 21}},
        {u'_', QString(QChar(0xB1)), {52, 75, 21, 21}},
        {u'+', "+", {75, 75, 21, 21}},  {u'C', "C", {6, 98, 21, 21}},
        {calc::Backspace, "<-", {29, 98, 21, 21}},
        {u'=', "=", {52, 98, 44, 21}},
    };
    for (const Expect &e : expected) {
        TCalcButton *button = panel.FindButton(e.key);
        QVERIFY2(button, qPrintable(e.caption));
        QCOMPARE(button->text(), e.caption);
        QCOMPARE(button->geometry(), e.place);
    }
    // Some characters share a button: '.' uses the comma key, Enter uses =, and Escape uses C.
    QCOMPARE(panel.FindButton(u'.'), panel.FindButton(u','));
    QCOMPARE(panel.FindButton(calc::Enter), panel.FindButton(u'='));
    QCOMPARE(panel.FindButton(calc::Escape), panel.FindButton(u'c'));
    // Q, % and characters the panel does not handle have no button on the grid.
    QVERIFY(!panel.FindButton(u'Q'));
    QVERIFY(!panel.FindButton(u'%'));
    QVERIFY(!panel.FindButton(u'x'));
    QCOMPARE(panel.FindButton(u'/')->palette().color(QPalette::ButtonText), QColor(128, 0, 128));
    QCOMPARE(panel.FindButton(u'C')->palette().color(QPalette::ButtonText), QColor(128, 0, 0));

    // Clicking the keys calculates.
    panel.show();
    // Mouse clicks on the grid buttons calculate the same way typed keys do: 12*3 gives 36.
    for (QChar key : QString("12*3="))
        QTest::mouseClick(panel.FindButton(key), Qt::LeftButton);
    QCOMPARE(panel.DisplayText(), QString("36"));
}

void TestCalculator::keyboardEvents()
{
    TCalculatorPanel panel;
    QTest::keyClicks(&panel, "12");
    // A point from the keypad is taken as the decimal separator, and Backspace then removes only
    // the last digit, leaving "12,".
    QTest::keyClick(&panel, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(&panel, Qt::Key_5);
    QCOMPARE(panel.DisplayText(), QString("12,5"));
    QTest::keyClick(&panel, Qt::Key_Backspace);
    QCOMPARE(panel.DisplayText(), QString("12,"));
    QTest::keyClick(&panel, Qt::Key_Plus);
    QTest::keyClick(&panel, Qt::Key_2);
    // Keypad Enter evaluates 12 + 2, with the trailing comma adding nothing, to give 14.
    QTest::keyClick(&panel, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(panel.DisplayText(), QString("14"));
    QTest::keyClick(&panel, Qt::Key_Escape);
    QCOMPARE(panel.DisplayText(), QString("0"));
}

// Each pasted text replaces the 7 typed before it. Blanks and "R$" are ignored, a point before a
// comma groups thousands, and a lone point is read as the decimal separator. A text that is not a
// number, including a comma followed by a point, shows 0.
void TestCalculator::copyAndPaste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("display");
    QTest::newRow("currency and blanks") << " R$ 12,50 " << "12,5";
    QTest::newRow("negative") << "-3" << "-3";
    QTest::newRow("not a number") << "abc" << "0";
    // Read as every amount pasted into the numeric edits is.
    QTest::newRow("grouped") << "1.234,50" << "1234,5";
    QTest::newRow("point as the decimal comma") << "1000.00" << "1000";
    QTest::newRow("point of one decimal") << "1.5" << "1,5";
    QTest::newRow("point beside a comma") << "1,000.50" << "0";
}

void TestCalculator::copyAndPaste()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, display);
    TCalculatorPanel panel;
    type(panel, "7");
    QApplication::clipboard()->setText(clipboard);
    panel.CalcKey(calc::CtrlV);
    QCOMPARE(panel.DisplayText(), display);

    type(panel, "*2=");
    // The expected value is rebuilt from the display text: "12,5" becomes 12.5, and doubling it
    // gives 25.
    QCOMPARE(panel.GetDisplay(), display.isEmpty() ? 0.0 : 2 * QString(display).replace(',', '.').toDouble());
    // CtrlC copies exactly the text shown on the display.
    panel.CalcKey(calc::CtrlC);
    QCOMPARE(QApplication::clipboard()->text(), panel.DisplayText());
}

QTEST_MAIN(TestCalculator)
#include "test_calculator.moc"
