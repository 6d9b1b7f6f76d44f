#include "threads/joining_thread.hpp"

#include <system_error>
#include <utility>

namespace platform_threads {

JoiningThread& JoiningThread::operator=(JoiningThread&& other) noexcept
{
    if (this != &other) {
        join();
        thread_ = std::exchange(other.thread_, std::nullopt);
    }
    return *this;
}

void JoiningThread::hold(NamedThread thread) noexcept
{
    join();
    thread_.emplace(std::move(thread));
}

void JoiningThread::join() noexcept
{
    if (!thread_) {
        return;
    }
    if (thread_->joinable()) {
        try {
            thread_->join();
        } catch (const std::system_error&) {
            // Joining fails only for a thread that cannot be waited for
            // (this very thread): let it run out on its own.
            thread_->detach();
        }
    }
    thread_.reset();
}

} // namespace platform_threads
