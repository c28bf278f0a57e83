#pragma once
// The figures of the query builder benches: the best SetSQL and GetSQL times at a small and a
// large size, and their ratios, one line each.
#include <algorithm>
#include <cstdio>

namespace harlock::bench {

struct TSetGetTimes {
    double Set = 0;
    double Get = 0;
};

inline void printSetGetFigures(int smallSize, const TSetGetTimes& small, int largeSize, const TSetGetTimes& large)
{
    std::printf("SetSQL N=%d: %.2f ms\n", smallSize, small.Set);
    std::printf("GetSQL N=%d: %.2f ms\n", smallSize, small.Get);
    std::printf("SetSQL N=%d: %.2f ms\n", largeSize, large.Set);
    std::printf("GetSQL N=%d: %.2f ms\n", largeSize, large.Get);
    std::printf("SetSQL ratio N=%d/N=%d: %.2f\n", largeSize, smallSize, large.Set / std::max(small.Set, 1e-6));
    std::printf("GetSQL ratio N=%d/N=%d: %.2f\n", largeSize, smallSize, large.Get / std::max(small.Get, 1e-6));
}

} // namespace harlock::bench
