/*
 * Implements the thread handle, which owns one std::thread and detaches it whenever the handle is
 * dropped or overwritten. It also holds the steps a spawned thread takes before its job runs: keep
 * the full name per thread, hand the operating system a form shortened to 15 bytes, and turn
 * start-up exceptions into error values.
 */
#include "threads/named_thread.hpp"

#include <pthread.h>

#include <new>

namespace platform_threads {
namespace {

// Linux keeps 16 bytes for a thread's name, the terminating zero included.
constexpr std::size_t os_name_limit = 15;
// Head plus the one-byte "~" plus tail make exactly the 15-byte limit, and the loops below only
// shrink each part, so a shortened name always fits.
constexpr std::size_t head_bytes = 6;
constexpr std::size_t tail_bytes = 8;

bool is_continuation_byte(char c) noexcept
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Each thread reads only the name it stored itself, and it stays empty until enter_named_thread
// runs on that thread.
thread_local std::string this_thread_name;

} // namespace

NamedThread& NamedThread::operator=(NamedThread&& other) noexcept
{
    if (this != &other) {
        // Assigning over a joinable std::thread calls std::terminate, so the current thread is
        // detached first.
        if (thread_.joinable()) {
            thread_.detach();
        }
        name_ = std::move(other.name_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

NamedThread::~NamedThread()
{
    if (thread_.joinable()) {
        thread_.detach();
    }
}

void NamedThread::join()
{
    thread_.join();
}

void NamedThread::detach()
{
    thread_.detach();
}

std::string os_thread_name(std::string_view name)
{
    if (name.size() <= os_name_limit) {
        return std::string(name);
    }
    std::size_t head = head_bytes;
    // Stepping back past continuation bytes drops any character the cut would split: with a
    // two-byte character at bytes 5 and 6, head becomes 5.
    while (head > 0 && is_continuation_byte(name[head])) {
        --head;
    }
    std::size_t tail_start = name.size() - tail_bytes;
    // Likewise the tail moves forward to the next lead byte, so it may be shorter than 8 bytes but
    // never starts mid-character.
    while (tail_start < name.size() && is_continuation_byte(name[tail_start])) {
        ++tail_start;
    }
    std::string shortened(name.substr(0, head));
    shortened += '~';
    shortened += name.substr(tail_start);
    return shortened;
}

const std::string& current_thread_name() noexcept
{
    return this_thread_name;
}

namespace detail {

void enter_named_thread(const std::string& name) noexcept
{
    try {
        this_thread_name = name;
        const std::string short_name = os_thread_name(name);
        ::pthread_setname_np(::pthread_self(), short_name.c_str());
    } catch (const std::bad_alloc&) {
        // Naming is a courtesy; the job runs without it.
    }
}

SpawnError spawn_error(const std::system_error& error)
{
    return SpawnError{error.code(), error.code().message()};
}

SpawnError spawn_error(const std::exception& error)
{
    // An allocation failure maps to not_enough_memory; any other exception maps to
    // resource_unavailable_try_again and keeps its own text.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        const auto code = std::make_error_code(std::errc::not_enough_memory);
        return SpawnError{code, code.message()};
    }
    return SpawnError{std::make_error_code(std::errc::resource_unavailable_try_again), error.what()};
}

} // namespace detail
} // namespace platform_threads
