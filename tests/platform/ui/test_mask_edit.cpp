#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/scripted_dialogs.h"
#include "paste_menu.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

using platform::ScriptedDialogs;

namespace {
const char *const kCpf = "999.999.999-99;1;_";
const char *const kCnpj = "99.999.999/9999-99;1;_";
const char *const kCpfSemLiterais = "999.999.999-99;0;_";
const char *const kData = "!99/99/0000;1;_";
} // namespace

class TestMaskEdit : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void typing_data();
    void typing();
    void qtMaskTranslation_data();
    void qtMaskTranslation();
    void maskChosenByTheLengthOfWhatWasTyped();
    void removingTheMaskKeepsTheText();
    void requiredPositionsAreCheckedOnLeaving();
    void typedOverBeforeTheFocusIsTold();
    void fastTypingEndsAsQLineEdit_data();
    void fastTypingEndsAsQLineEdit();
    void shortcutOverrideAnsweredAsQLineEdit();
    void digitEditsLookAsBefore();
    void clickIntoAnEmptyEditStartsAtTheFirstPosition_data();
    void clickIntoAnEmptyEditStartsAtTheFirstPosition();
    void pastedAsTyped_data();
    void pastedAsTyped();
    void composedLettersKeepTheirPlace_data();
    void composedLettersKeepTheirPlace();
};

// Setting a value and reading it back, with the edit text shown.
void TestMaskEdit::texts_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("editText");

    QTest::newRow("CPF empty") << kCpf << "" << "   .   .   -  " << "___.___.___-__";
    QTest::newRow("CPF digits") << kCpf << "12345678900" << "123.456.789-00" << "123.456.789-00";
    QTest::newRow("CPF with literals") << kCpf << "123.456.789-00" << "123.456.789-00" << "123.456.789-00";
    QTest::newRow("CPF short") << kCpf << "1234" << "123.4  .   -  " << "123.4__.___-__";
    QTest::newRow("CPF too long") << kCpf << "1234567890012" << "123.456.789-00" << "123.456.789-00";
    QTest::newRow("CPF blanks kept in place") << kCpf << "12 .4 6.   -  " << "12 .4 6.   -  " << "12_.4_6.___-__";
    QTest::newRow("CPF letters refused") << kCpf << "1a3" << "1 3.   .   -  " << "1_3.___.___-__";
    QTest::newRow("CNPJ digits") << kCnpj << "12345678000195" << "12.345.678/0001-95" << "12.345.678/0001-95";
    QTest::newRow("CNPJ empty") << kCnpj << "" << "  .   .   /    -  " << "__.___.___/____-__";
    QTest::newRow(";0; digits") << kCpfSemLiterais << "12345678900" << "12345678900" << "123.456.789-00";
    QTest::newRow(";0; with literals") << kCpfSemLiterais << "123.456.789-00" << "12345678900" << "123.456.789-00";
    QTest::newRow(";0; empty") << kCpfSemLiterais << "" << "" << "___.___.___-__";
    QTest::newRow(";0; short") << kCpfSemLiterais << "123" << "123" << "123.___.___-__";
    QTest::newRow("date empty") << kData << "" << "  /  /    " << "__/__/____";
    QTest::newRow("date") << kData << "12/03/2024" << "12/03/2024" << "12/03/2024";
    QTest::newRow("date, blank blank char") << "!99/99/9999;1; " << "" << "  /  /    " << "  /  /    ";
    QTest::newRow("date digits only") << "!99/99/9999;1; " << "01022024" << "01/02/2024" << "01/02/2024";
    QTest::newRow("'!' without literals") << "!999;0;_" << "12" << "12" << "_12";
    QTest::newRow("upper case") << ">LL-00;1;_" << "ab12" << "AB-12" << "AB-12";
    QTest::newRow("case off again") << ">L<>l;1;_" << "ab" << "Ab" << "Ab";
    QTest::newRow("escaped and blank literals") << "\\A_9;1;*" << "A 5" << "A 5" << "A 5";
    QTest::newRow("no mask") << "" << "abc" << "abc" << "abc";
}

void TestMaskEdit::texts()
{
    QFETCH(QString, mask);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, editText);
    TMaskEdit edit;
    edit.SetEditMask(mask);
    QCOMPARE(edit.EditMask(), mask);
    edit.SetText(value);
    QCOMPARE(edit.Text(), text);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.EditText(), editText);
    QCOMPARE(edit.displayText(), editText);
    QCOMPARE(platform::FormatMaskText(mask, value), text);
    // What Text gives can be set back.
    edit.SetText(edit.Text());
    QCOMPARE(edit.EditText(), editText);
}

void TestMaskEdit::typing_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("CPF") << kCpf << "12345678900" << "123.456.789-00";
    QTest::newRow("CPF partly") << kCpf << "1234" << "123.4  .   -  ";
    QTest::newRow("CPF letters ignored") << kCpf << "1x2/3" << "123.   .   -  ";
    QTest::newRow("CNPJ") << kCnpj << "12345678000195" << "12.345.678/0001-95";
    QTest::newRow(";0;") << kCpfSemLiterais << "1234" << "1234";
    QTest::newRow("date") << kData << "12032024" << "12/03/2024";
    QTest::newRow("upper case") << ">LL-00;1;_" << "ab12" << "AB-12";
}

void TestMaskEdit::typing()
{
    QFETCH(QString, mask);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    TMaskEdit edit;
    edit.SetEditMask(mask);
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.Text(), text);
    QVERIFY(edit.Modified());
}

void TestMaskEdit::qtMaskTranslation_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("qt");
    QTest::newRow("CPF") << kCpf << "000.000.000-00;_";
    QTest::newRow("date") << kData << "00/00/0000;_";
    QTest::newRow("date edit") << "!99/99/9999;1; " << "00/00/0000; ";
    QTest::newRow("letters") << "LlAaCc#;1;_" << "aannxx#;_";
    QTest::newRow("literals Qt reads as commands") << "0-D\\9H;1;_" << "0-\\D\\9\\H;_";
    QTest::newRow("case") << ">L<l<>L;1;_" << ">a<a!a;_";
    QTest::newRow("none") << "" << "";
}

void TestMaskEdit::qtMaskTranslation()
{
    QFETCH(QString, mask);
    QFETCH(QString, qt);
    QCOMPARE(platform::MaskFormat(mask).qtInputMask(), qt);
}

// The document edits: the mask follows the length of what was typed.
void TestMaskEdit::maskChosenByTheLengthOfWhatWasTyped()
{
    TMaskEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    QTest::keyClicks(&edit, "12345678900");
    QCOMPARE(edit.Text().size(), 11);
    edit.SetEditMask(kCpf);
    QCOMPARE(edit.Text(), QString("123.456.789-00"));

    edit.RemoveMask();
    edit.clear();
    QTest::keyClicks(&edit, "12345678000195");
    QCOMPARE(edit.Text().size(), 14);
    edit.SetEditMask(kCnpj);
    QCOMPARE(edit.Text(), QString("12.345.678/0001-95"));

    // A register field that stores the digits only.
    edit.SetEditMask(kCpfSemLiterais);
    edit.SetText("12345678900");
    QCOMPARE(edit.Text(), QString("12345678900"));
    QCOMPARE(edit.EditText(), QString("123.456.789-00"));
}

void TestMaskEdit::removingTheMaskKeepsTheText()
{
    TMaskEdit edit;
    edit.SetEditMask(kCpf);
    edit.SetText("12345678900");
    edit.RemoveMask();
    QVERIFY(!edit.IsMasked());
    QCOMPARE(edit.Text(), QString("123.456.789-00"));
    QCOMPARE(edit.inputMask(), QString());

    // Nothing typed: the plain edit is empty, not a row of blanks.
    edit.SetEditMask(kCpf);
    edit.SetText("");
    edit.RemoveMask();
    QCOMPARE(edit.Text(), QString());
}

// A clerk types the next document the instant Enter moves there, before the
// edit is told of its focus (the window not yet active again after the
// confirmation closed): the document of the title before is typed over,
// never added to. Once the edit has the focus, typing goes where the cursor is.
void TestMaskEdit::typedOverBeforeTheFocusIsTold()
{
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *edit = new TMaskEdit(&w);
    auto *other = new TMaskEdit(&w);
    layout->addWidget(edit);
    layout->addWidget(other);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    other->setFocus(Qt::TabFocusReason);
    edit->SetText("100.007.919-89");
    edit->setCursorPosition(edit->text().size());
    QVERIFY(!edit->hasFocus());
    QTest::keyClicks(edit, "10001583816");
    QCOMPARE(edit->Text(), QString("10001583816"));

    edit->setFocus(Qt::MouseFocusReason);
    edit->setCursorPosition(edit->text().size());
    QTest::keyClicks(edit, "7");
    QCOMPARE(edit->Text(), QString("100015838167"));
}

void TestMaskEdit::requiredPositionsAreCheckedOnLeaving()
{
    platform::Form w;
    auto *layout = new QVBoxLayout(&w);
    auto *data = new TMaskEdit(&w);
    auto *other = new TMaskEdit(&w);
    layout->addWidget(data);
    layout->addWidget(other);
    data->SetEditMask(kData);
    int exits = 0;
    w.onExit(data, [&] { ++exits; });
    w.show();
    QApplication::setActiveWindow(&w);
    ScriptedDialogs dialogs;

    // Never changed: no check.
    data->setFocus();
    other->setFocus();
    QCOMPARE(exits, 1);

    // A year left half typed: the message, the focus stays, no exit handler.
    data->setFocus();
    data->setCursorPosition(0);
    QTest::keyClicks(data, "120320");
    dialogs.expect(mtError, "Invalid input value.  Use escape key to abandon changes");
    QTest::keyClick(data, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), data);
    QCOMPARE(data->cursorPosition(), 8);
    QCOMPARE(exits, 1);

    // Esc gives the text back as it was; then the edit may be left.
    QTest::keyClick(data, Qt::Key_Escape);
    QCOMPARE(data->Text(), QString("  /  /    "));
    QTest::keyClick(data, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), other);
    QCOMPARE(exits, 2);

    // Optional positions (the document masks) may stay empty.
    other->SetEditMask(kCpf);
    other->setCursorPosition(0);
    QTest::keyClicks(other, "12");
    data->setFocus();
    QCOMPARE(QApplication::focusWidget(), data);
    VERIFY_DIALOGS(dialogs);
}

// Characters typed in a burst go into platform::LineEdit without QLineEdit's
// own key handling: the edit must end exactly as a QLineEdit typed the same
// keys (text, cursor, selection, modified flag, undo, signals), whatever its
// mask, validator, length limit or selection.
void TestMaskEdit::fastTypingEndsAsQLineEdit_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("pattern"); // validator, empty for none
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::newRow("plain") << "" << "" << 32767 << "" << false << "Abc 123,45 xy/-";
    QTest::newRow("length limit") << "" << "" << 6 << "" << false << "1234567890";
    QTest::newRow("typed over") << "" << "" << 10 << "ANTIGO" << true << "novo1";
    QTest::newRow("validator drops") << "" << "[0-9.]*" << 10 << "" << false << "1a-/.2x3";
    QTest::newRow("cpf mask") << kCpf << "" << 32767 << "" << false << "10001583816";
    QTest::newRow("cpf mask, letters") << kCpf << "" << 32767 << "" << false << "1a2b3";
    QTest::newRow("date mask over text") << kData << "" << 32767 << "01/01/2020" << true << "25122026";
}

void TestMaskEdit::fastTypingEndsAsQLineEdit()
{
    QFETCH(QString, mask);
    QFETCH(QString, pattern);
    QFETCH(int, maxLength);
    QFETCH(QString, initial);
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);

    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *fast = new platform::LineEdit(&w);
    auto *plain = new QLineEdit(&w);
    const QList<QLineEdit *> edits{fast, plain};
    for (QLineEdit *e : edits) {
        layout->addWidget(e);
        e->setMaxLength(maxLength);
        e->setInputMask(platform::MaskFormat(mask).qtInputMask());
        if (!pattern.isEmpty())
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
        e->setText(initial);
        e->setModified(false);
    }
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QStringList edited[2];
    for (int i = 0; i < 2; ++i) {
        QLineEdit *e = edits[i];
        connect(e, &QLineEdit::textEdited, e, [&edited, i](const QString &t) { edited[i] << t; });
        e->setFocus(Qt::OtherFocusReason);
        if (selectAll)
            e->selectAll();
        else
            e->setCursorPosition(0);
        QTest::keyClicks(e, typed);
    }
    QCOMPARE(fast->text(), plain->text());
    QCOMPARE(fast->displayText(), plain->displayText());
    QCOMPARE(fast->cursorPosition(), plain->cursorPosition());
    QCOMPARE(fast->selectedText(), plain->selectedText());
    QCOMPARE(fast->isModified(), plain->isModified());
    QCOMPARE(fast->isUndoAvailable(), plain->isUndoAvailable());
    QCOMPARE(edited[0], edited[1]);
    QVERIFY(!edited[0].isEmpty());
    fast->undo();
    plain->undo();
    QCOMPARE(fast->text(), plain->text());
}

// The keys the edits answer themselves before the window's shortcuts see
// them are answered as QLineEdit answers them.
void TestMaskEdit::shortcutOverrideAnsweredAsQLineEdit()
{
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *ours = new platform::LineEdit(&w);
    auto *plain = new QLineEdit(&w);
    layout->addWidget(ours);
    layout->addWidget(plain);
    const QList<std::tuple<int, Qt::KeyboardModifiers, QString>> keys{
        {Qt::Key_A, Qt::NoModifier, "a"},          {Qt::Key_A, Qt::ShiftModifier, "A"},
        {Qt::Key_1, Qt::KeypadModifier, "1"},      {Qt::Key_Return, Qt::NoModifier, "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r"}, {Qt::Key_Return, Qt::ShiftModifier, "\r"},
        {Qt::Key_C, Qt::ControlModifier, ""},      {Qt::Key_Escape, Qt::NoModifier, ""},
        {Qt::Key_F5, Qt::NoModifier, ""},          {Qt::Key_Left, Qt::NoModifier, ""}};
    for (bool readOnly : {false, true}) {
        for (const auto &[key, modifiers, text] : keys) {
            bool accepted[2];
            int i = 0;
            for (QLineEdit *e : {static_cast<QLineEdit *>(ours), plain}) {
                e->setReadOnly(readOnly);
                QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
                override.ignore();
                QCoreApplication::sendEvent(e, &override);
                accepted[i++] = override.isAccepted();
            }
            QVERIFY2(accepted[0] == accepted[1],
                     qPrintable(QStringLiteral("key %1, modifiers %2, read-only %3")
                                    .arg(key, 0, 16)
                                    .arg(int(modifiers), 0, 16)
                                    .arg(readOnly)));
        }
    }
}

// A digit edit skips shaping only where that changes nothing on the screen:
// it looks exactly as a QLineEdit holding the same text; a letter brings
// the shaping back.
void TestMaskEdit::digitEditsLookAsBefore()
{
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *ours = new TMaskEdit(&w);
    auto *plain = new QLineEdit(&w);
    for (QLineEdit *e : {static_cast<QLineEdit *>(ours), plain}) {
        e->setFixedSize(220, 24);
        layout->addWidget(e);
    }
    ours->SetEditMask(kCnpj);
    ours->SetText("11222333000181");
    plain->setInputMask(platform::MaskFormat(kCnpj).qtInputMask());
    plain->setText(ours->EditText());
    auto *elsewhere = new QPushButton(&w); // the focus, away from both
    layout->addWidget(elsewhere);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    elsewhere->setFocus();
    if (!(ours->font().styleStrategy() & QFont::PreferNoShaping))
        QSKIP("this font lays digits out otherwise without shaping: it is shaped");
    QCOMPARE(ours->displayText(), plain->displayText());
    QCOMPARE(ours->grab().toImage(), plain->grab().toImage());

    ours->SetEditMask(QString());
    ours->SetText("ABC 11");
    QVERIFY(!(ours->font().styleStrategy() & QFont::PreferNoShaping));
    ours->SetText("11");
    QVERIFY(ours->font().styleStrategy() & QFont::PreferNoShaping);
}

// A click anywhere in an empty masked edit: typing fills it from the start.
// A click into a filled one leaves the cursor where it fell.
void TestMaskEdit::clickIntoAnEmptyEditStartsAtTheFirstPosition_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("clickAt"); // the character clicked before
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date, second character") << kData << "" << 1 << "21042027" << "21/04/2027";
    QTest::newRow("date, near the end") << kData << "" << 8 << "21042027" << "21/04/2027";
    QTest::newRow("cpf") << kCpf << "" << 5 << "52998224725" << "529.982.247-25";
    QTest::newRow("cnpj") << kCnpj << "" << 3 << "11222333000181" << "11.222.333/0001-81";
    QTest::newRow("cep") << "99999-999;1;_" << "" << 2 << "01310100" << "01310-100";
    QTest::newRow("telephone") << "(99)9999-9999;1;_" << "" << 4 << "1132654000" << "(11)3265-4000";
    QTest::newRow("filled date: the month clicked") << kData << "21/04/2027" << 3 << "05" << "21/05/2027";
}

void TestMaskEdit::clickIntoAnEmptyEditStartsAtTheFirstPosition()
{
    QFETCH(QString, mask);
    QFETCH(QString, initial);
    QFETCH(int, clickAt);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *edit = new TMaskEdit(&w);
    auto *other = new QPushButton(&w);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->SetEditMask(mask);
    edit->SetText(initial);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    other->setFocus(Qt::TabFocusReason);
    // Just right of the boundary before the character clicked.
    edit->setCursorPosition(clickAt);
    const QPoint at(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 2, edit->height() / 2);
    edit->setCursorPosition(edit->displayText().size());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(edit->hasFocus());
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->Text(), expected);
}

// What a paste puts in is what typing the same characters would have put
// in: an edit of digits keeps the digits of a pasted text (as many as it
// holds), a mask takes what fits, and a paste (or a key) with nothing the
// edit takes leaves the text and its selection as they were.
void TestMaskEdit::pastedAsTyped_data()
{
    QTest::addColumn<bool>("lineEdit");     // platform::LineEdit, else TMaskEdit
    QTest::addColumn<QString>("mask");      // TMaskEdit only
    QTest::addColumn<QString>("accepted");  // besides the digits; "*": every character
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("how");       // "ctrl+v", "shift+insert", "menu" or "typed"
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");  // Text()
    QTest::addColumn<bool>("stillSelected");

    QTest::newRow("bank: digits, as many as fit") << true << "" << "." << 3 << "" << "ctrl+v" << "a1b2c3d4" << "123" << false;
    QTest::newRow("account: digits and dot") << true << "" << "." << 10 << "" << "shift+insert" << "Conta 12.345-6" << "12.3456" << false;
    QTest::newRow("account: menu paste") << true << "" << "." << 10 << "" << "menu" << "x98y7" << "987" << false;
    QTest::newRow("number: letters over a selection") << true << "" << "." << 10 << "4521" << "ctrl+v" << "abc" << "4521" << true;
    QTest::newRow("number: letter typed over a selection") << true << "" << "." << 10 << "4521" << "typed" << "x" << "4521" << true;
    QTest::newRow("plain edit takes everything") << true << "" << "*" << 40 << "" << "ctrl+v" << "Rua 7, nº 12" << "Rua 7, nº 12" << false;
    QTest::newRow("document: digits and its punctuation") << false << "" << ".-/" << 32767 << "" << "ctrl+v" << "CPF: 529.982.247-25" << "529.982.247-25" << false;
    QTest::newRow("date: letters over the selected date") << false << kData << "*" << 32767 << "21/04/2027" << "ctrl+v" << "abc" << "21/04/2027" << true;
    QTest::newRow("date: letters from the menu") << false << kData << "*" << 32767 << "21/04/2027" << "menu" << "abc" << "21/04/2027" << true;
    QTest::newRow("date: letter typed over it") << false << kData << "*" << 32767 << "21/04/2027" << "typed" << "x" << "21/04/2027" << true;
    QTest::newRow("date: a date over the date") << false << kData << "*" << 32767 << "21/04/2027" << "ctrl+v" << "25/12/2026" << "25/12/2026" << false;
    QTest::newRow("date: digits among letters") << false << kData << "*" << 32767 << "21/04/2027" << "ctrl+v" << "d25m12a2026" << "25/12/2026" << false;
}

void TestMaskEdit::pastedAsTyped()
{
    QFETCH(bool, lineEdit);
    QFETCH(QString, mask);
    QFETCH(QString, accepted);
    QFETCH(int, maxLength);
    QFETCH(QString, initial);
    QFETCH(QString, how);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QFETCH(bool, stillSelected);

    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    platform::CharacterFilter accepts;
    if (accepted != "*")
        accepts = [accepted](QChar c) { return (c >= u'0' && c <= u'9') || accepted.contains(c); };
    QLineEdit *edit;
    if (lineEdit) {
        auto *e = new platform::LineEdit(&w);
        e->SetAcceptedCharacters(accepts);
        edit = e;
    } else {
        auto *e = new TMaskEdit(&w);
        e->SetAcceptedCharacters(accepts);
        e->SetEditMask(mask);
        edit = e;
    }
    layout->addWidget(edit);
    edit->setMaxLength(maxLength);
    edit->setText(initial);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();

    if (how == "typed") {
        QTest::keyClicks(edit, pasted);
    } else {
        QGuiApplication::clipboard()->setText(pasted);
        if (how == "ctrl+v") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "shift+insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            QVERIFY(PasteThroughContextMenu(edit));
        }
    }
    const QString text = lineEdit ? edit->text() : static_cast<TMaskEdit *>(edit)->Text();
    QCOMPARE(text, expected);
    QCOMPARE(edit->hasSelectedText(), stillSelected);
}

// Two masked edits in a window, the first with a mask and the focus; keys
// wait in Qt's queue of window-system events, as the keys read from the X
// server do, until flush() delivers them.
struct TwoEdits {
    QWidget window;
    TMaskEdit *first = new TMaskEdit(&window);
    TMaskEdit *second = new TMaskEdit(&window);

    explicit TwoEdits(const QString &mask)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        first->SetEditMask(mask);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    bool active()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        first->setFocus(Qt::OtherFocusReason);
        return true;
    }
    void queue(int key, Qt::KeyboardModifiers modifiers, const QString &text)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window.windowHandle(), type, key, modifiers, text);
    }
    static void flush() { QWindowSystemInterface::flushWindowSystemEvents(); }
};

void TestMaskEdit::composedLettersKeepTheirPlace_data()
{
    // The keys as X sends them to the program: "~", "´", "^", "`" and "¨"
    // are dead keys, "\t" is Tab, "⇧" a press of Shift alone, between
    // brackets a letter an input method composed and handed over as text
    // (to the edit that had the focus when the keys were read), any other
    // character its key (a capital with Shift held).
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("a name") << "" << "c~ao s~ao jos´e" << "cão são josé" << "";
    QTest::newRow("acute and c, as in Brazil") << "" << "´c´C" << "çÇ" << "";
    QTest::newRow("Shift between keeps the accent") << "" << "~⇧A^⇧E" << "ÃÊ" << "";
    QTest::newRow("the accent alone: a blank, the key again") << "" << "~ ´´" << "~´" << "";
    QTest::newRow("a character it does not mark") << "" << "^x`1" << "^x`1" << "";
    QTest::newRow("Tab after the dead key: Tab alone") << "" << "p~\tb" << "p" << "b";
    QTest::newRow("typed on after Tab, in the next edit") << "" << "p\t~a" << "p" << "ã";
    QTest::newRow("digits: refused in its place") << kCpf << "1~a23" << "123.   .   -  " << "";
    QTest::newRow("input method: a name") << "" << "c[ã]o s[ã]o" << "cão são" << "";
    QTest::newRow("input method: after Tab, in the next edit") << "" << "p\t[é]" << "p" << "é";
    QTest::newRow("input method: digits refuse it in its place") << kCpf << "1[ã]23" << "123.   .   -  " << "";
}

// Every key waits in Qt's queue of window-system events, as the keys read
// from the X server do: a dead key takes the letter that follows it in
// delivery order, whatever the focus did in between. An input method hands
// its letter over at once, ahead of the keys read before it: the letter
// takes its place among them, in the edit that has the focus when its turn
// comes.
void TestMaskEdit::composedLettersKeepTheirPlace()
{
    QFETCH(QString, mask);
    QFETCH(QString, keys);
    QFETCH(QString, first);
    QFETCH(QString, second);

    TwoEdits edits(mask);
    QVERIFY(edits.active());
    const QHash<QChar, int> dead{{u'~', Qt::Key_Dead_Tilde},
                                {QChar(0x00B4), Qt::Key_Dead_Acute},
                                {u'^', Qt::Key_Dead_Circumflex},
                                {u'`', Qt::Key_Dead_Grave},
                                {QChar(0x00A8), Qt::Key_Dead_Diaeresis}};
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == u'[') {
            const qsizetype end = keys.indexOf(u']', i);
            QInputMethodEvent composed;
            composed.setCommitString(keys.mid(i + 1, end - i - 1));
            QApplication::sendEvent(edits.first, &composed);
            i = end;
        } else if (dead.contains(c)) {
            edits.queue(dead.value(c), Qt::NoModifier, QString());
        } else if (c == u'\t') {
            edits.queue(Qt::Key_Tab, Qt::NoModifier, QString());
        } else if (c == QChar(0x21E7)) {
            edits.queue(Qt::Key_Shift, Qt::ShiftModifier, QString());
        } else {
            edits.queue(c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }
    }
    TwoEdits::flush();
    QCOMPARE(edits.first->Text(), first);
    QCOMPARE(edits.second->Text(), second);
}

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestMaskEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mask_edit.moc"
