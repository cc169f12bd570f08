/*
 * Tests the numeric edit controls: the helpers that clean and group number text, the calculator
 * edit's typing filter, range clamping and exit check, paste and drop in both the calculator and
 * currency edits, and the calculator popup. Widget tests build a Form, which shows a window
 * holding the edit and a second line edit. They move focus between the two with a tab reason, so
 * the edit sees a real enter and leave. raisedOnExit runs the edit's posted queued calls at once
 * and returns the message of any error they throw, which is how a failed exit check is observed.
 * pasteThrough drives one clipboard text into an edit by one route, and paste runs it for each
 * edit class and each route.
 */
#include "controls/calc_edit.h"
#include "controls/currency_edit.h"
#include "platform/text/error.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_dialogs.h"

#include "paste_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A window with the edit under test and another control to leave it for.
template <class Edit>
struct Form {
    // The window is the parent of both controls, so Qt deletes them with it and the raw pointers
    // need no cleanup of their own.
    QWidget window;
    Edit *edit;
    QLineEdit *other;

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new Edit(&window);
        edit->setObjectName("edit");
        other = new QLineEdit(&window);
        other->setObjectName("other");
        layout->addWidget(edit);
        layout->addWidget(other);
        other->setFocus(); // the edit is entered by the test
        window.show();
        // Focus changes reach the widgets only in the active window; a failure to activate only
        // warns, so it shows up later as failed focus checks.
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
    }

    // Qt::TabFocusReason makes the move count as entering or leaving;
    // leavingOnlyWhenFocusGoesToAnotherControl shows that other reasons do not.
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }
    // Each character is sent to the edit as a key press, so it passes through the typing filter.
    void type(const QString &keys) { QTest::keyClicks(edit, keys); }
};

// The message of the error raised when the focus comes back after a failed
// exit (the application's handler shows it), or an empty text.
QString raisedOnExit(QWidget *edit)
{
    try {
        // The edit's posted meta calls run here, inside this call, so an exception thrown by one
        // of them reaches the catch below.
        QCoreApplication::sendPostedEvents(edit, QEvent::MetaCall);
    } catch (const platform::Error &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestNumEdit : public QObject {
    Q_OBJECT
private slots:
    void textToValText_data();
    void textToValText();
    void formatFloatStr_data();
    void formatFloatStr();
    void failedExitCheckStopsTheWindowsExitHandler_data();
    void failedExitCheckStopsTheWindowsExitHandler();

    void newEditIsEmptyZero();
    void typedNumberShownFormattedAfterLeaving();
    void typingFilter_data();
    void typingFilter();
    void keypadDecimalTypesComma();
    void valueNeverRaises();
    void setTextRaisesOnNonNumber();
    void range_data();
    void range();
    void checkOnExitKeepsFocus();
    void lonelyMinusReadsZero();
    void escapeRestoresStoredValue();
    void leavingOnlyWhenFocusGoesToAnotherControl();
    void changeEvent();
    void paste_data();
    void paste();
    void pasteFromContextMenu();
    void drop();
    void formatOnEditing();

    void currencyEdit();

    void calculatorAcceptsWithEnter();
    void calculatorPercentClosesWithResult();
    void calculatorErrorIsNotAccepted();
    void calculatorCancelKeepsText();
    void calculatorStartsFromTypedNumber();
    void calculatorResultTakesDecimalPlaces();
    void calculatorKeysWhileOpen();
    void calculatorReadOnlyDoesNotOpen();
};

// ---- shared routines

void TestNumEdit::textToValText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Spaces are trimmed and the point, the grouping sign, is removed; the comma stays as the
    // decimal sign.
    QTest::newRow("grouped") << "  1.234,5 " << "1234,5";
    // Empty or blank text reads as "0", and a lone minus as "-0".
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("blanks") << "   " << "0";
    QTest::newRow("minus") << "-" << "-0";
    QTest::newRow("plain") << "-12,75" << "-12,75";
    QTest::newRow("point is grouping") << "1.5" << "15";
    // Only spaces are stripped: a leading tab stays in the result.
    QTest::newRow("tab kept") << "\t5" << "\t5";
}

void TestNumEdit::textToValText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextToValText(text), expected);
}

void TestNumEdit::formatFloatStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QString>("expected");
    // Integer digits are grouped in threes from the right, and the decimals are left untouched.
    QTest::newRow("millions") << "1234567,89" << true << "1.234.567,89";
    QTest::newRow("negative") << "-1234" << true << "-1.234";
    QTest::newRow("three digits") << "123" << true << "123";
    QTest::newRow("six digits") << "123456" << true << "123.456";
    // The exponent ends the integer part, so "12345" becomes "12.345" and "E3" follows unchanged.
    QTest::newRow("exponent ends integer part") << "12345E3" << true << "12.345E3";
    QTest::newRow("no thousands") << "1234,5678" << false << "1234,5678";
    // A sign stays ahead of the first group.
    QTest::newRow("plus sign") << "+1234" << true << "+1.234";
}

void TestNumEdit::formatFloatStr()
{
    QFETCH(QString, text);
    QFETCH(bool, thousands);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloatStr(text, thousands), expected);
}

// ---- numeric edit

void TestNumEdit::newEditIsEmptyZero()
{
    TExCalcEdit edit;
    QCOMPARE(edit.Text(), QString());
    QCOMPARE(edit.Value(), 0.0);
    QCOMPARE(edit.DisplayFormat(), QString(",0.##"));
    // Text is empty for zero, while ShownText shows "0" through the display format.
    QCOMPARE(edit.ShownText(), QString("0"));
    QCOMPARE(edit.Alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(edit.DecimalPlaces(), 2);
    QCOMPARE(edit.ButtonWidth(), 20);
    QVERIFY(edit.ButtonShown());
    QCOMPARE(edit.NumGlyphs(), 2);
    // The button draws the calculator in black ink, not only its white face.
    const QImage up = edit.Button()->ButtonGlyph().Image(bsUp).toImage();
    QCOMPARE(up.size(), QSize(11, 13));
    QCOMPARE(up.pixelColor(5, 3), QColor(Qt::black)); // the display
    QCOMPARE(up.pixelColor(0, 6), QColor(Qt::black)); // the outline

    // SetValue writes plain text with the decimal comma and no grouping.
    edit.SetValue(1234.5);
    QCOMPARE(edit.Text(), QString("1234,5"));
    // While ZeroEmpty holds, zero is stored as empty text; switching it off writes "0".
    edit.SetValue(0);
    QCOMPARE(edit.Text(), QString());
    edit.SetZeroEmpty(false);
    QCOMPARE(edit.Text(), QString("0"));
}

void TestNumEdit::typedNumberShownFormattedAfterLeaving()
{
    Form<TExCalcEdit> form;
    // ",0.00##" groups thousands and shows at least two and at most four decimals.
    form.edit->SetDisplayFormat(",0.00##");
    form.enter();
    QVERIFY(form.edit->Focused());
    form.type("1.234,5");
    QCOMPARE(form.edit->Text(), QString("1.234,5"));
    QCOMPARE(form.edit->Value(), 1234.5);
    // While the edit has focus, ShownText is the typed text as it stands.
    QCOMPARE(form.edit->ShownText(), QString("1.234,5"));

    QSignalSpy exited(form.edit, &TCustomNumEdit::exited);
    form.leave();
    QCOMPARE(exited.count(), 1);
    QVERIFY(!form.edit->Focused());
    // After leaving, the display format applies ("1.234,50"), but Text keeps what was typed.
    QCOMPARE(form.edit->ShownText(), QString("1.234,50"));
    QCOMPARE(form.edit->Text(), QString("1.234,5"));
    QCOMPARE(form.edit->Value(), 1234.5);

    form.enter();
    // Entering again replaces the text with the plain value, and the grouping is dropped.
    QCOMPARE(form.edit->Text(), QString("1234,5"));
    QCOMPARE(form.edit->ShownText(), QString("1234,5"));

    // The value reads back the text, which keeps DecimalPlaces decimals.
    form.leave();
    // With the default two DecimalPlaces, 0.123456 is stored as "0,12"; with four it becomes
    // "0,1235", rounded up at the fourth place.
    form.edit->SetValue(0.123456);
    QCOMPARE(form.edit->ShownText(), QString("0,12"));
    form.edit->SetDecimalPlaces(4);
    form.edit->SetValue(0.123456);
    QCOMPARE(form.edit->ShownText(), QString("0,1235"));
    form.edit->SetValue(-7);
    // The two decimals are forced by ",0.00##".
    QCOMPARE(form.edit->ShownText(), QString("-7,00"));
}

void TestNumEdit::typingFilter_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    // Bounds of 0 and 0 mean no range.
    QTest::newRow("third decimal refused") << 2 << 0.0 << 0.0 << "1,234" << "1,23";
    QTest::newRow("four decimals allowed") << 4 << 0.0 << 0.0 << "1,23456" << "1,2345";
    // With 0 places the comma gets in, but no digit after it does.
    QTest::newRow("no decimal digit with 0 places") << 0 << 0.0 << 0.0 << "5,3" << "5,";
    QTest::newRow("letters refused") << 2 << 0.0 << 0.0 << "1a2b" << "12";
    // The second comma is refused, so the 3 that follows still lands as a second decimal.
    QTest::newRow("second separator refused") << 2 << 0.0 << 0.0 << "1,2,3" << "1,23";
    QTest::newRow("grouping accepted") << 2 << 0.0 << 0.0 << "1.000,5" << "1.000,5";
    QTest::newRow("separator first") << 2 << 0.0 << 0.0 << ",5" << ",5";
    QTest::newRow("negative") << 2 << 0.0 << 0.0 << "-5" << "-5";
    // With a range of 0 to 100 the minus is accepted, but the digit after it is refused, leaving
    // "-".
    QTest::newRow("lone minus in positive range") << 2 << 0.0 << 100.0 << "-5" << "-";
    QTest::newRow("minus after digits refused") << 2 << 0.0 << 0.0 << "5-" << "5";
    // A plus sign is not accepted on its own.
    QTest::newRow("lone plus refused") << 2 << 0.0 << 0.0 << "+" << "";
}

void TestNumEdit::typingFilter()
{
    QFETCH(int, decimals);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Form<TExCalcEdit> form;
    form.edit->SetDecimalPlaces(decimals);
    form.edit->SetMinValue(minValue);
    form.edit->SetMaxValue(maxValue);
    // With BeepOnError off, refused keys stay silent during the run.
    form.edit->SetBeepOnError(false);
    form.enter();
    form.type(keys);
    QCOMPARE(form.edit->Text(), text);
}

void TestNumEdit::keypadDecimalTypesComma()
{
    Form<TExCalcEdit> form;
    form.enter();
    form.type("12");
    // The keypad's decimal key types the comma, whatever the key's own character.
    QTest::keyClick(form.edit, Qt::Key_Period, Qt::KeypadModifier);
    form.type("5");
    QCOMPARE(form.edit->Text(), QString("12,5"));
    QCOMPARE(form.edit->Value(), 12.5);
}

void TestNumEdit::valueNeverRaises()
{
    TExCalcEdit edit;
    // Text that does not parse reads as MinValue (0 until one is set) instead of raising; "1E"
    // counts as such text.
    edit.setText("abc");
    QCOMPARE(edit.Value(), 0.0);
    edit.SetMinValue(10);
    edit.setText("abc");
    QCOMPARE(edit.Value(), 10.0);
    edit.setText("1E");
    QCOMPARE(edit.Value(), 10.0);
    edit.setText("25");
    QCOMPARE(edit.Value(), 25.0);
}

void TestNumEdit::setTextRaisesOnNonNumber()
{
    TCurrencyEdit edit;
    // In the currency edit, SetText trims, drops grouping and rounds to two decimals: "1.234,567"
    // becomes "1234,57".
    edit.SetText(" 1.234,567 ");
    QCOMPARE(edit.Text(), QString("1234,57"));
    QCOMPARE(edit.Value(), 1234.57);
    // An invalid text raises, and the value from before stays.
    try {
        edit.SetText("12x");
        QFAIL("no error");
    } catch (const platform::Error &error) {
        QCOMPARE(error.message(), QString("'12x' is not a valid floating point value"));
    }
    QCOMPARE(edit.Value(), 1234.57);
    edit.Clear();
    QCOMPARE(edit.Text(), QString());
    QCOMPARE(edit.Value(), 0.0);
}

void TestNumEdit::range_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // Bounds of 0 and 0 are no range, and equal bounds do not clamp either.
    QTest::newRow("no range") << 0.0 << 0.0 << -1e9 << -1e9;
    QTest::newRow("equal bounds") << 5.0 << 5.0 << 7.0 << 7.0;
    QTest::newRow("above max") << 0.0 << 100.0 << 150.0 << 100.0;
    QTest::newRow("below min") << 10.0 << 100.0 << 5.0 << 10.0;
    QTest::newRow("inside") << 10.0 << 100.0 << 50.0 << 50.0;
    // The expectations below follow one rule: a zero bound counts as absent, so 10..0 clamps only
    // from below and 0..-10 only from above, while crossed non-zero bounds such as 20..10 clamp
    // nothing.
    QTest::newRow("lower bound only: below") << 10.0 << 0.0 << 5.0 << 10.0;
    QTest::newRow("lower bound only: far above") << 10.0 << 0.0 << 1000.0 << 1000.0;
    QTest::newRow("upper bound only") << 0.0 << -10.0 << 5.0 << -10.0;
    QTest::newRow("upper bound only: below") << 0.0 << -10.0 << -50.0 << -50.0;
    QTest::newRow("crossed bounds: no clamp") << 20.0 << 10.0 << 5.0 << 5.0;
}

void TestNumEdit::range()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, value);
    QFETCH(double, expected);
    TExCalcEdit edit;
    edit.SetMinValue(minValue);
    edit.SetMaxValue(maxValue);
    edit.SetValue(value);
    QCOMPARE(edit.Value(), expected);
}

// A window's own exit handler runs only when the edit's check passed: a
// range error or a number too large keeps the focus in the edit, the
// message is shown once and the handler does not see the clamped value.
void TestNumEdit::failedExitCheckStopsTheWindowsExitHandler_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("range") << "150" << "Value must be between 0,00 and 100,00";
    // 320 nines exceed the largest double; the test checks only that some message is raised, not
    // its text.
    QTest::newRow("overflow") << QString(320, QLatin1Char('9')) << QString();
}

void TestNumEdit::failedExitCheckStopsTheWindowsExitHandler()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    platform::Form window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new TExCalcEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->SetMaxValue(100);
    // CheckOnExit turns the silent clamp into an error, and the window's exit handler records each
    // value it sees.
    edit->SetCheckOnExit(true);
    QList<double> seen;
    window.onExit(edit, [&] { seen << edit->Value(); });
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, typed);
    // ScriptedDialogs records the text of any dialog from here on; the empty list below shows that
    // no dialog opened during the failed exit.
    platform::ScriptedDialogs dialogs;
    other->setFocus(Qt::TabFocusReason);
    // A failed exit keeps focus in the edit and does not call the window's handler.
    const QString raised = raisedOnExit(edit);
    QVERIFY(!raised.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(raised, message);
    QVERIFY(edit->hasFocus());
    QVERIFY(seen.isEmpty());
    QCOMPARE(dialogs.texts(), QStringList());

    // The rejected text stays selected (checkOnExitKeepsFocus checks this), so "99" replaces it
    // and the second exit passes with 99 as the only value seen.
    QTest::keyClicks(edit, "99");
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(raisedOnExit(edit), QString());
    QCOMPARE(seen, QList<double>{99.0});
}

void TestNumEdit::checkOnExitKeepsFocus()
{
    Form<TExCalcEdit> form;
    form.edit->SetMaxValue(100);
    form.enter();
    form.type("150");
    QSignalSpy exited(form.edit, &TCustomNumEdit::exited);

    // Without CheckOnExit the value is clamped silently.
    form.leave();
    QCOMPARE(exited.count(), 1);
    // 150 is clamped to the MaxValue of 100 without an error.
    QCOMPARE(form.edit->Value(), 100.0);
    QCOMPARE(raisedOnExit(form.edit), QString());

    form.edit->SetCheckOnExit(true);
    form.enter();
    form.type("150");
    form.leave();
    // A failed exit emits no exited signal, so the count stays at 1.
    QCOMPARE(exited.count(), 1);
    QCOMPARE(raisedOnExit(form.edit), QString("Value must be between 0,00 and 100,00"));
    QVERIFY(form.edit->hasFocus());
    QVERIFY(form.edit->Focused());
    QCOMPARE(form.edit->Text(), QString("150"));
    // The whole text is selected, so the next typing replaces it.
    QCOMPARE(form.edit->selectedText(), QString("150"));

    form.type("99");
    form.leave();
    QCOMPARE(raisedOnExit(form.edit), QString());
    QCOMPARE(exited.count(), 2);
    QCOMPARE(form.edit->Value(), 99.0);
}

void TestNumEdit::lonelyMinusReadsZero()
{
    Form<TExCalcEdit> form;
    form.enter();
    form.type("-");
    QCOMPARE(form.edit->Text(), QString("-"));
    form.leave();
    // A lone minus reads as 0 and is shown as "0" after leaving.
    QCOMPARE(form.edit->Value(), 0.0);
    QCOMPARE(form.edit->ShownText(), QString("0"));
}

void TestNumEdit::escapeRestoresStoredValue()
{
    Form<TExCalcEdit> form;
    form.edit->SetValue(5);
    form.enter();
    // Entering selects the text, so typing "78" replaces the 5.
    QCOMPARE(form.edit->selectedText(), QString("5"));
    form.type("78");
    QCOMPARE(form.edit->Text(), QString("78"));
    // Escape puts back the text of the stored value 5, drops "78" and selects the text again.
    QTest::keyClick(form.edit, Qt::Key_Escape);
    QCOMPARE(form.edit->Text(), QString("5"));
    QCOMPARE(form.edit->selectedText(), QString("5"));
}

void TestNumEdit::leavingOnlyWhenFocusGoesToAnotherControl()
{
    Form<TExCalcEdit> form;
    QSignalSpy exited(form.edit, &TCustomNumEdit::exited);
    form.enter();
    form.type("1.234");
    // Another window or a menu taking the focus is not leaving.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        // The focus-out events are sent by hand with those reasons, and the edit stays focused and
        // unformatted.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(form.edit, &out);
        QVERIFY(form.edit->Focused());
        QCOMPARE(form.edit->ShownText(), QString("1.234"));
    }
    QCOMPARE(exited.count(), 0);
    form.leave();
    QCOMPARE(exited.count(), 1);
    // The default format ",0.##" shows 1234 as "1.234", the same text that was typed.
    QCOMPARE(form.edit->ShownText(), QString("1.234"));
    QCOMPARE(form.edit->Value(), 1234.0);
}

void TestNumEdit::changeEvent()
{
    Form<TExCalcEdit> form;
    QSignalSpy changed(form.edit, &TCustomComboEdit::changed);
    // The changed signal counts: 1 for SetValue, 0 for entering, 1 for the typed "3" and 0 for the
    // refused "x".
    form.edit->SetValue(12);
    QCOMPARE(changed.count(), 1);
    form.enter(); // the plain text is put back without a change event
    QCOMPARE(changed.count(), 1);
    form.type("3");
    QCOMPARE(changed.count(), 2);
    form.edit->SetBeepOnError(false);
    form.type("x");
    QCOMPARE(changed.count(), 2);
}

void TestNumEdit::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text"); // empty: refused, the edit keeps what it had
    QTest::addColumn<double>("value");
    QTest::newRow("number") << "12,5" << "12,5" << 12.5;
    // Blanks are trimmed, and the grouping stays in the text.
    QTest::newRow("grouped with blanks") << " 1.234,56 " << "1.234,56" << 1234.56;
    QTest::newRow("letters") << "abc" << "" << 0.0;
    // The currency sign is refused, even by the currency edit that displays it.
    QTest::newRow("currency") << "R$ 12,50" << "" << 0.0;
    // Text on more than one line is refused.
    QTest::newRow("two lines") << "1\n2" << "" << 0.0;
    // More decimals than typing allows: rounded to them, as the display shows them.
    QTest::newRow("more decimals") << "1.234,5678" << "1234,57" << 1234.57;
    // "1,999" rounds to two places, giving 2,00, which is written "2".
    QTest::newRow("rounded to a whole number") << "1,999" << "2" << 2.0;
    // 0,005 rounds up to 0,01.
    QTest::newRow("half a cent") << "0,005" << "0,01" << 0.01;
    // A point that cannot group thousands is the decimal comma, as typing
    // reads it (an amount copied from a spreadsheet or a bank's page).
    QTest::newRow("point and two decimals") << "1000.00" << "1000,00" << 1000.0;
    QTest::newRow("point and cents") << "10.50" << "10,50" << 10.5;
    QTest::newRow("point and one decimal") << "1.5" << "1,5" << 1.5;
    // In "0.125" and in "1000.005" three digits follow the point, but what comes before it cannot
    // lead a thousands group. The point is then read as the decimal comma and the value rounded to
    // two places, giving 0,13 and 1000,01.
    QTest::newRow("point after a zero") << "0.125" << "0,13" << 0.13;
    QTest::newRow("point and more decimals") << "1000.005" << "1000,01" << 1000.01;
    QTest::newRow("negative with a point") << "-2.5" << "-2,5" << -2.5;
    // The trailing line break of a spreadsheet cell is dropped, unlike the break inside "1\n2".
    QTest::newRow("spreadsheet cell") << "1000.00\r\n" << "1000,00" << 1000.0;
    // Points grouping thousands keep grouping them.
    QTest::newRow("thousands") << "1.000" << "1.000" << 1000.0;
    QTest::newRow("thousands and cents") << "1.000,00" << "1.000,00" << 1000.0;
    QTest::newRow("millions") << "1.234.567,89" << "1.234.567,89" << 1234567.89;
    // A point that can be neither: refused, never read with the point dropped.
    QTest::newRow("point beside a comma") << "1,000.50" << "" << 0.0;
    // "1.00" would group only two digits.
    QTest::newRow("point among the integer digits") << "1.00,5" << "" << 0.0;
    // The second point is followed by only two digits, so it cannot group and a second decimal
    // sign is not allowed.
    QTest::newRow("two decimal points") << "1.000.00" << "" << 0.0;
}

namespace {

// The ways a text comes into an edit from outside.
enum class Via { CtrlV, ContextMenu, Drop };

template <class Edit>
void pasteThrough(Via via, const QString &clipboard, const QString &text, double value)
{
    Form<Edit> form;
    form.edit->SetBeepOnError(false);
    // A paste replaces the text all selected on entering; a drop goes in
    // where it falls, here into an empty edit.
    const double before = via == Via::Drop ? 0 : 7;
    // For a paste, the 7 is selected on entering and replaced; a drop goes into the empty edit.
    form.edit->SetValue(before);
    form.enter();
    const QString old = form.edit->Text();
    QSignalSpy changed(form.edit, &TCustomComboEdit::changed);
    // Ctrl+V and the context menu read the clipboard; a drop reads the same text from its mime
    // data.
    QApplication::clipboard()->setText(clipboard);
    switch (via) {
    case Via::CtrlV:
        QTest::keySequence(form.edit, QKeySequence::Paste);
        break;
    case Via::ContextMenu:
        QVERIFY(PasteThroughContextMenu(form.edit));
        break;
    case Via::Drop: {
        QMimeData mime;
        mime.setText(clipboard);
        QDropEvent event(QPointF(5, form.edit->height() / 2.0), Qt::CopyAction, &mime, Qt::LeftButton,
                         Qt::NoModifier);
        // Straight to the edit: the application passes drops on only
        // while a drag is in progress.
        static_cast<QObject *>(form.edit)->event(&event);
        break;
    }
    }
    // A refusal leaves the text and the value unchanged and emits no changed signal.
    if (text.isEmpty()) {
        QCOMPARE(form.edit->Text(), old);
        QCOMPARE(form.edit->Value(), before);
        QCOMPARE(changed.count(), 0);
    } else {
        QCOMPARE(form.edit->Text(), text);
        QCOMPARE(form.edit->Value(), value);
        QVERIFY(changed.count() > 0);
    }
}

} // namespace

void TestNumEdit::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(double, value);
    // Indexing ways with int(via) relies on the enum order CtrlV, ContextMenu, Drop.
    const char *const ways[] = {"Ctrl+V", "the context menu", "a drop"};
    for (Via via : {Via::CtrlV, Via::ContextMenu, Via::Drop}) {
        const QByteArray way = ways[int(via)];
        pasteThrough<TExCalcEdit>(via, clipboard, text, value);
        // A failing QCOMPARE inside pasteThrough returns only from the helper, so the failure is
        // checked here, and QFAIL stops the test and names the edit and the route.
        if (QTest::currentTestFailed())
            QFAIL("calculator edit, through " + way);
        pasteThrough<TCurrencyEdit>(via, clipboard, text, value);
        if (QTest::currentTestFailed())
            QFAIL("currency edit, through " + way);
    }
}

void TestNumEdit::pasteFromContextMenu()
{
    Form<TExCalcEdit> form;
    form.edit->SetBeepOnError(false);
    form.enter();
    form.type("5");
    QSignalSpy exited(form.edit, &TCustomNumEdit::exited);
    // "abc" is refused, then "0" is pasted after the typed 5, giving "50".
    for (const QString &clip : {QString("abc"), QString("0")}) {
        QApplication::clipboard()->setText(clip);
        // A keyboard context-menu event opens the edit's menu as the active popup.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), form.edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        // The Paste action is found by QLineEdit's translated "&Paste", with any shortcut text
        // after a tab cut off.
        for (QAction *action : menu->actions())
            if (action->text().section(u'\t', 0, 0) == QLineEdit::tr("&Paste"))
                paste = action;
        QVERIFY(paste);
        paste->trigger();
        // The menu is closed before the next round opens a new one.
        menu->close();
    }
    QCOMPARE(form.edit->Text(), QString("50"));
    QCOMPARE(exited.count(), 0); // the menu is not leaving the control
}

void TestNumEdit::drop()
{
    Form<TExCalcEdit> form;
    form.edit->SetBeepOnError(false);
    form.edit->SetValue(12);
    form.enter();
    // A number dropped with more decimals than typing allows is rounded to them.
    for (const QString &dropped : {QString("x"), QString("3"), QString(",456")}) {
        // Each drop gets its own mime data, owned by the unique_ptr.
        auto mime = std::make_unique<QMimeData>();
        mime->setText(dropped);
        const QPointF at(form.edit->width() - 25, form.edit->height() / 2.0); // after the text
        QDropEvent event(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Straight to the edit: the application passes drops on only
        // while a drag is in progress.
        static_cast<QObject *>(form.edit)->event(&event);
    }
    QCOMPARE(form.edit->Text(), QString("123,46"));
    QCOMPARE(form.edit->Value(), 123.46);
}

void TestNumEdit::formatOnEditing()
{
    Form<TExCalcEdit> form;
    // Grouping is inserted while typing with the cursor kept at the end; turning the option off
    // removes the grouping at once.
    form.edit->SetFormatOnEditing(true);
    form.enter();
    form.type("1234567,5");
    QCOMPARE(form.edit->Text(), QString("1.234.567,5"));
    QCOMPARE(form.edit->Value(), 1234567.5);
    QCOMPARE(form.edit->cursorPosition(), form.edit->Text().size());
    form.edit->SetFormatOnEditing(false);
    QCOMPARE(form.edit->Text(), QString("1234567,5"));
}

// ---- currency edit

void TestNumEdit::currencyEdit()
{
    Form<TCurrencyEdit> form;
    // The positive and negative sections of the format are separated by ";".
    QCOMPARE(form.edit->DefaultDisplayFormat(), QString("R$ ,0.00;-R$ ,0.00"));
    QCOMPARE(form.edit->DisplayFormat(), QString("R$ ,0.00;-R$ ,0.00"));
    QVERIFY(!form.edit->ButtonShown());
    QVERIFY(!form.edit->Popup());
    form.edit->SetValue(1234.5);
    QCOMPARE(form.edit->ShownText(), QString("R$ 1.234,50"));
    form.edit->SetValue(-1234.5);
    QCOMPARE(form.edit->ShownText(), QString("-R$ 1.234,50"));
    form.edit->SetValue(0);
    // Zero shows as "R$ 0,00", not as empty text.
    QCOMPARE(form.edit->ShownText(), QString("R$ 0,00"));

    // Alt+Down does nothing without a button.
    form.enter();
    QTest::keyClick(form.edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!form.edit->PopupVisible());
    form.type("99,9");
    // While the edit has focus, the typed text is shown without the format.
    QCOMPARE(form.edit->ShownText(), QString("99,9"));
    form.leave();
    QCOMPARE(form.edit->ShownText(), QString("R$ 99,90"));

    // The custom format puts a blank in place of the currency sign.
    form.edit->SetDisplayFormat(" ,0.00;- ,0.00");
    QCOMPARE(form.edit->ShownText(), QString(" 99,90"));
}

// ---- calculator edit

void TestNumEdit::calculatorAcceptsWithEnter()
{
    Form<TExCalcEdit> form;
    QSignalSpy changed(form.edit, &TCustomComboEdit::changed);
    form.enter();
    // Alt+Down opens the calculator popup, and ShownText then shows the calculator's display.
    QTest::keyClick(form.edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(form.edit->PopupVisible());
    QCOMPARE(form.edit->ShownText(), QString("0"));
    form.type("2+3");
    // After "2+3" the display shows 3; the edit's text stays unchanged and no changed signal is
    // sent until Return accepts 5.
    QCOMPARE(form.edit->ShownText(), QString("3"));
    QCOMPARE(form.edit->Text(), QString());
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(form.edit, Qt::Key_Return);
    QVERIFY(!form.edit->PopupVisible());
    QCOMPARE(form.edit->Text(), QString("5"));
    QCOMPARE(form.edit->Value(), 5.0);
    QCOMPARE(changed.count(), 1);
    // After the popup closes, focus stays in the edit.
    QVERIFY(form.edit->hasFocus());
}

void TestNumEdit::calculatorPercentClosesWithResult()
{
    Form<TExCalcEdit> form;
    form.enter();
    form.edit->EditButtonClick();
    QVERIFY(form.edit->PopupVisible());
    // "%" finishes the sum and closes the popup: 200 + 10% of 200 = 220.
    form.type("200+10%");
    QVERIFY(!form.edit->PopupVisible());
    QCOMPARE(form.edit->Value(), 220.0);

    form.edit->EditButtonClick();
    // The popup reopens from 220, so 220 * 10% = 22.
    form.type("*10%");
    QCOMPARE(form.edit->Value(), 22.0);
}

void TestNumEdit::calculatorErrorIsNotAccepted()
{
    Form<TExCalcEdit> form;
    form.edit->SetBeepOnError(false);
    form.edit->SetValue(42);
    form.enter();
    QSignalSpy changed(form.edit, &TCustomComboEdit::changed);
    form.edit->EditButtonClick();
    QCOMPARE(form.edit->ShownText(), QString("42"));
    // Division by zero puts the calculator into its error state.
    form.type("7/0=");
    QVERIFY(form.edit->PopupVisible());
    QCOMPARE(form.edit->ShownText(), QString("Error"));
    // Only C works: Enter and digits are dropped.
    form.type("5");
    QTest::keyClick(form.edit, Qt::Key_Return);
    QVERIFY(form.edit->PopupVisible());
    QCOMPARE(form.edit->ShownText(), QString("Error"));
    // Accepting through the button closes without touching the edit.
    form.edit->EditButtonClick();
    QVERIFY(!form.edit->PopupVisible());
    QCOMPARE(form.edit->Text(), QString("42"));
    QCOMPARE(form.edit->Value(), 42.0);
    QCOMPARE(changed.count(), 0);

    // C leaves the error state.
    form.edit->EditButtonClick();
    // "c" clears the error, and "8=" accepts 8 and closes the popup.
    form.type("7/0=c8=");
    QVERIFY(!form.edit->PopupVisible());
    QCOMPARE(form.edit->Value(), 8.0);
}

void TestNumEdit::calculatorCancelKeepsText()
{
    Form<TExCalcEdit> form;
    form.edit->SetValue(3);
    form.enter();
    QSignalSpy changed(form.edit, &TCustomComboEdit::changed);
    form.edit->EditButtonClick();
    form.type("9*9");
    // Escape cancels: the text stays "3" and no changed signal is sent.
    QTest::keyClick(form.edit, Qt::Key_Escape);
    QVERIFY(!form.edit->PopupVisible());
    QCOMPARE(form.edit->Text(), QString("3"));
    QCOMPARE(changed.count(), 0);

    // Leaving the edit cancels as well.
    form.edit->EditButtonClick();
    form.type("9*9");
    form.leave();
    QVERIFY(!form.edit->PopupVisible());
    QCOMPARE(form.edit->Value(), 3.0);
    QCOMPARE(changed.count(), 0);
}

void TestNumEdit::calculatorStartsFromTypedNumber()
{
    Form<TExCalcEdit> form;
    form.enter();
    form.type("1.234,5");
    form.edit->EditButtonClick();
    // The calculator starts from the typed text without its grouping, and "+1=" gives 1235,5.
    QCOMPARE(form.edit->ShownText(), QString("1234,5"));
    form.type("+1=");
    QCOMPARE(form.edit->Text(), QString("1235,5"));
    // A digit typed first starts a new number.
    form.edit->EditButtonClick();
    // A digit typed first starts a new number, so 5 replaces 1235,5 instead of extending it.
    form.type("5=");
    QCOMPARE(form.edit->Value(), 5.0);
}

void TestNumEdit::calculatorResultTakesDecimalPlaces()
{
    Form<TExCalcEdit> form;
    form.enter();
    form.edit->EditButtonClick();
    form.type("1/3");
    // Keypad Enter accepts like Return, and 1/3 is rounded to the two DecimalPlaces as 0,33.
    QTest::keyClick(form.edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.edit->Text(), QString("0,33"));
    QCOMPARE(form.edit->Value(), 0.33);

    form.edit->SetDecimalPlaces(4);
    form.edit->EditButtonClick();
    // With four places, 2/3 is written as 0,6667.
    form.type("2/3=");
    QCOMPARE(form.edit->Text(), QString("0,6667"));
}

void TestNumEdit::calculatorKeysWhileOpen()
{
    Form<TExCalcEdit> form;
    form.enter();
    form.edit->EditButtonClick();
    TLocCalculator *calculator = form.edit->PopupCalculator()->Calculator();
    // The calculator works with 15 digits of precision.
    QCOMPARE(calculator->Precision(), 15);
    form.type("12");
    QTest::keyClick(form.edit, Qt::Key_Period, Qt::KeypadModifier);
    form.type("5");
    QCOMPARE(form.edit->ShownText(), QString("12,5"));
    form.type("."); // the thousand separator means nothing to the calculator
    QCOMPARE(form.edit->ShownText(), QString("12,5"));
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    QCOMPARE(form.edit->ShownText(), QString("12,"));
    // "_" changes the sign: "12," becomes "-12".
    form.type("_");
    QCOMPARE(form.edit->ShownText(), QString("-12"));
    QApplication::clipboard()->setText(" R$ 12,50 ");
    // A paste into the open calculator strips the blanks and the currency sign, unlike the edit's
    // own paste, which refuses "R$ 12,50".
    QTest::keySequence(form.edit, QKeySequence::Paste);
    QCOMPARE(form.edit->ShownText(), QString("12,5"));

    // Clicking the calculator's keys.
    QTest::mouseClick(calculator->FindButton(u'+'), Qt::LeftButton);
    QTest::mouseClick(calculator->FindButton(u'1'), Qt::LeftButton);
    QTest::mouseClick(calculator->FindButton(u'='), Qt::LeftButton);
    QVERIFY(!form.edit->PopupVisible());
    QCOMPARE(form.edit->Value(), 13.5);
    QVERIFY(form.edit->hasFocus());
}

void TestNumEdit::calculatorReadOnlyDoesNotOpen()
{
    Form<TExCalcEdit> form;
    // A read-only edit opens the calculator neither by its button nor by Alt+Down.
    form.edit->SetReadOnly(true);
    form.enter();
    form.edit->EditButtonClick();
    QVERIFY(!form.edit->PopupVisible());
    QTest::keyClick(form.edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!form.edit->PopupVisible());
}

// QTEST_MAIN creates a QApplication, which windows, focus and the clipboard need.
QTEST_MAIN(TestNumEdit)
#include "test_num_edit.moc"
