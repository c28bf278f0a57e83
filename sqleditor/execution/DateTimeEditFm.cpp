/*
 * Converts between Qt dates and times and day numbers, and joins a date editor and a time editor
 * into one value of that form. The frame reads and writes its editors through the two free
 * functions. FSetting mutes OnChange while SetValue or SetNow changes them.
 */
#include "sqleditor/execution/DateTimeEditFm.h"

#include "platform/Clock.h"
#include "widgets/core/Controls.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QTimeEdit>

#include <cmath>

namespace harlock {

namespace {
const QDate kEpoch(1899, 12, 30);
}

// An invalid date or time counts as zero, which GetValue uses to leave one half out. Noon on
// 1899-12-31 gives 1.5.
TDateTime DateTimeFromQt(const QDate& date, const QTime& time)
{
    const double days = date.isValid() ? double(kEpoch.daysTo(date)) : 0.0;
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return days + fraction;
}

void DateTimeToQt(TDateTime value, QDate& date, QTime& time)
{
    // floor keeps the time part from 0 up to 1 for days before the epoch as well: -0.75 is day -1
    // at 06:00.
    const double days = std::floor(value);
    date = kEpoch.addDays(int64_t(days));
    const int msecs = int(std::llround((value - days) * 86400000.0));
    // Rounding can reach 86400000, which is no valid time of day, so the result is held at
    // 23:59:59.999.
    time = QTime::fromMSecsSinceStartOfDay(std::min(msecs, 86399999));
}

TDateTimeFrame::TDateTimeFrame(int mode, QWidget* parent)
    : QWidget(parent), FMode(mode), FDateEdit(new QDateEdit(this)), FTimeEdit(new QTimeEdit(this))
{
    auto* layout = Unpadded(new QHBoxLayout(this));
    FDateEdit->setObjectName(QStringLiteral("DateEdit"));
    FDateEdit->setCalendarPopup(true);
    FTimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    FTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    layout->addWidget(FDateEdit, 1);
    layout->addWidget(FTimeEdit, 1);
    FDateEdit->setVisible(mode != 1);
    FTimeEdit->setVisible(mode != 0);
    SetNow();
    connect(FDateEdit, &QDateEdit::dateChanged, this, [this] { DateEditChange(); });
    connect(FTimeEdit, &QTimeEdit::timeChanged, this, [this] { DateEditChange(); });
}

TDateTime TDateTimeFrame::GetValue() const
{
    const QDate date = FMode == 1 ? QDate() : FDateEdit->date();
    const QTime time = FMode == 0 ? QTime() : FTimeEdit->time();
    return DateTimeFromQt(date, time);
}

void TDateTimeFrame::SetValue(TDateTime value)
{
    QDate date;
    QTime time;
    DateTimeToQt(value, date, time);
    FSetting = true;
    FDateEdit->setDate(date);
    FTimeEdit->setTime(time);
    FSetting = false;
}

void TDateTimeFrame::SetNow()
{
    const QDateTime now = CurrentDateTime();
    FSetting = true;
    FDateEdit->setDate(now.date());
    // Milliseconds are dropped, as the editor shows whole seconds.
    FTimeEdit->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    FSetting = false;
}

// Qt does not enable a child that was disabled by its own call when only its parent is enabled.
// SetEnabled(false) therefore has to be undone with SetEnabled(true), not with the inherited
// setEnabled.
void TDateTimeFrame::SetEnabled(bool value)
{
    setEnabled(value);
    FDateEdit->setEnabled(value);
    FTimeEdit->setEnabled(value);
}

void TDateTimeFrame::DateEditChange()
{
    if (!FSetting && OnChange)
        OnChange();
}

} // namespace harlock
