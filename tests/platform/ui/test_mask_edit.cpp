#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/scripted_dialogs.h"

#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QtTest>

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

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestMaskEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mask_edit.moc"
