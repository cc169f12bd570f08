/*
 * Builds the fixed-size date dialog by hand from three panels: navigation buttons and title on
 * top, the calendar in the middle, OK and Cancel below. The calendar holds the date; its changed
 * signal keeps the title in step. An event filter on the calendar and both buttons passes each key
 * press through formKey before the focused control sees it. SelectDate configures a dialog, runs
 * it modally and copies the date back only on acceptance.
 */
#include "controls/select_date_dlg.h"

#include "controls/ex_calendar.h"
#include "controls/timer_speed_button.h"
#include "platform/text/format.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// A label that reports double clicks (the title goes to today on one).
class DblClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Runs after the label's own double-click handling; left empty, a double click does nothing
    // more.
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QLabel::mouseDoubleClickEvent(event);
        if (onDoubleClick)
            onDoubleClick();
    }
};

// With lowered false the frame keeps its default style and has no border.
QFrame *panel(QWidget *parent, const QRect &geometry, bool lowered)
{
    auto *frame = new QFrame(parent);
    frame->setGeometry(geometry);
    if (lowered)
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

} // namespace

TSelectDateDlg::TSelectDateDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectDateDlg"));
    setWindowTitle(QStringLiteral("Select a Date"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(222, 154);

    QFrame *top = panel(this, QRect(0, 0, 222, 22), true);
    // Indexed in TCalendarNavButton order, which the casts of i below rely on; e.g. index 2,
    // cnNextMonth, sits at x 188 near the right edge.
    const QPoint positions[4] = {{3, 3}, {18, 3}, {188, 3}, {203, 3}};
    const char *names[4] = {"PrevYearBtn", "PrevMonthBtn", "NextMonthBtn", "NextYearBtn"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new TExTimerSpeedButton(top);
        button->setObjectName(QLatin1String(names[i]));
        button->setGeometry(QRect(positions[i], QSize(16, 16)));
        button->SetGlyph(CalendarNavGlyph(TCalendarNavButton(i)));
        button->setToolTip(CalendarNavHint(TCalendarNavButton(i)));
        m_buttons[i] = button;
    }
    auto *title = new DblClickLabel(top);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setGeometry(35, 4, 152, 14);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QPalette blue = title->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(blue);
    m_title = title;

    QFrame *middle = panel(this, QRect(0, 22, 222, 111), true);
    m_calendar = new TExCalendar(middle);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setFrameStyle(QFrame::NoFrame);
    m_calendar->setGeometry(middle->contentsRect());
    QPalette white = m_calendar->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_calendar->setPalette(white);
    m_calendar->SetUseCurrentDate(false);

    QFrame *bottom = panel(this, QRect(0, 133, 222, 21), false);
    m_ok = new QPushButton(QStringLiteral("OK"), bottom);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(0, 0, 112, 21);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bottom);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(111, 0, 111, 21);

    connect(m_buttons[cnPrevYear], &QAbstractButton::clicked, m_calendar, &TExCalendar::PrevYear);
    connect(m_buttons[cnPrevMonth], &QAbstractButton::clicked, m_calendar, &TExCalendar::PrevMonth);
    connect(m_buttons[cnNextMonth], &QAbstractButton::clicked, m_calendar, &TExCalendar::NextMonth);
    connect(m_buttons[cnNextYear], &QAbstractButton::clicked, m_calendar, &TExCalendar::NextYear);
    connect(m_calendar, &TExCalendar::changed, this, &TSelectDateDlg::UpdateTitle);
    connect(m_calendar, &TExCalendar::doubleClicked, this, &QDialog::accept);
    // Goes to today without closing the dialog.
    title->onDoubleClick = [this] { m_calendar->SetCalendarDate(Today()); };
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog sees the keys before the focused control.
    for (QWidget *w : {static_cast<QWidget *>(m_calendar), static_cast<QWidget *>(m_ok),
                       static_cast<QWidget *>(m_cancel)})
        w->installEventFilter(this);
    setTabOrder(m_calendar, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_calendar->setFocus();

    // Centres the dialog on the primary screen's available area; with no primary screen it keeps
    // its default place.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    UpdateTitle();
}

void TSelectDateDlg::SetDate(const QDate &date)
{
    // An invalid date value falls back to today; the title is refreshed here directly.
    m_calendar->SetCalendarDate(IsValidDateValue(date) ? date : Today());
    UpdateTitle();
}

QDate TSelectDateDlg::Date() const
{
    return m_calendar->CalendarDate();
}

void TSelectDateDlg::UpdateTitle()
{
    const QDate date = m_calendar->CalendarDate();
    // The year is padded with zeros to four digits, e.g. year 987 shows as "0987" after the
    // month's long name.
    m_title->setText(QStringLiteral("%1, %2").arg(platform::LongMonthName(date.month())).arg(date.year(), 4, 10, QChar(u'0')));
}

// True means the key was used and the event filter stops it before the focused control. Enter and
// Esc return at once because the dialog is closing; stepping keys fall through to the title
// repaint.
bool TSelectDateDlg::formKey(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_PageDown: ctrl ? m_calendar->NextYear() : m_calendar->NextMonth(); break;
    case Qt::Key_PageUp: ctrl ? m_calendar->PrevYear() : m_calendar->PrevMonth(); break;
    case Qt::Key_Tab: m_calendar->NextMonth(); break;
    case Qt::Key_Backtab: m_calendar->PrevMonth(); break;
    default: return false;
    }
    m_title->repaint();
    return true;
}

bool TSelectDateDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are examined; a key formKey declines, and every other event, goes on to the
    // default filtering.
    if (event->type() == QEvent::KeyPress && formKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool SelectDate(QDate &date, const QString &caption, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                const QColor &weekendColor, const QStringList &hints)
{
    // Parented to the active window so it opens over it; with no active window it has no parent.
    TSelectDateDlg dialog(QApplication::activeWindow());
    dialog.SetDate(date);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.Calendar()->SetStartOfWeek(startOfWeek);
    dialog.Calendar()->SetWeekends(weekends);
    dialog.Calendar()->SetWeekendColor(weekendColor);
    // A hint line may hold a short and a long hint separated by "|".
    for (int i = 0; i < std::min<qsizetype>(hints.size(), 4); ++i) {
        // Hints map to buttons in TCalendarNavButton order; an empty line keeps that button's
        // default hint, and a line without "|" is used whole.
        if (!hints.at(i).isEmpty())
            dialog.NavButton(i)->setToolTip(hints.at(i).section(u'|', 0, 0));
    }
    // On cancel or close `date` is left untouched.
    if (platform::ExecModal(&dialog) != QDialog::Accepted)
        return false;
    date = dialog.Date();
    return true;
}
