/*
 * Tests the combo edit: opening its popup from the click key, the button or a descendant call, the
 * ways the popup is accepted or cancelled, the changed and PopupChange signals, read-only and
 * direct-input modes, popup placement, button width, glyphs and descendant-painted text. TextPopup
 * stands in for a real popup. It records what the edit sends it and returns whatever value the
 * test stores. PopupEdit pairs the edit with that popup, counts PopupChange calls and can refuse
 * an accept. Window puts the edit in a shown, active window, so keys and focus reach it as they
 * would for a user. PopupPosition is checked on its own with screen rectangles, apart from any
 * real screen.
 */
#include "controls/combo_edit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A popup holding one text value; the test sets the value the user "picks".
class TextPopup : public TPopupWindow {
public:
    // A fixed size gives the popup known dimensions for the placement checks.
    explicit TextPopup(QWidget *editor) : TPopupWindow(editor) { resize(160, 90); }
    // The value the edit takes when the popup is accepted; tests set it before closing.
    QVariant GetValue() const override { return value; }
    // The raw variant is kept so popupGetsTextOrNull can tell a null value from text.
    void SetValue(const QVariant &v) override
    {
        received = v;
        value = v.toString();
    }
    QString value;
    QVariant received;
};

// A combo edit with that popup; it can also open the popup leaving typing
// on, as a descendant that passes keys on does.
class PopupEdit : public TCustomComboEdit {
public:
    explicit PopupEdit(QWidget *parent = nullptr) : TCustomComboEdit(parent)
    {
        SetPopup(new TextPopup(this));
    }
    // The cast relies on the constructor having installed a TextPopup.
    TextPopup *popup() const { return static_cast<TextPopup *>(Popup()); }
    int popupChanges = 0;
    bool refuse = false;

protected:
    // Counts calls; changeEvents expects one per key typed while the popup is open and one for an
    // accepted new value.
    void PopupChange() override { ++popupChanges; }
    // When refuse is set, the base accept is never consulted and the popup value is dropped.
    bool AcceptPopup(QVariant &value) override { return !refuse && TCustomComboEdit::AcceptPopup(value); }
};

// A window with the edit under test, another edit and a plain label, shown
// and active so that focus and keys behave as for a user.
struct Window {
    QWidget widget;
    PopupEdit *edit;
    QLineEdit *other;
    QLabel *label;
    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        edit = new PopupEdit;
        edit->setObjectName("edit");
        other = new QLineEdit;
        label = new QLabel("label");
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(label);
        widget.move(50, 50);
        widget.show();
        widget.activateWindow();
        edit->setFocus();
    }
    // Tests check this before sending input, because simulated keys only reach the focused widget
    // of an active window.
    bool ready() { return QTest::qWaitForWindowActive(&widget) && edit->hasFocus(); }
};

// Stored as int in the data columns and cast back for the switch in changeEvents.
enum Action { Typing, TypingWhilePopup, AcceptNew, AcceptSame, Cancelled, Refused };

} // namespace

class TestComboEdit : public QObject {
    Q_OBJECT
private slots:
    void changeEvents_data();
    void changeEvents();
    void clickKeyOpensAndAccepts_data();
    void clickKeyOpensAndAccepts();
    void readOnlyIgnoresButton();
    void directInputOff();
    void buttonClickWhileOpenAcceptsWithoutReopening();
    void popupGetsTextOrNull();
    void cancelPaths_data();
    void cancelPaths();
    void acceptPaths_data();
    void acceptPaths();
    void enterAndEscWithoutPopupGoToWindow();
    void enterAndEscWithPopupStayInEdit();
    void placement_data();
    void placement();
    void opensAboveNearScreenBottom();
    void buttonShownFromWidthTwo_data();
    void buttonShownFromWidthTwo();
    void glyphKinds();
    void plainComboEditButton();
    void descendantPaintsItsOwnText();
};

void TestComboEdit::changeEvents_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("popupChanges");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modified");
    // Rows give the changed-signal count, the PopupChange count and the final text and modified
    // flag for each action.
    QTest::newRow("typing fires per key") << int(Typing) << 3 << 0 << "123" << true;
    QTest::newRow("typing while popup: none") << int(TypingWhilePopup) << 0 << 2 << "ab" << true;
    QTest::newRow("accepted new value: once") << int(AcceptNew) << 1 << 1 << "777" << true;
    QTest::newRow("accepted same value: none") << int(AcceptSame) << 0 << 0 << "old" << false;
    QTest::newRow("cancelled: none") << int(Cancelled) << 0 << 0 << "old" << false;
    QTest::newRow("refused by AcceptPopup: none") << int(Refused) << 0 << 0 << "old" << false;
}

void TestComboEdit::changeEvents()
{
    QFETCH(int, action);
    QFETCH(int, changes);
    QFETCH(int, popupChanges);
    QFETCH(QString, text);
    QFETCH(bool, modified);

    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    // Popup rows start from "old" so that accepting "old" again can be told apart from a new
    // value. setModified(false) comes after setText so only the action sets the flag.
    if (action != Typing && action != TypingWhilePopup)
        edit->setText("old");
    edit->setModified(false);
    QSignalSpy spy(edit, &TCustomComboEdit::changed);

    switch (Action(action)) {
    case Typing:
        QTest::keyClicks(edit, "123");
        break;
    case TypingWhilePopup:
        // Opening with false leaves typing on: the keys edit the text and count as popup changes
        // rather than changed signals.
        edit->PopupDropDown(false);
        QVERIFY(edit->PopupVisible());
        QTest::keyClicks(edit, "ab");
        QVERIFY(edit->PopupVisible());
        break;
    case AcceptNew:
    case AcceptSame:
    case Cancelled:
    case Refused:
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(edit->PopupVisible());
        // "999" is the value that the cancelled and refused rows must not apply.
        edit->popup()->value = action == AcceptNew ? "777" : action == AcceptSame ? "old" : "999";
        edit->refuse = action == Refused;
        // Escape cancels; Return accepts, which the Refused row then blocks through AcceptPopup.
        QTest::keyClick(edit, action == Cancelled ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(!edit->PopupVisible());
        break;
    }
    QCOMPARE(spy.count(), changes);
    QCOMPARE(edit->popupChanges, popupChanges);
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->isModified(), modified);
    // Typing is back on after the popup closed.
    QVERIFY(!edit->isReadOnly());
}

void TestComboEdit::clickKeyOpensAndAccepts_data()
{
    QTest::addColumn<int>("buttonWidth");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("opens");
    // A button narrower than 2 pixels is hidden, and the click key then no longer opens the popup;
    // read-only blocks it too.
    QTest::newRow("normal button") << 21 << false << true;
    QTest::newRow("width 2 still shown") << 2 << false << true;
    QTest::newRow("width 1 hides the button") << 1 << false << false;
    QTest::newRow("width 0 hides the button") << 0 << false << false;
    QTest::newRow("read-only") << 21 << true << false;
}

void TestComboEdit::clickKeyOpensAndAccepts()
{
    QFETCH(int, buttonWidth);
    QFETCH(bool, readOnly);
    QFETCH(bool, opens);

    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    edit->SetButtonWidth(buttonWidth);
    edit->SetReadOnly(readOnly);
    // The default click key is Alt+Down.
    QCOMPARE(edit->ClickKey(), QKeyCombination(Qt::AltModifier, Qt::Key_Down));
    QSignalSpy clicks(edit, &TCustomComboEdit::buttonClicked);

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(edit->PopupVisible(), opens);
    QCOMPARE(edit->popup()->isVisible(), opens);
    QCOMPARE(clicks.count(), opens ? 1 : 0);
    if (!opens)
        return;
    // Typing is blocked while the popup shows; the edit keeps the focus.
    QVERIFY(edit->isReadOnly());
    QVERIFY(edit->hasFocus());
    // The same key again closes the popup, taking its value.
    edit->popup()->value = "42";
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!edit->PopupVisible());
    QVERIFY(!edit->popup()->isVisible());
    QCOMPARE(edit->text(), QString("42"));
    QCOMPARE(clicks.count(), 2);
}

void TestComboEdit::readOnlyIgnoresButton()
{
    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    edit->setText("123");
    edit->SetReadOnly(true);
    QSignalSpy clicks(edit, &TCustomComboEdit::buttonClicked);
    QSignalSpy changes(edit, &TCustomComboEdit::changed);

    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    // Calling the click handler directly is ignored as well as the real mouse click.
    edit->EditButtonClick();
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!edit->PopupVisible());
    // The popup cannot be opened by a descendant either.
    edit->PopupDropDown(true);
    QVERIFY(!edit->PopupVisible());
    // Nor can the text be typed over.
    QTest::keyClicks(edit, "9");
    QCOMPARE(edit->text(), QString("123"));
    QCOMPARE(changes.count(), 0);

    edit->SetReadOnly(false);
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    // Once writable again, a single click both counts and opens the popup.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(edit->PopupVisible());
}

void TestComboEdit::directInputOff()
{
    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    edit->setText("5");
    edit->SetDirectInput(false);
    // Turning direct input off makes the line edit read-only while the ReadOnly property stays
    // false, so the popup still works.
    QVERIFY(edit->isReadOnly());
    QVERIFY(!edit->ReadOnly());
    QTest::keyClicks(edit, "9");
    QCOMPARE(edit->text(), QString("5"));

    // The value still comes from the popup.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(edit->PopupVisible());
    edit->popup()->value = "8";
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QString("8"));
    QVERIFY(edit->isReadOnly()); // still no typing afterwards

    edit->SetDirectInput(true);
    // Turning direct input back on restores typing.
    QVERIFY(!edit->isReadOnly());
}

void TestComboEdit::buttonClickWhileOpenAcceptsWithoutReopening()
{
    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    QSignalSpy changes(edit, &TCustomComboEdit::changed);
    QSignalSpy clicks(edit, &TCustomComboEdit::buttonClicked);

    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    QVERIFY(edit->PopupVisible());
    edit->popup()->value = "314";
    // A second button press while the popup is open accepts its value instead of reopening it.
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    QVERIFY(!edit->PopupVisible());
    QVERIFY(!edit->popup()->isVisible());
    QCOMPARE(edit->text(), QString("314"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(clicks.count(), 1); // the closing press is no click
    // The flag that swallowed the closing press is cleared, otherwise the next click would be
    // lost.
    QVERIFY(!edit->Button()->NoAction());

    // The next click opens it again.
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    QVERIFY(edit->PopupVisible());
}

void TestComboEdit::popupGetsTextOrNull()
{
    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    // With empty text the popup receives a null variant. Later, the text "12,5" arrives unchanged
    // as a string.
    edit->PopupDropDown(true);
    QVERIFY(edit->popup()->received.isNull());
    QTest::keyClick(edit, Qt::Key_Escape);
    edit->setText("12,5");
    edit->PopupDropDown(true);
    QCOMPARE(edit->popup()->received.toString(), QString("12,5"));
}

void TestComboEdit::cancelPaths_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("click outside") << "outside";
    QTest::newRow("focus moves away") << "focus";
    QTest::newRow("click on the edit") << "edit";
    QTest::newRow("release outside the popup") << "release";
    QTest::newRow("window hidden") << "hide";
}

void TestComboEdit::cancelPaths()
{
    QFETCH(QString, how);
    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    edit->setText("old");
    QSignalSpy changes(edit, &TCustomComboEdit::changed);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(edit->PopupVisible());
    edit->popup()->value = "new";

    if (how == "esc") {
        QTest::keyClick(edit, Qt::Key_Escape);
    } else if (how == "outside") {
        QTest::mouseClick(w.label, Qt::LeftButton);
    } else if (how == "focus") {
        w.other->setFocus();
        QVERIFY(w.other->hasFocus()); // the focus is not pulled back
    } else if (how == "edit") {
        // A click near the left end of the text, away from the button.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    } else if (how == "release") {
        // The press starts inside the popup, but the release lands outside it, which cancels.
        QTest::mousePress(edit->popup(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(edit->popup(), Qt::LeftButton, {}, QPoint(-5, 200));
    } else if (how == "hide") {
        w.widget.hide();
    }
    QVERIFY(!edit->PopupVisible());
    QVERIFY(!edit->popup()->isVisible());
    QCOMPARE(edit->text(), QString("old"));
    QCOMPARE(changes.count(), 0);
    QVERIFY(!edit->isReadOnly());
}

void TestComboEdit::acceptPaths_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("keypad Enter") << "keypad";
    QTest::newRow("click inside the popup") << "click";
    QTest::newRow("popup closes itself") << "closeup";
}

void TestComboEdit::acceptPaths()
{
    QFETCH(QString, how);
    Window w;
    QVERIFY(w.ready());
    PopupEdit *edit = w.edit;
    QSignalSpy changes(edit, &TCustomComboEdit::changed);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    edit->popup()->value = "picked";
    if (how == "enter")
        QTest::keyClick(edit, Qt::Key_Return);
    else if (how == "keypad")
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == "click")
        QTest::mouseClick(edit->popup(), Qt::LeftButton, {}, QPoint(20, 20));
    else
        edit->popup()->CloseUp(true);
    QVERIFY(!edit->PopupVisible());
    QCOMPARE(edit->text(), QString("picked"));
    QCOMPARE(changes.count(), 1);
    // After any accept the edit keeps the focus and its whole new text is selected.
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QString("picked"));
}

// With no popup open, the edit lets Return reach the default button and lets Escape reject the
// dialog.
void TestComboEdit::enterAndEscWithoutPopupGoToWindow()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new PopupEdit;
    auto *ok = new QPushButton("OK");
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(okClicks, 1);
    QVERIFY(dialog.isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestComboEdit::enterAndEscWithPopupStayInEdit()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new PopupEdit;
    auto *ok = new QPushButton("OK");
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();

    // With the popup open, the edit consumes Return and Escape, so the default button and the
    // dialog see neither.
    edit->PopupDropDown(true);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!edit->PopupVisible());
    edit->PopupDropDown(true);
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!edit->PopupVisible());
    QCOMPARE(okClicks, 0);
    QVERIFY(dialog.isVisible());
}

void TestComboEdit::placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("edit");
    QTest::addColumn<QSize>("popup");
    QTest::addColumn<int>("align");
    QTest::addColumn<QPoint>("expected");
    // The popup goes below the edit, right-aligned with epaRight and left-aligned with epaLeft. It
    // moves above when it does not fit below, switches alignment when it would cross a side, and
    // is clamped to the screen last. Row one gives x = 500+80-200 = 380 and y = 100+21 = 121.
    const QRect screen(0, 0, 1024, 768);
    const QSize popup(200, 150);
    QTest::newRow("below, right edges lined up") << screen << QRect(500, 100, 80, 21) << popup << int(epaRight)
                                                 << QPoint(380, 121);
    // Right-aligning would give 100+80-200 = -20, off screen, so the left edges are lined up
    // instead.
    QTest::newRow("near left edge: left edges lined up") << screen << QRect(100, 100, 80, 21) << popup
                                                         << int(epaRight) << QPoint(100, 121);
    // Below would end at 721+150 = 871, past 768, so the popup goes above: y = 700-150 = 550.
    QTest::newRow("near bottom: above") << screen << QRect(500, 700, 80, 21) << popup << int(epaRight)
                                        << QPoint(380, 550);
    // Below ends at 618+150 = 768, exactly the screen bottom, so it still fits below.
    QTest::newRow("exactly fits below") << screen << QRect(500, 597, 80, 21) << popup << int(epaRight)
                                        << QPoint(380, 618);
    // Here below would end at 619+150 = 769, one past the bottom, so y = 598-150 = 448.
    QTest::newRow("one pixel short below: above") << screen << QRect(500, 598, 80, 21) << popup << int(epaRight)
                                                  << QPoint(380, 448);
    QTest::newRow("left align") << screen << QRect(500, 100, 80, 21) << popup << int(epaLeft) << QPoint(500, 121);
    // Left-aligned it would end at 1100, past 1024, so it switches to right alignment: 900+80-200
    // = 780.
    QTest::newRow("left align near right edge") << screen << QRect(900, 100, 80, 21) << popup << int(epaLeft)
                                                << QPoint(780, 121);
    // Right-aligned x = 880 still ends at 1080, so it is clamped to 1024-200 = 824.
    QTest::newRow("edit past right edge: clamped") << screen << QRect(1000, 100, 80, 21) << popup << int(epaRight)
                                                   << QPoint(824, 121);
    // Left alignment at -50 is clamped to the screen's left edge, 0.
    QTest::newRow("edit past left edge: clamped") << screen << QRect(-50, 100, 80, 21) << popup << int(epaLeft)
                                                  << QPoint(0, 121);
    // Left alignment would cross the right edge, so x = 950+74-200 = 824. There is no room below
    // 761, so y = 740-150 = 590.
    QTest::newRow("near bottom-right corner") << screen << QRect(950, 740, 74, 21) << popup << int(epaLeft)
                                              << QPoint(824, 590);
    const QRect second(1024, 0, 1280, 1024);
    // Right-aligning gives 930, left of this screen's left edge at 1024, so it lines up left at
    // 1050.
    QTest::newRow("second screen: stays on it") << second << QRect(1050, 100, 80, 21) << popup << int(epaRight)
                                                << QPoint(1050, 121);
    QTest::newRow("second screen: right aligned") << second << QRect(1500, 100, 80, 21) << popup << int(epaRight)
                                                  << QPoint(1380, 121);
    const QRect below(0, 768, 1024, 768);
    // This screen's bottom is 1536; below would end at 1571, so the popup goes above: 1400-150 =
    // 1250.
    QTest::newRow("lower screen: bottom is its own") << below << QRect(500, 1400, 80, 21) << popup << int(epaRight)
                                                     << QPoint(380, 1250);
}

void TestComboEdit::placement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, edit);
    QFETCH(QSize, popup);
    QFETCH(int, align);
    QFETCH(QPoint, expected);
    // A pure function of the edit's global rectangle, the popup size, the screen rectangle and the
    // alignment.
    QCOMPARE(PopupPosition(edit, popup, screen, TPopupAlign(align)), expected);
}

void TestComboEdit::opensAboveNearScreenBottom()
{
    Window w;
    QVERIFY(w.ready());
    const QRect area = w.edit->screen()->availableGeometry();
    // Leaves only 5 pixels below the window, too few for the popup.
    w.widget.move(area.left() + 40, area.bottom() - w.widget.height() - 5);
    QCoreApplication::processEvents();
    w.edit->setFocus();

    w.edit->PopupDropDown(true);
    QVERIFY(w.edit->PopupVisible());
    const QPoint editTop = w.edit->mapToGlobal(QPoint(0, 0));
    // Opened above: the popup's bottom row is the one just over the edit's top.
    QCOMPARE(w.edit->popup()->geometry().bottom() + 1, editTop.y());
    // Right edges lined up: the wider popup extends to the left.
    QCOMPARE(w.edit->popup()->geometry().right(), editTop.x() + w.edit->width() - 1);

    // Placed low enough to fit, it opens below.
    QTest::keyClick(w.edit, Qt::Key_Escape);
    w.widget.move(area.left() + 40, area.top() + 10);
    QCoreApplication::processEvents();
    w.edit->PopupDropDown(true);
    // Opened below: the popup's top is the edit's bottom edge in global coordinates.
    QCOMPARE(w.edit->popup()->geometry().top(), w.edit->mapToGlobal(QPoint(0, w.edit->height())).y());
}

void TestComboEdit::buttonShownFromWidthTwo_data()
{
    // Widths 0 and 1 hide the button; from 2 on it is shown, and the stored width is kept either
    // way.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("21") << 21 << true;
}

void TestComboEdit::buttonShownFromWidthTwo()
{
    QFETCH(int, width);
    QFETCH(bool, shown);
    QWidget window;
    auto *edit = new TComboEdit(&window);
    edit->setGeometry(0, 0, 120, 24);
    window.show();
    edit->SetButtonWidth(width);
    QCOMPARE(edit->ButtonWidth(), width);
    QCOMPARE(edit->ButtonContainer()->isVisible(), shown);
    QCOMPARE(edit->Button()->width(), width);
    // The text never runs under the button, and the button sits at the
    // right edge.
    QCOMPARE(edit->textMargins().right(), shown ? width : 0);
    if (shown)
        QVERIFY(edit->ButtonContainer()->geometry().right() >= edit->width() - 3);
}

void TestComboEdit::glyphKinds()
{
    TComboEdit edit;
    // A new edit starts with a custom kind and an empty glyph.
    QCOMPARE(edit.GlyphKind(), gkCustom);
    QVERIFY(edit.Button()->ButtonGlyph().IsEmpty());

    // Ellipsis: three 2-by-2 dots on rows 1-2 of a strip button width - 6
    // wide; for 21: width 15, dot width 3, dots at 1, 6 and 11.
    edit.SetGlyphKind(gkEllipsis);
    const QImage dots = edit.Button()->Glyph().toImage();
    QCOMPARE(dots.size(), QSize(15, 4));
    QList<int> columns;
    for (int x = 0; x < dots.width(); ++x)
        if (qAlpha(dots.pixel(x, 1)) != 0)
            columns << x;
    // Each dot covers two columns, with a 3-pixel gap between dots.
    QCOMPARE(columns, QList<int>({1, 2, 6, 7, 11, 12}));
    for (int x = 0; x < dots.width(); ++x) {
        // Rows 0 and 3 must stay clear, so only rows 1 and 2 hold the dots.
        QCOMPARE(qAlpha(dots.pixel(x, 0)), 0);
        QCOMPARE(qAlpha(dots.pixel(x, 3)), 0);
    }

    // A custom glyph with two states side by side.
    edit.SetGlyph(TComboEdit::SearchGlyph());
    QCOMPARE(edit.GlyphKind(), gkCustom);
    QCOMPARE(edit.NumGlyphs(), 2);
    QCOMPARE(edit.Button()->ButtonGlyph().ImageSize(), QSize(16, 16));

    // Drop-down arrow: one image, button as wide as a scroll bar.
    edit.SetGlyphKind(gkDropDown);
    QCOMPARE(edit.NumGlyphs(), 1);
    // The drop-down arrow sets the button width from the style's scroll-bar extent.
    QCOMPARE(edit.ButtonWidth(), edit.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &edit));
}

namespace {
class DefaultGlyphEdit : public TCustomComboEdit {
public:
    DefaultGlyphEdit()
    {
        // The count is set before the kind so the 40-pixel default bitmap is split into two
        // 20-pixel images, giving a button width of 20+6 = 26.
        SetDefaultGlyphCount(2);
        SetGlyphKind(gkDefault);
    }
    QPixmap GetDefaultBitmap() const override
    {
        QPixmap p(40, 12);
        p.fill(Qt::red);
        return p;
    }
};
} // namespace

void TestComboEdit::plainComboEditButton()
{
    // The published combo edit: a button that only reports clicks.
    QWidget window;
    auto *edit = new TComboEdit(&window);
    window.show();
    QSignalSpy clicks(edit, &TCustomComboEdit::buttonClicked);
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 2);
    // The plain combo edit has no popup, so clicks never open one.
    QVERIFY(!edit->PopupVisible());

    // A descendant's default glyph: its count of images, and the button
    // widened to the image plus 6 when that is more than 21.
    DefaultGlyphEdit withDefault;
    QCOMPARE(withDefault.NumGlyphs(), 2);
    QCOMPARE(withDefault.Button()->ButtonGlyph().ImageSize(), QSize(20, 12));
    QCOMPARE(withDefault.ButtonWidth(), 26);
}

namespace {
// Paints a formatted value of its own, right-aligned, as a numeric edit does
// while it is not being typed into.
class OwnTextEdit : public TCustomComboEdit {
public:
    // Returning nullopt makes the edit paint its ordinary text.
    std::optional<QString> TextToPaint() const override
    {
        if (own)
            return QString("8888");
        return std::nullopt;
    }
    bool own = true;
};

// Columns holding text-coloured pixels.
QList<int> inkColumns(QWidget &w)
{
    // The exact-colour match works because the test turns antialiasing off and uses an unusual
    // text colour, so only glyph pixels match.
    const QImage image = w.grab().toImage();
    const QColor ink = w.palette().color(QPalette::Text);
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == ink) {
                columns << x;
                break;
            }
    return columns;
}
} // namespace

void TestComboEdit::descendantPaintsItsOwnText()
{
    OwnTextEdit edit;
    QPalette pal = edit.palette();
    pal.setColor(QPalette::Text, QColor(1, 2, 3));
    edit.setPalette(pal);
    QFont font = edit.font();
    font.setStyleStrategy(QFont::NoAntialias);
    edit.setFont(font);
    edit.resize(200, 26);
    edit.SetAlignment(Qt::AlignRight);
    edit.setText("1");
    const QList<int> own = inkColumns(edit);
    QVERIFY(!own.isEmpty());
    // Right-aligned, left of the button.
    QVERIFY(own.first() > 100);
    QVERIFY(own.last() < edit.width() - edit.ButtonWidth());
    // Without the hook the edit paints its own text ("1", narrower).
    edit.own = false;
    const QList<int> plain = inkColumns(edit);
    QVERIFY(!plain.isEmpty());
    // "8888" spans more columns than "1", which shows the hook's text was the one painted.
    QVERIFY(plain.last() - plain.first() < own.last() - own.first());
}

QTEST_MAIN(TestComboEdit)
#include "test_combo_edit.moc"
