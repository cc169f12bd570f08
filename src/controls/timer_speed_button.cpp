#include "controls/timer_speed_button.h"

#include <QPainter>

TExTimerSpeedButton::TExTimerSpeedButton(QWidget *parent) : TExSpeedButton(parent)
{
    SetStyle(bsWin31);
    SetAllowTimer(true);
}

QPixmap CalendarNavGlyph(TCalendarNavButton button)
{
    // Drawn on white, which the speed button takes as the transparent colour
    // (the bottom-left pixel stays white).
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    const bool next = button == cnNextMonth || button == cnNextYear;
    const bool twice = button == cnPrevYear || button == cnNextYear;
    // One triangle 3 pixels wide and 5 high, pointing left or right.
    auto triangle = [&](int left) {
        for (int i = 0; i < 3; ++i) {
            const int x = next ? left + i : left + 2 - i;
            for (int y = i; y <= 4 - i; ++y)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    };
    if (twice) {
        triangle(1);
        triangle(4);
    } else {
        triangle(next ? 3 : 2);
    }
    return QPixmap::fromImage(image);
}

QString CalendarNavHint(TCalendarNavButton button)
{
    switch (button) {
    case cnPrevYear: return QStringLiteral("Previous Year");
    case cnPrevMonth: return QStringLiteral("Previous Month");
    case cnNextMonth: return QStringLiteral("Next Month");
    case cnNextYear: return QStringLiteral("Next Year");
    }
    return QString();
}
