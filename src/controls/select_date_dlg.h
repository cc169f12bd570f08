#pragma once

// The small modal date dialog: a title bar with four repeating navigation
// buttons and the month title, the month calendar, and OK / Cancel.
//
// Keys anywhere in the dialog: Enter confirms, Esc cancels, Page Down and
// Page Up step a month (with Ctrl a year), Tab and Shift+Tab step a month.
// A double click on the calendar confirms; on the title it goes to today.

#include "controls/date_util.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class TExCalendar;
class TExTimerSpeedButton;

class TSelectDateDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSelectDateDlg(QWidget *parent = nullptr);

    // Date 0, or a date the calendar cannot take, shows today.
    void SetDate(const QDate &date);
    QDate Date() const;

    TExCalendar *Calendar() const { return m_calendar; }
    QLabel *TitleLabel() const { return m_title; }
    // cnPrevYear .. cnNextYear
    TExTimerSpeedButton *NavButton(int index) const { return m_buttons[index]; }

    // The title: "<month name>, <four-digit year>".
    void UpdateTitle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool formKey(QKeyEvent *event);

    TExCalendar *m_calendar = nullptr;
    QLabel *m_title = nullptr;
    TExTimerSpeedButton *m_buttons[4] = {};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Runs the date dialog on `date` (date 0: today). True, with the chosen date
// in `date`, when the user confirmed. An empty caption keeps "Select a Date";
// non-empty lines among the first four hints replace the navigation hints.
bool SelectDate(QDate &date, const QString &caption, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                const QColor &weekendColor, const QStringList &hints);
