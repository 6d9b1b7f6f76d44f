#pragma once

#include "threads/named_thread.hpp"

#include <optional>
#include <utility>

namespace platform_threads {

// Owns the one background thread of a kind of job (a save, an import) and
// joins it: before it takes the next thread, and when it goes itself. An
// owner placed beside the state a job reports to keeps the job from
// outliving that state, and the process from ending under a running job.
// Only the thread that owns it may use it.
class JoiningThread {
public:
    JoiningThread() = default;
    ~JoiningThread() { join(); }
    JoiningThread(const JoiningThread&) = delete;
    JoiningThread& operator=(const JoiningThread&) = delete;
    JoiningThread(JoiningThread&& other) noexcept : thread_(std::exchange(other.thread_, std::nullopt)) {}
    // Joins the thread held before it takes the other's.
    JoiningThread& operator=(JoiningThread&& other) noexcept;

    // Waits for the thread held (if any) to end, then holds `thread`.
    void hold(NamedThread thread) noexcept;
    // Waits for the thread held (if any) to end.
    void join() noexcept;
    bool holds() const noexcept { return thread_.has_value(); }

private:
    std::optional<NamedThread> thread_;
};

} // namespace platform_threads
