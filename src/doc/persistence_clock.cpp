/*
 * Lets tests replace the steady clock process-wide with a held instant. The held instant is kept
 * as a flag and a tick count in two atomics.
 */
#include "doc/persistence_clock.hpp"

#include <atomic>
#include <cstdint>

namespace zellix {
namespace {

std::atomic<bool> clock_held{false};
std::atomic<std::int64_t> held_ticks{0};

} // namespace

PersistenceInstant persistence_now() noexcept
{
    if (clock_held.load(std::memory_order_acquire)) {
        return PersistenceInstant(PersistenceClock::duration(held_ticks.load(std::memory_order_relaxed)));
    }
    return PersistenceClock::now();
}

void hold_persistence_clock(PersistenceInstant instant) noexcept
{
    held_ticks.store(instant.time_since_epoch().count(), std::memory_order_relaxed);
    // The flag is released after the ticks are stored and pairs with the acquire load in
    // persistence_now, so a reader that sees the flag also sees these ticks.
    clock_held.store(true, std::memory_order_release);
}

void release_persistence_clock() noexcept
{
    clock_held.store(false, std::memory_order_release);
}

} // namespace zellix
