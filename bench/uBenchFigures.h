#pragma once
// How every benchmark sums up the rounds of one side: the median (the mean of
// the middle two for an even count) with the fastest and slowest round.
#include <algorithm>
#include <vector>

struct TFigure {
    double median = 0;
    double low = 0;  // fastest round
    double high = 0; // slowest round
};

inline TFigure FigureOf(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {median, times.front(), times.back()};
}
