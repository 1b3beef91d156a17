#pragma once
// Wall time of a run, and the best of rounds that alternate between two sides so that a
// busy spell on the shared machine slows both.
#include <algorithm>
#include <chrono>
#include <functional>

namespace orbvane {

inline double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct BestTimes {
    double ours = 1e30;
    double theirs = 1e30;
};

inline BestTimes Alternate(int rounds, const std::function<void()>& ours, const std::function<void()>& theirs)
{
    BestTimes best;
    for (int i = 0; i < rounds; ++i) {
        best.ours = std::min(best.ours, Seconds(ours));
        best.theirs = std::min(best.theirs, Seconds(theirs));
    }
    return best;
}

}  // namespace orbvane
