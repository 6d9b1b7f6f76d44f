#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program a test starts as its peer (a private D-Bus daemon, an X server,
// a fake portal): its standard output comes back through a pipe, and the
// process is ended and reaped when the handle goes.
namespace test_support {

class ChildProcess {
public:
    // Starts `argv` (argv[0] looked up on PATH). Absent when it cannot start.
    // With `quiet`, the program's standard error goes to /dev/null.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv, bool quiet = false);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ~ChildProcess();

    // The next line of the program's standard output, without its line
    // feed; absent when none came within `timeout` or the output ended.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);

    // Everything the program writes until it closes its output, calling
    // `while_waiting` every few milliseconds meanwhile; absent when the
    // output did not end within `timeout`.
    std::optional<std::string> read_all(std::chrono::milliseconds timeout, const std::function<void()>& while_waiting);

    // Whether the program has ended (it is then reaped).
    bool exited();
    // Ends it (SIGTERM, then SIGKILL after a second) and waits for it.
    void stop();

private:
    ChildProcess(pid_t pid, int output) : pid_(pid), output_(output) {}

    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffered_;
};

} // namespace test_support
