#pragma once
// Running a few tasks of one load at once.

#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace automerge::detail {

// Runs task(0) .. task(count - 1) at once: task(0) on this thread, the others
// on threads of their own, or here one after another when no thread can be
// had. Tasks report failures in their results and catch what they throw: an
// exception on another thread would end the program.
template <typename Task>
void run_together(std::size_t count, const Task& task) noexcept
{
    std::vector<std::thread> threads;
    std::size_t next = 1;
    try {
        threads.reserve(count);
        for (; next < count; ++next) {
            threads.emplace_back([&task, next] { task(next); });
        }
    } catch (const std::exception&) {
        // No thread (or no memory for one): the rest run here.
    }
    task(0);
    for (; next < count; ++next) {
        task(next);
    }
    for (auto& t : threads) {
        t.join();
    }
}

} // namespace automerge::detail
