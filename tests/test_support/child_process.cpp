/*
 * Spawns a program with its standard output on a pipe and keeps the read end. A byte buffer is
 * shared by read_line and read_all, so text read but not yet returned carries over between calls.
 * stop and the destructor terminate and reap the process. A moved-from handle holds -1 for both
 * pid and fd and does nothing.
 */
#include "test_support/child_process.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace test_support {

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv, bool quiet)
{
    int pipe_ends[2];
    // Both pipe ends are close-on-exec, so the only copy the child gets is the one duplicated onto
    // its standard output.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end in every case; otherwise read would never see end-of-file
    // when the child exits.
    close(pipe_ends[1]);
    if (failed != 0) {
        close(pipe_ends[0]);
        return std::nullopt;
    }
    return ChildProcess(pid, pipe_ends[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), output_(other.output_), buffered_(std::move(other.buffered_))
{
    // Leaves the source inert, so its destructor neither signals the process nor closes the fd.
    other.pid_ = -1;
    other.output_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        // The process and pipe this object already owns are ended before it takes over the
        // other's.
        stop();
        if (output_ >= 0) {
            close(output_);
        }
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
        buffered_ = std::move(other.buffered_);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    stop();
    if (output_ >= 0) {
        close(output_);
    }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // A complete line already buffered is returned without reading. The rest stays buffered:
        // from "a\nb" it returns "a" and keeps "b".
        if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd waiting{output_, POLLIN, 0};
        // A timeout or poll error loops back, and the deadline check above then ends the wait.
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[512];
        const ssize_t got = read(output_, chunk, sizeof chunk);
        // At end of output, a trailing partial line without a line feed is not returned here; it
        // stays in the buffer.
        if (got <= 0) {
            return std::nullopt;
        }
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> ChildProcess::read_all(std::chrono::milliseconds timeout,
                                                  const std::function<void()>& while_waiting)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // On success, returns everything buffered, including leftovers from read_line, and empties the
    // buffer. On timeout, the data read so far stays buffered.
    while (output_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        while_waiting();
        pollfd waiting{output_, POLLIN, 0};
        if (poll(&waiting, 1, 5) <= 0) {
            continue;
        }
        char chunk[512];
        const ssize_t got = read(output_, chunk, sizeof chunk);
        if (got <= 0) {
            return std::exchange(buffered_, {});
        }
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
    return std::nullopt;
}

bool ChildProcess::exited()
{
    if (pid_ < 0) {
        return true;
    }
    int status = 0;
    // The check does not block. A reaped child's pid becomes -1, so stop and the destructor skip
    // it afterwards.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
    }
    return false;
}

void ChildProcess::stop()
{
    if (pid_ < 0) {
        return;
    }
    kill(pid_, SIGTERM);
    // Up to 100 checks 10 ms apart, about one second, before SIGKILL and a blocking reap.
    for (int i = 0; i < 100 && !exited(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ >= 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

} // namespace test_support
