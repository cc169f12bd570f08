/*
 * Tests the date-selection dialog and the dialog-style date edit. SelectDate blocks while its
 * modal dialog is open, so each test installs a shown hook that drives the dialog with keys and
 * clicks from inside that call. After the dialog closes, the test checks what the hook recorded
 * and the date that came back. init fixes today to a constant through SetTodaySource before every
 * test, so checks against today are deterministic, and cleanup clears it again.
 */
#include "controls/date_edit.h"
#include "controls/ex_calendar.h"
#include "controls/select_date_dlg.h"
#include "controls/timer_speed_button.h"
#include "platform/ui/modal.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The date the today source returns during every test; dateZeroStartsOnToday expects the dialog to
// open on it.
const QDate today(2026, 3, 15);

// Runs SelectDate with a hook that drives the dialog once it shows.
struct Run {
    // Set from SelectDate's result; false when the dialog was cancelled or closed by the hook.
    bool confirmed = false;
    QDate date;
    QString caption;
    // The dialog's date as it first appears, read before drive runs, so it shows the start date
    // rather than a moved one.
    QDate shownOn;
    QString hint0;

    Run(const QDate &start, std::function<void(TSelectDateDlg *)> drive, const QString &title = QString(),
        const QStringList &hints = {})
        : date(start)
    {
        // The hook captures this Run and drive by reference, so it must be removed before the
        // constructor returns; that is why the hook is reset straight after SelectDate.
        platform::SetShownHook([&](QWidget *window) {
            auto *dialog = qobject_cast<TSelectDateDlg *>(window);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            shownOn = dialog->Date();
            hint0 = dialog->NavButton(cnPrevYear)->toolTip();
            drive(dialog);
            if (dialog->isVisible())
                dialog->reject(); // a test that forgets to close it fails below
        });
        // date is passed by reference; the cancel tests show it stays unchanged unless the dialog
        // is confirmed.
        confirmed = SelectDate(date, title, Mon, DaysOfWeek({Sun}), Qt::red, hints);
        platform::SetShownHook({});
    }
};

// Keys go to the calendar widget rather than the dialog, so the calendar's own navigation keys are
// exercised.
void key(TSelectDateDlg *dialog, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(dialog->Calendar(), k, modifiers);
}

} // namespace

class TestCalendarDialog : public QObject {
    Q_OBJECT

private slots:
    void init() { SetTodaySource([] { return today; }); }
    void cleanup() { SetTodaySource({}); }

    void confirmsTheChosenDate()
    {
        // PageDown from 31/01/2024 lands on 29/02/2024 because the day is clamped to the month's
        // end. Ctrl+PageDown then gives 28/02/2025, since 2025 has no 29 February.
        Run run(QDate(2024, 1, 31), [](TSelectDateDlg *d) {
            QCOMPARE(d->TitleLabel()->text(), QStringLiteral("janeiro, 2024"));
            key(d, Qt::Key_PageDown);                       // 29/02/2024
            QCOMPARE(d->TitleLabel()->text(), QStringLiteral("fevereiro, 2024"));
            key(d, Qt::Key_PageDown, Qt::ControlModifier); // 28/02/2025
            key(d, Qt::Key_Tab);                           // 28/03/2025
            key(d, Qt::Key_Tab);                           // 28/04/2025
            key(d, Qt::Key_Backtab, Qt::ShiftModifier);    // 28/03/2025
            key(d, Qt::Key_PageUp, Qt::ControlModifier);   // 28/03/2024
            key(d, Qt::Key_PageUp);                        // 28/02/2024
            key(d, Qt::Key_Right);                         // 29/02/2024
            QCOMPARE(d->focusWidget(), d->Calendar());
            key(d, Qt::Key_Return);
        });
        QCOMPARE(run.caption, QStringLiteral("Select a Date"));
        QCOMPARE(run.shownOn, QDate(2024, 1, 31));
        QCOMPARE(run.hint0, QStringLiteral("Previous Year"));
        QVERIFY(run.confirmed);
        QCOMPARE(run.date, QDate(2024, 2, 29));
    }

    // Both cancel routes move the date first, so an unchanged result shows the move was discarded.
    void cancelKeepsTheDate()
    {
        Run esc(QDate(2024, 1, 31), [](TSelectDateDlg *d) {
            key(d, Qt::Key_PageDown);
            key(d, Qt::Key_Escape);
        });
        QVERIFY(!esc.confirmed);
        QCOMPARE(esc.date, QDate(2024, 1, 31));

        Run button(QDate(2024, 1, 31), [](TSelectDateDlg *d) {
            key(d, Qt::Key_PageDown);
            d->findChild<QPushButton *>("CancelButton")->click();
        });
        QVERIFY(!button.confirmed);
        QCOMPARE(button.date, QDate(2024, 1, 31));
    }

    void dateZeroStartsOnToday()
    {
        // A null start date opens on today. The first hint's text before the bar becomes the
        // previous-year tooltip.
        Run run(QDate(), [](TSelectDateDlg *d) { d->findChild<QPushButton *>("OkButton")->click(); },
                QStringLiteral("Vencimento"), {"Ano anterior|", "", "", "", "x"});
        QCOMPARE(run.shownOn, today);
        QCOMPARE(run.caption, QStringLiteral("Vencimento"));
        QCOMPARE(run.hint0, QStringLiteral("Ano anterior"));
        QVERIFY(run.confirmed);
        QCOMPARE(run.date, today);
    }

    void doubleClickOnADayConfirms()
    {
        // Weeks start on Monday (Mon is passed to SelectDate), so a Sunday falls in the last
        // column, 6.
        Run run(QDate(2024, 9, 10), [](TSelectDateDlg *d) {
            TExCalendar *calendar = d->Calendar();
            // 1 September 2024 is a Sunday: column 6 of the first week.
            QTest::mouseDClick(calendar, Qt::LeftButton, {}, calendar->CellRect(6, 1).center());
        });
        QVERIFY(run.confirmed);
        QCOMPARE(run.date, QDate(2024, 9, 1));
    }

    void dialogStyleDateEdit()
    {
        // The date edit's button opens the same dialog, carrying the edit's title and date.
        // Confirming writes the date back as dd/MM/yyyy text and emits changed once.
        TDateEdit edit;
        edit.SetCalendarStyle(csDialog);
        edit.SetDialogTitle(QStringLiteral("Data"));
        edit.SetDate(QDate(2024, 1, 31));
        edit.show();
        QSignalSpy changes(&edit, &TCustomComboEdit::changed);
        QSignalSpy clicks(&edit, &TCustomComboEdit::buttonClicked);
        QString caption;
        platform::SetShownHook([&](QWidget *window) {
            auto *d = qobject_cast<TSelectDateDlg *>(window);
            caption = d->windowTitle();
            QCOMPARE(d->Date(), QDate(2024, 1, 31));
            key(d, Qt::Key_PageDown);
            key(d, Qt::Key_Return);
        });
        edit.Button()->click();
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(caption, QStringLiteral("Data"));
        QCOMPARE(edit.Text(), QStringLiteral("29/02/2024"));
        QCOMPARE(changes.count(), 1);

        // The accept event may refuse the date.
        edit.SetOnAcceptDate([](TCustomDateEdit *, QDate &, bool &accept) { accept = false; });
        platform::SetShownHook([&](QWidget *window) {
            auto *d = qobject_cast<TSelectDateDlg *>(window);
            key(d, Qt::Key_PageDown);
            key(d, Qt::Key_Return);
        });
        edit.Button()->click();
        // Cleared so no later dialog is driven by this test's lambda.
        platform::SetShownHook({});
        // With the accept event refusing, neither the text nor the changed count moves.
        QCOMPARE(edit.Text(), QStringLiteral("29/02/2024"));
        QCOMPARE(changes.count(), 1);
    }
};

QTEST_MAIN(TestCalendarDialog)
#include "test_calendar_dialog.moc"
