#pragma once

#include <cstddef>
#include <span>

// The value at a position of a numeric series, positions 0 to n - 1 being
// the given values.
namespace zellix {

// A constant step continues when every step equals the first within a
// relative 1e-9; otherwise the least-squares line through (i, y_i)
// continues, or the mean when the line is undefined. No value gives 0 and a
// single value gives itself. Only the first min(n, values.size()) values
// are read; n and k count as at most 4294967295.
double fill_linear_value(std::span<const double> values, std::size_t n, std::size_t k);

// The same, except that a single value v counts on: v + k.
double fill_step_value(std::span<const double> values, std::size_t n, std::size_t k);

} // namespace zellix
