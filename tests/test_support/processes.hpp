#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Starting and waiting for the programs a test runs (the program under
// test, Xvfb, xdotool, xwd, the probe program).
namespace test_support {

// Changes to the test's own environment for a started program.
struct Environment {
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
};

// The test's environment with `changes` made, as NAME=value lines.
std::vector<std::string> environment_with(const Environment& changes);

// Starts a program found on PATH; its standard output and error go to the
// given files (or /dev/null), and `extra_fd`, when set, becomes its fd 3.
std::optional<pid_t> spawn(const std::vector<std::string>& argv, const Environment& changes,
                           const std::string& out_path = "/dev/null", const std::string& err_path = "/dev/null",
                           int extra_fd = -1);

// The exit status, or -1 when the process was killed or the wait timed out
// (the process is then killed).
int wait_for(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The whole content of a file; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end in `folder`'s scratch files.
RunResult run(const std::vector<std::string>& argv, const Environment& changes, const std::filesystem::path& folder);

// Whether a program of that name is on PATH.
bool on_path(const std::string& program);

// Asks `done` every 20 ms until it holds or `limit` has passed; its last answer.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// A program the test started, ended with the test (SIGTERM, then reaped).
class Started {
public:
    explicit Started(std::optional<pid_t> pid) : pid_(pid.value_or(-1)) {}
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    bool started() const { return pid_ > 0; }
    // Waits for the program to end by itself: its exit status, -1 when it
    // had to be killed.
    int wait(std::chrono::milliseconds limit);
    // Ends the program now: its exit status.
    int end();

private:
    pid_t pid_;
};

} // namespace test_support
