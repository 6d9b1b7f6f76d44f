/*
 * Spawns programs with an edited environment and redirected standard streams, waits for them with
 * a deadline that kills on expiry, reads output files, and looks programs up on PATH. Started ties
 * a process's lifetime to a scope through SIGTERM and a bounded reap.
 */
#include "test_support/processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace test_support {

std::vector<std::string> environment_with(const Environment& changes)
{
    std::vector<std::string> out;
    // Inherited entries named in `set` or `unset` are dropped, and then `set` is appended. An
    // override therefore replaces its variable instead of duplicating it, and a name in both lists
    // ends up set.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line(*entry);
        const std::string name = line.substr(0, line.find('='));
        bool dropped = changes.set.count(name) > 0;
        for (const std::string& unset : changes.unset) {
            dropped = dropped || unset == name;
        }
        if (!dropped) {
            out.push_back(line);
        }
    }
    for (const auto& [name, value] : changes.set) {
        out.push_back(name + "=" + value);
    }
    return out;
}

std::optional<pid_t> spawn(const std::vector<std::string>& argv, const Environment& changes,
                           const std::string& out_path, const std::string& err_path, int extra_fd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so the child never waits on the test's input. Output files are
    // truncated at each start.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (extra_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // The char pointers point into `args` and `env`, which stay alive until posix_spawnp returns.
    const std::vector<std::string> env = environment_with(changes);
    std::vector<char*> envp;
    for (const std::string& entry : env) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return std::nullopt;
    }
    return pid;
}

int wait_for(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A process ended by a signal yields -1, like a wait error or a timeout.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0) {
            return -1;
        }
        // On timeout, the process is killed and reaped with a blocking wait so it does not linger.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// run.out and run.err in `folder` are overwritten by each run. If the program cannot start, the
// status stays -1 and out and err stay empty. The wait uses the default 20-second limit.
RunResult run(const std::vector<std::string>& argv, const Environment& changes, const std::filesystem::path& folder)
{
    const std::string out_path = (folder / "run.out").string();
    const std::string err_path = (folder / "run.err").string();
    RunResult result;
    const std::optional<pid_t> pid = spawn(argv, changes, out_path, err_path);
    if (!pid) {
        return result;
    }
    result.status = wait_for(*pid);
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    return result;
}

bool on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    // With PATH unset nothing is found, and empty PATH entries are skipped rather than treated as
    // the current directory.
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check after the deadline, so a zero limit still asks once and a condition met right
    // at the end counts.
    return done();
}

Started::~Started()
{
    // Only a process that was started and not yet waited for is signalled; the wait is capped at
    // ten seconds, after which wait_for kills it.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        wait_for(pid_, std::chrono::seconds(10));
    }
}

int Started::wait(std::chrono::milliseconds limit)
{
    const int status = wait_for(pid_, limit);
    // Cleared whatever the result, because wait_for has reaped the process (killing it first on
    // timeout), so the destructor must not signal that pid again.
    pid_ = -1;
    return status;
}

int Started::end()
{
    // Returns -1 when the process never started or was already waited for.
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    return wait(std::chrono::seconds(10));
}

} // namespace test_support
