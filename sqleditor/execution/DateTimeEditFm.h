#pragma once

#include "foundation/datetime/DateTimeFraction.h"

#include <QWidget>

#include <functional>

class QDateEdit;
class QTimeEdit;

namespace harlock {

// A date editor and a time editor side by side; mode 0 date only, 1 time only, 2 both.
class TDateTimeFrame : public QWidget {
    Q_OBJECT
public:
    TDateTimeFrame(int mode, QWidget* parent = nullptr);

    int Mode() const { return FMode; }
    // The date plus the time (the date alone in mode 0, the time alone in mode 1).
    TDateTime GetValue() const;
    void SetValue(TDateTime value);
    // Shows the current date and time.
    void SetNow();
    void SetEnabled(bool value);

    QDateEdit* DateEdit() const { return FDateEdit; }
    QTimeEdit* TimeEdit() const { return FTimeEdit; }
    std::function<void()> OnChange;

private:
    void DateEditChange();
    int FMode;
    QDateEdit* FDateEdit;
    QTimeEdit* FTimeEdit;
    bool FSetting = false;
};

// Days since 1899-12-30 with the time as fraction, and back.
TDateTime DateTimeFromQt(const QDate& date, const QTime& time);
void DateTimeToQt(TDateTime value, QDate& date, QTime& time);

} // namespace harlock
