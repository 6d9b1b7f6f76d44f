#include "formula/clock.hpp"

#include <atomic>
#include <cstdint>
#include <limits>

namespace zellix {

namespace {

using Clock = std::chrono::system_clock;

// The fixed instant in system-clock ticks, or this marker for "read the
// system clock". One atomic word, so readers never see half a setting.
constexpr Clock::rep system_clock_marker = std::numeric_limits<Clock::rep>::min();

std::atomic<Clock::rep> fixed_ticks{system_clock_marker};

} // namespace

Clock::time_point clock_now() noexcept
{
    const Clock::rep ticks = fixed_ticks.load(std::memory_order_relaxed);
    if (ticks == system_clock_marker) {
        return Clock::now();
    }
    return Clock::time_point(Clock::duration(ticks));
}

void set_fixed_clock(Clock::time_point instant) noexcept
{
    Clock::rep ticks = instant.time_since_epoch().count();
    if (ticks == system_clock_marker) {
        ++ticks; // one tick later rather than an instant that cannot be held
    }
    fixed_ticks.store(ticks, std::memory_order_relaxed);
}

void use_system_clock() noexcept
{
    fixed_ticks.store(system_clock_marker, std::memory_order_relaxed);
}

} // namespace zellix
