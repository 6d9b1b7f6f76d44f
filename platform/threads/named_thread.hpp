#pragma once

#include "result/result.hpp"

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

// Background threads that run one job each under a name. The full name is
// kept for the program (current_thread_name); the operating system, which
// allows 15 bytes, gets a shortened form. No exception ever leaves a job:
// one that throws simply ends, and whatever it owned (the sending end of
// its channel, say) is released, so its receiver sees a disconnection.
namespace platform_threads {

struct SpawnError {
    std::error_code code;
    std::string message; // the system's text for the code
};

// The handle of a started thread. Dropping it detaches the thread.
class NamedThread {
public:
    NamedThread(std::string name, std::thread thread) noexcept
        : name_(std::move(name)), thread_(std::move(thread))
    {
    }
    NamedThread(NamedThread&&) noexcept = default;
    NamedThread& operator=(NamedThread&& other) noexcept;
    ~NamedThread();

    const std::string& name() const noexcept { return name_; }
    bool joinable() const noexcept { return thread_.joinable(); }
    void join();
    void detach();

private:
    std::string name_;
    std::thread thread_;
};

// A started thread or the reason it could not start; thread() is its value.
class [[nodiscard]] SpawnResult : public platform_result::Result<NamedThread, SpawnError> {
public:
    using Result::Result;
    NamedThread& thread() { return value(); }
};

// The name the operating system gets for `name`: the name itself when it
// fits in 15 bytes, else its first 6 and last 8 bytes around a "~", cut at
// UTF-8 character boundaries (so "zellix-persistence-load" becomes
// "zellix~nce-load").
std::string os_thread_name(std::string_view name);

// The full name the current thread was started with; empty on threads not
// started by spawn_named.
const std::string& current_thread_name() noexcept;

namespace detail {

// Records the name for the thread that calls it and hands the shortened
// form to the operating system. A naming failure is ignored.
void enter_named_thread(const std::string& name) noexcept;

SpawnError spawn_error(const std::system_error& error);
SpawnError spawn_error(const std::exception& error);

} // namespace detail

// Starts a thread named `name` that runs `job` once. A thread that cannot
// be started is an error value; the job is then destroyed unrun.
template <typename Job>
SpawnResult spawn_named(std::string name, Job&& job)
{
    try {
        std::thread thread([name, job = std::decay_t<Job>(std::forward<Job>(job))]() mutable noexcept {
            detail::enter_named_thread(name);
            try {
                std::invoke(std::move(job));
            } catch (...) {
                // A failed job ends its thread quietly; its owned state is
                // released with the job and tells the rest.
            }
        });
        return NamedThread(std::move(name), std::move(thread));
    } catch (const std::system_error& error) {
        return detail::spawn_error(error);
    } catch (const std::exception& error) {
        return detail::spawn_error(error);
    }
}

} // namespace platform_threads
