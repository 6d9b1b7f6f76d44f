#pragma once
// The clock of the one-second save back-off: a monotonic clock, so that
// setting the wall clock back never holds saves up. Tests may hold it at an
// instant and move it forward by hand.

#include <chrono>

namespace zellix {

using PersistenceClock = std::chrono::steady_clock;
using PersistenceInstant = PersistenceClock::time_point;

// The steady clock, or the instant it is held at.
PersistenceInstant persistence_now() noexcept;

// From now on persistence_now() answers `instant`.
void hold_persistence_clock(PersistenceInstant instant) noexcept;
// From now on persistence_now() reads the steady clock again.
void release_persistence_clock() noexcept;

// Holds the clock for its lifetime, starting at the current instant.
class HeldPersistenceClock {
public:
    HeldPersistenceClock() noexcept : now_(PersistenceClock::now()) { hold_persistence_clock(now_); }
    ~HeldPersistenceClock() { release_persistence_clock(); }
    HeldPersistenceClock(const HeldPersistenceClock&) = delete;
    HeldPersistenceClock& operator=(const HeldPersistenceClock&) = delete;

    void advance(PersistenceClock::duration by) noexcept
    {
        now_ += by;
        hold_persistence_clock(now_);
    }

private:
    PersistenceInstant now_;
};

} // namespace zellix
