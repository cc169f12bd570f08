/*
 * Tests the date edit control in a real, shown window. Each test builds a Window holding the edit
 * and a second line edit, and waits until the window is active and the edit has focus. It then
 * drives keys, mouse clicks, clipboard pastes and the popup calendar's buttons, and checks the
 * text, date, selection, focus and `changed` signals. init pins the today source to 15 March 2026
 * before every test and cleanup clears it, so every "today" expectation reads that date. Expected
 * error boxes are queued on ScriptedDialogs before the action that raises them.
 */
#include "controls/date_edit.h"
#include "controls/ex_calendar.h"
#include "controls/timer_speed_button.h"
#include "platform/text/error.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_dialogs.h"
#include "paste_menu.h"

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The fixed date the today source returns while a test runs. Every expectation of today, of
// tomorrow (16/03/2026) and of DefaultToday text comes from it.
const QDate today(2026, 3, 15);
// Text of an empty edit under the default mask "!99/99/9999;1; ". The mask's slashes stay, and
// every digit place holds the blanks character, a space.
const QString blank = QStringLiteral("  /  /    ");

// A window with a date edit and a second control to leave it for.
struct Window {
    // edit and other are created with this form as parent, so they are deleted with it. The raw
    // pointers are good only while the Window lives.
    platform::Form window;
    TDateEdit *edit;
    QLineEdit *other;

    // Shows the window, makes it active and gives the edit tab focus. The focus is real only once
    // the window is active, which ready() waits for.
    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new TDateEdit(&window);
        edit->setObjectName(QStringLiteral("edtData"));
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus(Qt::TabFocusReason);
    }
    // Every test checks this first. If the window never became active, or the edit lost focus, the
    // key clicks would reach nothing useful.
    bool ready() { return QTest::qWaitForWindowActive(&window) && edit->hasFocus(); }

    // Types digits at the start of the day, month and year parts.
    void typeParts(const QString &day, const QString &month, const QString &year)
    {
        // Clearing the date first leaves a blank mask. Each part's digits then land on blanks
        // instead of typing over an older date.
        edit->SetDate(QDate());
        // Offsets of the parts in "DD/MM/YYYY": day at 0, month at 3 after "DD/", year at 6 after
        // "DD/MM/". A part given fewer digits keeps blanks after them, so "1" at 0 gives "1 /".
        const int starts[3] = {0, 3, 6};
        const QString parts[3] = {day, month, year};
        for (int i = 0; i < 3; ++i) {
            edit->setCursorPosition(starts[i]);
            QTest::keyClicks(edit, parts[i]);
        }
    }

    // Both accessors go through the edit on each call, because the settings test drops the popup
    // and makes it again.
    TPopupCalendar *popup() const { return edit->PopupCalendar(); }
    TExCalendar *calendar() const { return edit->PopupCalendar()->Calendar(); }
};

} // namespace

class TestDateEdit : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before each test function and cleanup after it. An empty function hands the
    // today source back to its default.
    void init() { SetTodaySource([] { return today; }); }
    void cleanup() { SetTodaySource({}); }

    // A fresh edit has the default format and mask, shows the blank mask, stores no text and reads
    // a null date.
    void blankEditIsDateZero()
    {
        Window w;
        QVERIFY(w.ready());
        TDateEdit *e = w.edit;
        QCOMPARE(e->DateFormat(), QStringLiteral("DD/MM/YYYY"));
        QCOMPARE(e->EditMask(), QStringLiteral("!99/99/9999;1; "));
        QCOMPARE(e->Text(), blank);
        QVERIFY(!e->TextStored());
        QVERIFY(e->Date().isNull());
        // DefaultToday changes only what Date() reads: the edit now reads today yet still shows
        // the blank mask.
        e->SetDefaultToday(true);
        QCOMPARE(e->Date(), today);
        QCOMPARE(e->Text(), blank);
        QVERIFY(e->CalendarStyle() == csPopup);
        QCOMPARE(e->GlyphKind(), gkDefault);
        QCOMPARE(e->NumGlyphs(), 2);
    }

    // SetDate with a null date or a year-10000 date blanks the edit, unless DefaultToday is on;
    // then it shows today.
    void writingDates_data()
    {
        QTest::addColumn<bool>("defaultToday");
        QTest::addColumn<QDate>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << false << QDate(2024, 2, 1) << "01/02/2024";
        QTest::newRow("date 0 empties") << false << QDate() << blank;
        QTest::newRow("date 0 with DefaultToday") << true << QDate() << "15/03/2026";
        QTest::newRow("year 10000 like date 0") << false << QDate(10000, 1, 1) << blank;
        QTest::newRow("year 10000 with DefaultToday") << true << QDate(10000, 1, 1) << "15/03/2026";
    }
    void writingDates()
    {
        QFETCH(bool, defaultToday);
        QFETCH(QDate, written);
        QFETCH(QString, shown);
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDefaultToday(defaultToday);
        // A real date is written first, so each row checks a change away from a filled edit, not
        // from the initial blank.
        w.edit->SetDate(QDate(2000, 5, 5));
        w.edit->SetDate(written);
        QCOMPARE(w.edit->Text(), shown);
        // TextStored is true exactly when something other than the blank mask is shown.
        QCOMPARE(w.edit->TextStored(), shown != blank);
    }

    // Digits typed the instant the focus comes, before the edit has been
    // told (the window not yet active again after a box closed) or after
    // its text was put in anew with the cursor at the end, go into the date:
    // an empty edit takes them from the day on, a filled one is typed over.
    void digitsTypedAsTheFocusComes_data()
    {
        QTest::addColumn<QDate>("before");
        QTest::addColumn<bool>("focused");
        QTest::newRow("empty, focus not yet told") << QDate() << false;
        QTest::newRow("empty, cursor left at the end") << QDate() << true;
        QTest::newRow("filled, focus not yet told") << QDate(2026, 12, 25) << false;
    }
    void digitsTypedAsTheFocusComes()
    {
        QFETCH(QDate, before);
        QFETCH(bool, focused);
        Window w;
        QVERIFY(w.ready());
        // Moving the focus away means the edit is not told of any focus. keyClicks still sends the
        // keys straight to it.
        if (!focused)
            w.other->setFocus(Qt::TabFocusReason);
        w.edit->SetDate(before);
        w.edit->deselect();
        // The cursor sits at the end of the text, where typed digits would normally find no room.
        w.edit->setCursorPosition(w.edit->displayText().size());
        QCOMPARE(w.edit->hasFocus(), focused);
        // The digits fill day 10, month 02 and year 2027 from the start, with the mask's slashes
        // skipped between parts.
        QTest::keyClicks(w.edit, "10022027");
        QCOMPARE(w.edit->Text(), QStringLiteral("10/02/2027"));
        QCOMPARE(w.edit->Date(), QDate(2027, 2, 10));
    }

    void modifiedOnlyWhenTheDateChanges()
    {
        Window w;
        QVERIFY(w.ready());
        // Counts `changed` from here: writing a new date emits it once and sets isModified.
        QSignalSpy changes(w.edit, &TCustomComboEdit::changed);
        w.edit->SetDate(QDate(2024, 2, 1));
        QVERIFY(w.edit->isModified());
        QCOMPARE(changes.count(), 1);
        // Writing the same date again clears isModified, so the flag follows only whether the last
        // write changed the date.
        w.edit->SetDate(QDate(2024, 2, 1));
        QVERIFY(!w.edit->isModified());
        // A blank edit with DefaultToday reads today: writing today is no change.
        w.edit->SetDefaultToday(true);
        w.edit->SetDate(QDate());
        QCOMPARE(w.edit->Text(), QStringLiteral("15/03/2026"));
        // An empty setText blanks the edit, so it reads today only through DefaultToday. Writing
        // today then counts as no change.
        w.edit->setText(QString());
        w.edit->SetDate(today);
        QVERIFY(!w.edit->isModified());
    }

    void typedTextReadsAndExitCheck_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QDate>("date");    // null: not a date
        QTest::addColumn<QString>("after"); // the text after the exit check
        // Two-digit years fall in a window around 2026: 66 becomes 1966 and 65 becomes 2065. A
        // single year digit "3" becomes 2003. Impossible days and partly blank text read as null.
        QTest::newRow("1 2 24") << "1" << "2" << "24" << QDate(2024, 2, 1) << "01/02/2024";
        QTest::newRow("1 2 3") << "1" << "2" << "3" << QDate(2003, 2, 1) << "01/02/2003";
        QTest::newRow("year 66") << "10" << "10" << "66" << QDate(1966, 10, 10) << "10/10/1966";
        QTest::newRow("year 65") << "10" << "10" << "65" << QDate(2065, 10, 10) << "10/10/2065";
        QTest::newRow("29/02/2024") << "29" << "02" << "2024" << QDate(2024, 2, 29) << "29/02/2024";
        QTest::newRow("29/02/2023") << "29" << "02" << "2023" << QDate() << "29/02/2023";
        QTest::newRow("31/04/2024") << "31" << "04" << "2024" << QDate() << "31/04/2024";
        QTest::newRow("blank year") << "15" << "03" << "" << QDate() << "15/03/    ";
        QTest::newRow("blank day") << "" << "03" << "2024" << QDate() << "  /03/2024";
        QTest::newRow("all blank") << "" << "" << "" << QDate() << blank;
    }
    void typedTextReadsAndExitCheck()
    {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QDate, date);
        QFETCH(QString, after);
        Window w;
        QVERIFY(w.ready());
        w.edit->SetCheckOnExit(true);
        w.typeParts(day, month, year);
        QCOMPARE(w.edit->Date(), date);
        // Taken before the check so the error message can be compared with the text exactly as
        // typed.
        const QString typed = w.edit->Text();
        QSignalSpy changes(w.edit, &TCustomComboEdit::changed);
        // A fully blank edit passes the check without error, so blankText lets such rows through.
        const bool blankText = !w.edit->TextStored();
        try {
            // With CheckOnExit, a good entry is rewritten in full, e.g. "1 /2 /24" becomes
            // "01/02/2024". A bad one throws platform::Error quoting the text in doubled single
            // quotes and is left as typed.
            w.edit->ValidateEdit();
            QVERIFY2(!date.isNull() || blankText, "no error raised");
        } catch (const platform::Error &e) {
            QVERIFY2(date.isNull(), "unexpected error");
            QCOMPARE(e.message(), QStringLiteral("''%1'' is not a valid date").arg(typed));
        }
        QCOMPARE(w.edit->Text(), after);
        // Neither the rewrite nor a failed check emits `changed`.
        QCOMPARE(changes.count(), 0); // the rewrite is no change
    }

    void exitCheckInAWindow_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("after");
        QTest::newRow("1 2 24") << "1" << "2" << "24" << true << "01/02/2024";
        QTest::newRow("29/02/2024") << "29" << "02" << "2024" << true << "29/02/2024";
        QTest::newRow("29/02/2023") << "29" << "02" << "2023" << false << "29/02/2023";
        QTest::newRow("blank year") << "15" << "03" << "" << false << "15/03/    ";
        QTest::newRow("blank") << "" << "" << "" << true << blank;
    }
    void exitCheckInAWindow()
    {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(bool, valid);
        QFETCH(QString, after);
        Window w;
        QVERIFY(w.ready());
        // Each expect queues one error box with its exact text. VERIFY_DIALOGS checks that the
        // queued boxes were the ones shown.
        platform::ScriptedDialogs dialogs;
        w.edit->SetCheckOnExit(true);
        w.typeParts(day, month, year);
        const QString typed = w.edit->Text();
        if (!valid)
            dialogs.expect(mtError, QStringLiteral("''%1'' is not a valid date").arg(typed));
        // Tab tries to leave the edit. A valid or blank entry lets focus pass to other; an invalid
        // one shows the error box and keeps focus in the edit.
        QTest::keyClick(w.edit, Qt::Key_Tab);
        // Lets the focus change and the box run before the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(w.edit->Text(), after);
        QCOMPARE(QApplication::focusWidget(), valid ? static_cast<QWidget *>(w.other) : w.edit);
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(dialogs.count(), valid ? 0 : 1);
        if (valid)
            return;
        // Leaving by the mouse is checked too; once mended the edit lets go.
        dialogs.expect(mtError, QStringLiteral("''%1'' is not a valid date").arg(typed));
        // A mouse click on the other control runs the same check, so a second error box is queued
        // just before it.
        QTest::mouseClick(w.other, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w.edit);
        // Once a real date is typed, the same click leaves with no box and the text stays in full
        // form.
        w.typeParts("29", "02", "2024");
        QTest::mouseClick(w.other, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w.other);
        QCOMPARE(w.edit->Text(), QStringLiteral("29/02/2024"));
        VERIFY_DIALOGS(dialogs);
    }

    void openingThePopupIsNotLeaving()
    {
        Window w;
        QVERIFY(w.ready());
        // No expect is queued, so any box shown fails VERIFY_DIALOGS.
        platform::ScriptedDialogs dialogs; // any box fails the test
        w.edit->SetCheckOnExit(true);
        // An invalid date with CheckOnExit: opening the popup by Alt+Down must not count as
        // leaving the edit.
        w.edit->SetText(QStringLiteral("29/02/2023"));
        QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.edit->PopupVisible());
        QCOMPARE(QApplication::focusWidget(), w.edit);
        QTest::keyClick(w.edit, Qt::Key_Escape);
        QCOMPARE(w.edit->Text(), QStringLiteral("29/02/2023"));
        VERIFY_DIALOGS(dialogs);
    }

    // Without CheckOnExit, ValidateEdit neither complains nor rewrites. CheckValidDate still
    // throws on an invalid date, and focus stays put.
    void noCheckWithoutCheckOnExit()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetText(QStringLiteral("29/02/2023"));
        w.edit->ValidateEdit();
        QCOMPARE(w.edit->Text(), QStringLiteral("29/02/2023"));
        QVERIFY(w.edit->Date().isNull());
        QVERIFY_THROWS_EXCEPTION(platform::Error, w.edit->CheckValidDate());
        QVERIFY(w.edit->hasFocus());
    }

    // T or t writes today. Keypad + and - step the date one day, and + on a blank edit starts from
    // today, giving tomorrow. The main-keyboard + and keypad + with Ctrl do nothing.
    void typingShortcuts_data()
    {
        QTest::addColumn<QDate>("start"); // null: blank edit
        QTest::addColumn<QString>("typed"); // a character, or empty for the key
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shown");
        // The keypad modifier is what tells the keypad + and - apart from the main-keyboard keys.
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("T puts today") << QDate(2020, 1, 1) << "T" << 0 << 0 << "15/03/2026";
        QTest::newRow("t puts today") << QDate() << "t" << 0 << 0 << "15/03/2026";
        QTest::newRow("keypad + on blank: tomorrow") << QDate() << "" << int(Qt::Key_Plus) << keypad << "16/03/2026";
        // 2024 is a leap year, so a day back from 1 March is 29 February.
        QTest::newRow("keypad - steps back a day") << QDate(2024, 3, 1) << "" << int(Qt::Key_Minus) << keypad
                                                    << "29/02/2024";
        QTest::newRow("keypad + across the year") << QDate(2024, 12, 31) << "" << int(Qt::Key_Plus) << keypad
                                                   << "01/01/2025";
        QTest::newRow("plain + does nothing") << QDate(2024, 3, 1) << "+" << 0 << 0 << "01/03/2024";
        QTest::newRow("keypad + with Ctrl does nothing")
            << QDate(2024, 3, 1) << "" << int(Qt::Key_Plus) << int(keypad | Qt::ControlModifier) << "01/03/2024";
    }
    void typingShortcuts()
    {
        QFETCH(QDate, start);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, shown);
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(start);
        w.edit->setCursorPosition(0);
        if (typed.isEmpty())
            QTest::keyClick(w.edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        else
            QTest::keyClick(w.edit, typed.at(0).toLatin1());
        QCOMPARE(w.edit->Text(), shown);
        // For a null start date toString gives an empty string, so a blank start always takes this
        // branch. Whenever the date was replaced, the whole new text is selected.
        if (shown != start.toString("dd/MM/yyyy"))
            QCOMPARE(w.edit->selectedText(), shown); // ApplyDate selects all
    }

    // A read-only edit ignores T and keypad +, and Alt+Down does not open the popup.
    void readOnlyIgnoresShortcuts()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 3, 1));
        w.edit->SetReadOnly(true);
        QTest::keyClick(w.edit, Qt::Key_T);
        QTest::keyClick(w.edit, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(w.edit->Date(), QDate(2024, 3, 1));
        QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(!w.edit->PopupVisible());
    }

    // Entering by Tab selects the whole date, so typing replaces it.
    void selectsAllOnEntry()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 3, 1));
        w.other->setFocus(Qt::TabFocusReason);
        w.edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.edit->selectedText(), QStringLiteral("01/03/2024"));
    }

    // On a blank edit, typing starts at the day wherever the click put the cursor, and also after
    // the program moves focus back with OtherFocusReason.
    void typingIntoAnEmptyEditStartsAtTheDay()
    {
        Window w;
        QVERIFY(w.ready());
        w.other->setFocus(Qt::TabFocusReason);
        // A click at the far right of the blank text, then digits.
        QTest::mouseClick(w.edit, Qt::LeftButton, Qt::NoModifier, QPoint(w.edit->width() - 30, w.edit->height() / 2));
        QVERIFY(w.edit->hasFocus());
        QTest::keyClicks(w.edit, "01022024");
        QCOMPARE(w.edit->Date(), QDate(2024, 2, 1));
        // The same after the program puts the focus back.
        w.edit->SetDate(QDate());
        w.other->setFocus(Qt::TabFocusReason);
        w.edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w.edit, "05032025");
        QCOMPARE(w.edit->Date(), QDate(2025, 3, 5));
    }

    // A paste goes in as typing would: letters over the selected date,
    // pasted by key or from the menu, or typed, leave it as it was; a date,
    // or digits among letters, replace it.
    void pastedAsTyped_data()
    {
        // how is "ctrl+v", "menu" or "typed". stillSelected tells whether the old date is still
        // selected afterwards.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("stillSelected");
        QTest::newRow("letters, ctrl+v") << "ctrl+v" << "abc" << QDate(2027, 4, 21) << true;
        QTest::newRow("letters, menu") << "menu" << "abc" << QDate(2027, 4, 21) << true;
        QTest::newRow("letter typed") << "typed" << "x" << QDate(2027, 4, 21) << true;
        QTest::newRow("blanks, ctrl+v") << "ctrl+v" << "   " << QDate(2027, 4, 21) << true;
        QTest::newRow("a date") << "ctrl+v" << "25/12/2026" << QDate(2026, 12, 25) << false;
        // Digits are taken in order from among the letters: 25, 12 and 2026 give 25 December 2026.
        QTest::newRow("digits among letters") << "menu" << "d25m12a2026" << QDate(2026, 12, 25) << false;
    }
    void pastedAsTyped()
    {
        QFETCH(QString, how);
        QFETCH(QString, pasted);
        QFETCH(QDate, expected);
        QFETCH(bool, stillSelected);
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2027, 4, 21));
        // Tabbing back in selects the whole date, the state every row starts from.
        w.other->setFocus(Qt::TabFocusReason);
        w.edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.edit->selectedText(), QStringLiteral("21/04/2027"));
        if (how == "typed") {
            QTest::keyClicks(w.edit, pasted);
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            if (how == "ctrl+v") {
                QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                // The paste goes through the edit's context menu, and the helper must report that
                // it managed it.
                QVERIFY(PasteThroughContextMenu(w.edit));
            }
        }
        QCOMPARE(w.edit->Date(), expected);
        QCOMPARE(w.edit->hasSelectedText(), stillSelected);
    }

    void popupKeys()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 1, 31));
        QSignalSpy changes(w.edit, &TCustomComboEdit::changed);
        QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.edit->PopupVisible());
        QVERIFY(w.popup()->isVisible());
        // The calendar opens on the edit's date.
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 1, 31));
        QCOMPARE(w.popup()->TitleLabel()->text(), QStringLiteral("janeiro, 2024"));

        // PageDown moves a month and clamps the day: 31 January gives 29 February 2024.
        // Ctrl+PageDown then gives 28 February 2025, and Ctrl+PageUp 28 February 2024; the day
        // stays 28. PageUp gives 28 January.
        QTest::keyClick(w.edit, Qt::Key_PageDown);
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 2, 29));
        QCOMPARE(w.popup()->TitleLabel()->text(), QStringLiteral("fevereiro, 2024"));
        QTest::keyClick(w.edit, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2025, 2, 28));
        QTest::keyClick(w.edit, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 2, 28));
        QTest::keyClick(w.edit, Qt::Key_PageUp);
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 1, 28));
        // Alt+Up and Alt+Down move the selection a week instead of closing
        // the popup (28 January 2024 is in the last full week).
        QTest::keyClick(w.edit, Qt::Key_Up, Qt::AltModifier);
        QTest::keyClick(w.edit, Qt::Key_Up, Qt::AltModifier);
        QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.edit->PopupVisible());
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 1, 21));
        // Left steps to 20 January, and the two keypad + presses step the calendar to 22 January.
        QTest::keyClick(w.edit, Qt::Key_Left);
        QTest::keyClick(w.edit, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(w.edit, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 1, 22));
        QCOMPARE(w.edit->Text(), QStringLiteral("31/01/2024")); // the edit waits
        QCOMPARE(changes.count(), 0);

        // Return takes the calendar date into the edit and closes the popup. It emits `changed`
        // once, sets isModified and selects the new text.
        QTest::keyClick(w.edit, Qt::Key_Return);
        QVERIFY(!w.edit->PopupVisible());
        QVERIFY(!w.popup()->isVisible());
        QCOMPARE(w.edit->Text(), QStringLiteral("22/01/2024"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(w.edit->isModified());
        QCOMPARE(w.edit->selectedText(), QStringLiteral("22/01/2024"));
    }

    void escapeKeepsTheDate()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 1, 31));
        QSignalSpy changes(w.edit, &TCustomComboEdit::changed);
        QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
        // T inside the popup moves only the calendar to today. Escape then closes it and keeps the
        // edit's date with no `changed`.
        QTest::keyClick(w.edit, Qt::Key_T);
        QCOMPARE(w.calendar()->CalendarDate(), today);
        QTest::keyClick(w.edit, Qt::Key_Escape);
        QVERIFY(!w.edit->PopupVisible());
        QCOMPARE(w.edit->Text(), QStringLiteral("31/01/2024"));
        QCOMPARE(changes.count(), 0);
    }

    void popupOpensOnTodayForNoDate()
    {
        Window w;
        QVERIFY(w.ready());
        // A partly blank text is no date, so the button opens the calendar on today.
        w.edit->SetText(QStringLiteral("15/03/    ")); // not a date either
        w.edit->Button()->click();
        QVERIFY(w.edit->PopupVisible());
        QCOMPARE(w.calendar()->CalendarDate(), today);
        w.edit->PopupCloseUp(w.popup(), false);

        TPopupCalendar *popup = w.popup();
        // SetValue reads the value as text. The blank mask, a null variant and unreadable text all
        // leave the calendar on today; a full date moves it there.
        popup->SetValue(QVariant(QStringLiteral("  /  /    ")));
        QCOMPARE(popup->Calendar()->CalendarDate(), today);
        popup->SetValue(QVariant(QStringLiteral("05/06/2024")));
        QCOMPARE(popup->Calendar()->CalendarDate(), QDate(2024, 6, 5));
        popup->SetValue(QVariant());
        QCOMPARE(popup->Calendar()->CalendarDate(), today);
        popup->SetValue(QVariant(QStringLiteral("xyz")));
        QCOMPARE(popup->Calendar()->CalendarDate(), today);
    }

    void releaseOnADayTakesIt()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 9, 10)); // 1 September 2024: column 6 of the first week
        QSignalSpy changes(w.edit, &TCustomComboEdit::changed);
        w.edit->Button()->click();
        QVERIFY(w.edit->PopupVisible());
        TExCalendar *calendar = w.calendar();

        // The header and an empty cell neither select nor close.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->CellRect(2, 0).center());
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->CellRect(2, 1).center());
        QVERIFY(w.edit->PopupVisible());
        QCOMPARE(calendar->CalendarDate(), QDate(2024, 9, 10));
        // The title bar does not close it either.
        QTest::mouseClick(w.popup()->TitleLabel(), Qt::LeftButton);
        QVERIFY(w.edit->PopupVisible());

        // A click on 1 September takes it: the popup closes, `changed` fires once and focus
        // returns to the edit.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->CellRect(6, 1).center());
        QVERIFY(!w.edit->PopupVisible());
        QCOMPARE(w.edit->Text(), QStringLiteral("01/09/2024"));
        QCOMPARE(w.edit->Date(), QDate(2024, 9, 1));
        QCOMPARE(changes.count(), 1);
        QVERIFY(w.edit->hasFocus());
    }

    void navigationButtonsAndTitle()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 1, 31));
        w.edit->Button()->click();
        TPopupCalendar *popup = w.popup();
        // The buttons step like the keys, with the same clamping: 31 January to 29 February 2024,
        // then 28 February 2025. The year and month back give 28 January 2024.
        popup->NavButton(cnNextMonth)->click();
        QCOMPARE(popup->Calendar()->CalendarDate(), QDate(2024, 2, 29));
        popup->NavButton(cnNextYear)->click();
        QCOMPARE(popup->Calendar()->CalendarDate(), QDate(2025, 2, 28));
        popup->NavButton(cnPrevYear)->click();
        popup->NavButton(cnPrevMonth)->click();
        QCOMPARE(popup->Calendar()->CalendarDate(), QDate(2024, 1, 28));
        QCOMPARE(popup->TitleLabel()->text(), QStringLiteral("janeiro, 2024"));
        // A double click on the title jumps to today and leaves the popup open.
        QTest::mouseDClick(popup->TitleLabel(), Qt::LeftButton);
        QCOMPARE(popup->Calendar()->CalendarDate(), today);
        QVERIFY(w.edit->PopupVisible());
        QCOMPARE(popup->NavButton(cnPrevYear)->toolTip(), QStringLiteral("Previous Year"));
    }

    void holdingANavigationButtonRepeats()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 1, 15));
        w.edit->Button()->click();
        TExTimerSpeedButton *next = w.popup()->NavButton(cnNextMonth);
        QVERIFY(next->AllowTimer());
        QCOMPARE(next->Style(), bsWin31);
        // Pressing arms a 500 ms repeat timer without stepping. The ticks are called directly
        // instead of waiting for the timer.
        QTest::mousePress(next, Qt::LeftButton);
        QVERIFY(next->RepeatTimer() && next->RepeatTimer()->isActive());
        QCOMPARE(next->RepeatTimer()->interval(), 500);
        // About one second held: the first repeat at 500 ms, then every 100 ms.
        for (int tick = 0; tick < 6; ++tick)
            next->RepeatTimerTick();
        QCOMPARE(next->RepeatTimer()->interval(), 100);
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 7, 15));
        // Releasing stops the timer and adds the button's own click, giving 15 August, with the
        // popup still open.
        QTest::mouseRelease(next, Qt::LeftButton);
        QVERIFY(!next->RepeatTimer()->isActive());
        QCOMPARE(w.calendar()->CalendarDate(), QDate(2024, 8, 15));
        QVERIFY(w.edit->PopupVisible());
    }

    void acceptDateEvent()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 1, 10));
        // Moves weekends to the next Monday and refuses dates before 2024.
        w.edit->SetOnAcceptDate([](TCustomDateEdit *, QDate &date, bool &accept) {
            if (date.year() < 2024)
                accept = false;
            else if (date.dayOfWeek() == 6)
                date = date.addDays(2);
        });
        w.edit->Button()->click();
        w.calendar()->SetCalendarDate(QDate(2024, 1, 13)); // a Saturday
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCOMPARE(w.edit->Date(), QDate(2024, 1, 15));

        QSignalSpy changes(w.edit, &TCustomComboEdit::changed);
        w.edit->Button()->click();
        w.calendar()->SetCalendarDate(QDate(2023, 5, 5));
        // A refused date leaves the edit's date as it was and emits no `changed`.
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCOMPARE(w.edit->Date(), QDate(2024, 1, 15));
        QCOMPARE(changes.count(), 0);
    }

    void settings()
    {
        Window w;
        QVERIFY(w.ready());
        w.edit->SetDate(QDate(2024, 2, 1));
        // A tab character is not taken as the blanks character; the space stays.
        w.edit->SetBlanksChar(QChar(9));
        QCOMPARE(w.edit->BlanksChar(), QChar(u' '));
        // The blanks character is the mask's last field, and changing it keeps the date. An empty
        // edit then shows underscores.
        w.edit->SetBlanksChar(u'_');
        QCOMPARE(w.edit->EditMask(), QStringLiteral("!99/99/9999;1;_"));
        QCOMPARE(w.edit->Date(), QDate(2024, 2, 1));
        w.edit->SetDate(QDate());
        QCOMPARE(w.edit->Text(), QStringLiteral("__/__/____"));
        QVERIFY(!w.edit->TextStored());
        QVERIFY(w.edit->Date().isNull());

        w.edit->SetBlanksChar(u' ');
        w.edit->SetDate(QDate(2024, 2, 1));
        // Two-digit years shorten the format and mask. 2024 shows as "24" and reads back as 2024
        // through the year window.
        w.edit->SetYearDigits(dyTwo);
        QCOMPARE(w.edit->DateFormat(), QStringLiteral("DD/MM/YY"));
        QCOMPARE(w.edit->EditMask(), QStringLiteral("!99/99/99;1; "));
        QCOMPARE(w.edit->Text(), QStringLiteral("01/02/24"));
        QCOMPARE(w.edit->Date(), QDate(2024, 2, 1));

        // Text before "|" becomes the tooltip, and an empty hint keeps the default ("Next Month").
        // Six hints are given, but four are kept.
        w.edit->SetCalendarHints({"a|long a", "b", "", "d", "e", "f"});
        QCOMPARE(w.edit->CalendarHints().size(), 4);
        QCOMPARE(w.popup()->NavButton(0)->toolTip(), QStringLiteral("a"));
        QCOMPARE(w.popup()->NavButton(1)->toolTip(), QStringLiteral("b"));
        QCOMPARE(w.popup()->NavButton(2)->toolTip(), QStringLiteral("Next Month"));

        // The week start and weekends pass through to the calendar, and the week start is kept
        // when the style goes to dialog and back.
        w.edit->SetStartOfWeek(Sun);
        w.edit->SetWeekends(DaysOfWeek({Sat, Sun}));
        QCOMPARE(w.calendar()->StartOfWeek(), Sun);
        QCOMPARE(w.calendar()->Weekends(), DaysOfWeek({Sat, Sun}));

        // Dialog style has no popup; switching back to popup style gives a popup calendar again.
        w.edit->SetCalendarStyle(csDialog);
        QVERIFY(!w.edit->Popup());
        QVERIFY(w.edit->CalendarStyle() == csDialog);
        w.edit->SetCalendarStyle(csPopup);
        QVERIFY(w.edit->PopupCalendar());
        QCOMPARE(w.calendar()->StartOfWeek(), Sun);
    }
};

// QTEST_MAIN builds a full application object, which the widget tests need.
QTEST_MAIN(TestDateEdit)
#include "test_date_edit.moc"
