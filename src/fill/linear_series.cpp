/*
 * Gives the value at position k of a numeric series whose first n positions are known. An exact
 * constant step is used when every step matches the first within a tolerance; otherwise a
 * least-squares line is fitted. fill_step_value differs only for a single value, which counts on
 * by one.
 */
#include "fill/linear_series.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/checked_cast.hpp"

namespace zellix {

namespace {

// Positions saturate at the largest 32-bit value, so a huge index cannot grow without bound.
double position(std::size_t index) noexcept { return static_cast<double>(saturating_cast<std::uint32_t>(index)); }

} // namespace

double fill_linear_value(std::span<const double> values, std::size_t n, std::size_t k)
{
    const std::span<const double> y = values.first(std::min(n, values.size()));
    if (y.empty()) {
        return 0.0;
    }
    if (y.size() == 1) {
        return y[0];
    }
    const double x = position(k);
    const double d = y[1] - y[0];
    bool constant_step = true;
    for (std::size_t i = 1; i < y.size() && constant_step; ++i) {
        // The tolerance scales with the values: near 1e6 it is about 1e-3, near 0 it is 1e-9.
        const double tolerance = (std::max(std::abs(y[i - 1]), std::abs(y[i])) + 1.0) * 1e-9;
        constant_step = std::abs(y[i] - y[i - 1] - d) <= tolerance;
    }
    if (constant_step) {
        // Using the first value and the first step keeps integer series exact: 2, 4, 6 at k 3
        // gives 8.
        return y[0] + x * d;
    }
    double sx = 0.0;
    double sxx = 0.0;
    double sy = 0.0;
    double sxy = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double xi = position(i);
        sx += xi;
        sxx += xi * xi;
        sy += y[i];
        sxy += xi * y[i];
    }
    const double count = position(y.size());
    const double denominator = count * sxx - sx * sx;
    // The guard keeps a near-zero denominator from dividing by zero; with two or more positions
    // the denominator is positive.
    if (std::abs(denominator) < 1e-12) {
        return sy / count;
    }
    const double slope = (count * sxy - sx * sy) / denominator;
    const double intercept = (sy - sx * slope) / count;
    return intercept + slope * x;
}

double fill_step_value(std::span<const double> values, std::size_t n, std::size_t k)
{
    if (std::min(n, values.size()) == 1) {
        // Callers pass k = n + j, so a single value 5 gives 6 for the first target.
        return values[0] + position(k);
    }
    return fill_linear_value(values, n, k);
}

} // namespace zellix
