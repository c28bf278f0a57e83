#pragma once
// Timing helpers of the benchmarks: milliseconds of a timer and the median of samples.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace harlock::bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The longest gap of the event loop from Start to Stop, seen by a 1 ms timer; a call
// that blocks the loop in between counts up to its end through Mark.
class TStallMeter {
public:
    TStallMeter()
    {
        FTicker.setInterval(1);
        QObject::connect(&FTicker, &QTimer::timeout, [this] { Mark(); });
    }
    void Start()
    {
        FLongest = 0;
        FTick.start();
        FTicker.start();
    }
    void Mark()
    {
        FLongest = std::max(FLongest, ms(FTick));
        FTick.restart();
    }
    double Stop()
    {
        FTicker.stop();
        Mark();
        return FLongest;
    }
    double Longest() const { return FLongest; }

private:
    QTimer FTicker;
    QElapsedTimer FTick;
    double FLongest = 0;
};

} // namespace harlock::bench
