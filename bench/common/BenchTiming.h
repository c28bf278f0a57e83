#pragma once
// Timing helpers of the benchmarks: milliseconds of a timer and the median of samples.
#include <QElapsedTimer>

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

} // namespace harlock::bench
