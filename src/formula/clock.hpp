#pragma once

#include <chrono>

namespace zellix {

// The wall clock that the current date and time (now_serial, TODAY, NOW)
// are read from. It is the system clock unless a fixed instant has been set,
// which lets tests pin "now". Safe to read and set from any thread.
std::chrono::system_clock::time_point clock_now() noexcept;

// From now on clock_now() answers this instant.
void set_fixed_clock(std::chrono::system_clock::time_point instant) noexcept;

// From now on clock_now() reads the system clock again.
void use_system_clock() noexcept;

// Holds the clock at one instant for its lifetime, then returns to the
// system clock.
class FixedClockScope {
public:
    explicit FixedClockScope(std::chrono::system_clock::time_point instant) noexcept
    {
        set_fixed_clock(instant);
    }
    ~FixedClockScope() { use_system_clock(); }
    FixedClockScope(const FixedClockScope&) = delete;
    FixedClockScope& operator=(const FixedClockScope&) = delete;
};

} // namespace zellix
