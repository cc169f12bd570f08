#pragma once

// TDateEdit: the control through which the windows type and show a date.
//
// A combo edit under the date mask "99/99/9999" whose blanks show as spaces,
// so an empty edit reads "  /  /    ". Its button drops a popup calendar
// (or, in dialog style, opens the date dialog).
//
// Using it:
//   - Date() reads the text (no time part); a blank or unreadable text is
//     date 0 (a null QDate), or today with DefaultToday. SetDate(QDate())
//     empties the edit (shows today with DefaultToday); an impossible date
//     is never shown.
//   - "No date" is tested through Date().isNull() or TextStored(), never
//     through QLineEdit::text(), which Qt strips of the mask's blanks. Text()
//     is the text as shown, blanks included.
//   - With CheckOnExit, leaving the control for another control of its
//     window checks the text (ValidateEdit): an impossible date raises
//     platform::Error "''<text>'' is not a valid date", which the window
//     shows, keeping the focus here; a valid text is rewritten in full
//     (two-digit years expanded).
//   - Typing: T (or t) puts today, numeric keypad + and - step a day;
//     Alt+Down opens the calendar, where the arrows, Page Up/Down (with
//     Ctrl a year), keypad + and - and T move the date, Enter takes it and
//     Esc drops it; releasing the mouse on a day takes it.
//   - changed() fires for every change of the text (once for a date taken
//     from the calendar, not while it is open).

#include "controls/combo_edit.h"
#include "controls/date_util.h"
#include "controls/popup_window.h"
#include "platform/ui/form.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QLabel;
class TLocCalendar;
class TExTimerSpeedButton;

enum TCalendarStyle { csPopup, csDialog };
enum TYearDigits { dyDefault, dyFour, dyTwo };

// The popup of the date edit: a title bar with the four repeating navigation
// buttons and the month title over the month grid.
class TPopupCalendar : public TPopupWindow {
    Q_OBJECT

public:
    explicit TPopupCalendar(QWidget *editor);

    // The calendar date (a QDate).
    QVariant GetValue() const override;
    // A null value, a text with nothing but blanks and date separators, or
    // a value that is not a date shows today.
    void SetValue(const QVariant &value) override;

    TLocCalendar *Calendar() const { return m_calendar; }
    QLabel *TitleLabel() const { return m_title; }
    // cnPrevYear .. cnNextYear
    TExTimerSpeedButton *NavButton(int index) const { return m_buttons[index]; }

    // Keys handed over by the date edit: Page Down / Page Up step a month
    // (with Ctrl a year); other keys and characters go to the grid.
    void HandleKey(QKeyEvent *event);
    // "<month name>, <four-digit year>".
    void UpdateTitle();

private:
    TLocCalendar *m_calendar = nullptr;
    QLabel *m_title = nullptr;
    TExTimerSpeedButton *m_buttons[4] = {};
};

TPopupCalendar *CreatePopupCalendar(QWidget *owner);
// Passes the calendar settings to a popup calendar (nothing for another
// popup); non-empty lines among the first four hints become the navigation
// buttons' hints.
void SetupPopupCalendar(TPopupWindow *popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                        const QColor &weekendColor, const QStringList &hints);

class TCustomDateEdit : public TCustomComboEdit, public platform::ExitValidator {
    Q_OBJECT

public:
    // May change the date taken from the calendar or the dialog, or refuse it.
    using TAcceptDateEvent = std::function<void(TCustomDateEdit *sender, QDate &date, bool &accept)>;

    explicit TCustomDateEdit(QWidget *parent = nullptr);
    ~TCustomDateEdit() override;

    QDate Date() const;
    void SetDate(const QDate &value);
    // SetDate, then the whole text selected (with DirectInput).
    void ApplyDate(const QDate &value);

    // The text as shown, mask literals and blanks included.
    QString Text() const { return displayText(); }
    void SetText(const QString &text) { setText(text); }
    // True when the text holds something besides blanks and separators.
    bool TextStored() const;

    // Checks the text and rewrites it in the date format; raises
    // platform::Error "''%s'' is not a valid date" (the focus comes back
    // here first). A blank edit passes.
    void CheckValidDate();
    // The check the window makes when the focus leaves for another of its
    // controls: CheckValidDate's check when CheckOnExit is set. The window
    // shows the error and keeps the focus here.
    void ValidateEdit() override;

    bool DefaultToday() const { return m_defaultToday; }
    void SetDefaultToday(bool value) { m_defaultToday = value; }
    bool CheckOnExit() const { return m_checkOnExit; }
    void SetCheckOnExit(bool value) { m_checkOnExit = value; }
    QChar BlanksChar() const { return m_blanksChar; }
    void SetBlanksChar(QChar value); // below a space: a space
    TYearDigits YearDigits() const { return m_yearDigits; }
    void SetYearDigits(TYearDigits value);
    bool FourDigitYearEdit() const;
    // The format the date is shown and read in ("DD/MM/YYYY").
    QString DateFormat() const { return m_dateFormat; }
    // The edit mask in the framework's form ("!99/99/9999;1; ").
    QString EditMask() const { return m_editMask; }
    QString GetDateMask() const;
    // Recomputes format and mask, keeping the date.
    void UpdateMask();

    QString DialogTitle() const { return m_dialogTitle; }
    void SetDialogTitle(const QString &title) { m_dialogTitle = title; }
    TCalendarStyle CalendarStyle() const { return Popup() ? csPopup : csDialog; }
    void SetCalendarStyle(TCalendarStyle style);
    QColor PopupColor() const { return m_popupColor; }
    void SetPopupColor(const QColor &color);
    QStringList CalendarHints() const { return m_calendarHints; }
    void SetCalendarHints(const QStringList &hints); // at most four lines kept
    TDayOfWeekName StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(TDayOfWeekName day);
    TDaysOfWeek Weekends() const { return m_weekends; }
    void SetWeekends(TDaysOfWeek days);
    QColor WeekendColor() const { return m_weekendColor; }
    void SetWeekendColor(const QColor &color);

    void SetOnAcceptDate(TAcceptDateEvent handler) { m_onAcceptDate = std::move(handler); }

    // The popup calendar, or nullptr in dialog style.
    TPopupCalendar *PopupCalendar() const;

protected:
    QPixmap GetDefaultBitmap() const override;
    bool AcceptPopup(QVariant &value) override;
    void AcceptValue(const QVariant &value) override;
    void SetPopupValue(const QVariant &value) override;
    void ButtonClick() override;
    void Change() override;
    // A paste goes in as typing it would: letters pasted over a selected
    // date leave it as it was.
    void PasteFromClipboard() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void checkText();
    QString insertable(const QString &text) const;
    void setupPopup();
    QDate acceptedDate(const QVariant &value) const;

    bool m_defaultToday = false;
    bool m_checkOnExit = false;
    QChar m_blanksChar = u' ';
    TYearDigits m_yearDigits = dyDefault;
    QString m_dateFormat;
    QString m_editMask;
    QString m_dialogTitle = QStringLiteral("Select a Date");
    QColor m_popupColor;
    QStringList m_calendarHints;
    TDayOfWeekName m_startOfWeek = Mon;
    TDaysOfWeek m_weekends = DaysOfWeek({Sun});
    QColor m_weekendColor = Qt::red;
    TAcceptDateEvent m_onAcceptDate;
    bool m_formatting = false;
};

class TDateEdit : public TCustomDateEdit {
    Q_OBJECT

public:
    explicit TDateEdit(QWidget *parent = nullptr);
};
