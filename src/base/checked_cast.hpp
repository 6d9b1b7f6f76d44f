#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

namespace zellix {

// The one conversion for every truncating, saturating or clamping rule:
// a floating value is truncated toward zero, NaN gives 0, and anything
// outside To's range gives To's nearest limit. Integral values saturate the
// same way. Never undefined behaviour, unlike a bare cast.
template <std::integral To, typename From>
    requires std::is_arithmetic_v<From>
constexpr To saturating_cast(From value) noexcept
{
    using Limits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(value)) {
            return To{0};
        }
        // Compare in long double, which holds both limits of every 64-bit
        // integer exactly on the platforms we build for; the bounds are then
        // tested with the truncated value, so 2^63 - 0.5 truncates in range.
        const long double t = std::trunc(static_cast<long double>(value));
        if (t <= static_cast<long double>(Limits::min())) {
            return Limits::min();
        }
        if (t >= static_cast<long double>(Limits::max())) {
            return Limits::max();
        }
        return static_cast<To>(t);
    } else if constexpr (std::is_same_v<From, bool>) {
        return value ? To{1} : To{0};
    } else {
        if (std::cmp_less(value, Limits::min())) {
            return Limits::min();
        }
        if (std::cmp_greater(value, Limits::max())) {
            return Limits::max();
        }
        return static_cast<To>(value);
    }
}

// A floating value clamped to [lo, hi]; NaN gives 0 clamped to the range.
constexpr double clamp_finite(double value, double lo, double hi) noexcept
{
    if (std::isnan(value)) {
        value = 0.0;
    }
    return value < lo ? lo : (value > hi ? hi : value);
}

} // namespace zellix
