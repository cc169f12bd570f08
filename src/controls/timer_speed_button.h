#pragma once

// The calendar's navigation button: a speed button that repeats its click
// while held down (first repeat after 500 ms, then every 100 ms, and once
// more at release), drawn in the old-style look. Also the four navigation
// glyphs and hints shared by the popup calendar and the date dialog.

#include "controls/ex_speed_button.h"

class TExTimerSpeedButton : public TExSpeedButton {
    Q_OBJECT

public:
    explicit TExTimerSpeedButton(QWidget *parent = nullptr);
};

// The navigation buttons in their order on the title bar.
enum TCalendarNavButton { cnPrevYear, cnPrevMonth, cnNextMonth, cnNextYear };

// Small monochrome arrows, 8 by 6 pixels: double arrows step a year,
// single ones a month.
QPixmap CalendarNavGlyph(TCalendarNavButton button);
// "Previous Year", "Previous Month", "Next Month", "Next Year".
QString CalendarNavHint(TCalendarNavButton button);
