// The real program in a window on a private X server, with private data and
// configuration folders: it creates and saves its workbook, opens it again
// without writing it, and after being killed in the middle of saving a
// stream of edits it opens a workbook holding every edit whose save had
// completed.

#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zellix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// A started program with its own environment additions; its output goes to
// files.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const fs::path& out, const fs::path& err, int extra_fd = -1)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string line(*entry);
            if (!env.contains(line.substr(0, line.find('=')))) {
                environment.push_back(line);
            }
        }
        for (const auto& [name, value] : env) {
            environment.push_back(name + "=" + value);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (extra_fd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
        }
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { end(SIGKILL); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    bool running()
    {
        if (pid_ <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return false;
        }
        return true;
    }
    // Sends the signal and waits (10 s at most, then SIGKILL); the exit
    // status, -1 when killed by a signal.
    int end(int signal)
    {
        if (pid_ <= 0) {
            return exit_status_;
        }
        ::kill(pid_, signal);
        for (int i = 0; i < 1000 && running(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            exit_status_ = -1;
        }
        return exit_status_;
    }

private:
    pid_t pid_ = -1;
    int exit_status_ = -1;
};

class Xvfb {
public:
    Xvfb()
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        server_ = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1400x900x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, "/dev/null", "/dev/null", fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        while (::poll(&ready, 1, 10'000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    const std::string& display() const { return display_; }

private:
    std::unique_ptr<Process> server_;
    std::string display_;
};

std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

class AppWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        std::string pattern = (fs::temp_directory_path() / "zellix-window-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        xvfb_ = std::make_unique<Xvfb>();
        ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
        env_ = {{"DISPLAY", xvfb_->display()},
                {"XDG_DATA_HOME", (root_ / "data").string()},
                {"XDG_CONFIG_HOME", (root_ / "config").string()},
                {"WAYLAND_DISPLAY", ""},
                {"ZELLIX_EDIT_LOG", (root_ / "saved-edits.log").string()}};
    }
    void TearDown() override
    {
        xvfb_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path workbook() const { return root_ / "data" / "varo" / "zellix" / "workbook.automerge"; }

    std::unique_ptr<Process> start(const char* program, const std::string& name)
    {
        auto process = std::make_unique<Process>(std::vector<std::string>{program}, env_, root_ / (name + ".out"),
                                                 root_ / (name + ".err"));
        EXPECT_TRUE(process->started());
        return process;
    }

    // Whether the program's window shows on the display.
    bool window_shown()
    {
        Process search({"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, root_ / "xdotool.out",
                       "/dev/null");
        for (int i = 0; i < 500 && search.running(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return !read_text(root_ / "xdotool.out").empty();
    }

    std::vector<fs::path> kept_aside() const
    {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(workbook().parent_path(), ignored)) {
            if (entry.path().filename().string().find("unreadable") != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fs::path root_;
    std::unique_ptr<Xvfb> xvfb_;
    std::map<std::string, std::string> env_;
};

std::optional<automerge::Document> load(const fs::path& path)
{
    auto doc = automerge::Document::load(read_bytes(path));
    if (!doc) {
        return std::nullopt;
    }
    return std::move(*doc);
}

TEST_F(AppWindow, SavesANewWorkbookAndOpensItAgainWithoutWritingIt)
{
    {
        auto program = start(ZELLIX_PROGRAM, "first");
        ASSERT_TRUE(wait_for([&] { return fs::exists(workbook()); }, 30s)) << read_text(root_ / "first.err");
        EXPECT_TRUE(wait_for([&] { return window_shown(); }, 10s));
        // Let the save that follows the first refresh finish.
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_EQ(read_text(root_ / "first.err"), "");
        EXPECT_EQ(read_text(root_ / "first.out"), "");
    }
    const auto saved = load(workbook());
    ASSERT_TRUE(saved);
    EXPECT_EQ(doc_sheet_count_existing(*saved), 1u);
    EXPECT_EQ(read_sheet_contents(*saved, *doc_existing_sheet_map(*saved, 0), 0).name, "Sheet1");

    const std::vector<std::uint8_t> bytes = read_bytes(workbook());
    const auto written_at = fs::last_write_time(workbook());
    {
        auto program = start(ZELLIX_PROGRAM, "second");
        ASSERT_TRUE(wait_for([&] { return window_shown(); }, 30s));
        std::this_thread::sleep_for(2s);
        EXPECT_TRUE(program->running());
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_EQ(read_text(root_ / "second.err"), "");
    }
    EXPECT_EQ(read_bytes(workbook()), bytes);
    EXPECT_EQ(fs::last_write_time(workbook()), written_at);
    EXPECT_TRUE(kept_aside().empty());
}

TEST_F(AppWindow, AKillDuringSavesLosesNoCompletedSave)
{
    const fs::path log = root_ / "saved-edits.log";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::uint64_t confirmed = 0;
        {
            auto driver = start(ZELLIX_EDIT_DRIVER, "driver");
            // Several saves complete; then the kill comes at no chosen moment.
            ASSERT_TRUE(wait_for(
                [&] {
                    std::istringstream lines(read_text(log));
                    std::string line;
                    int count = 0;
                    while (std::getline(lines, line)) {
                        ++count;
                    }
                    return count >= 4 + 4 * round;
                },
                60s))
                << read_text(root_ / "driver.err");
            std::this_thread::sleep_for(std::chrono::milliseconds(137 + 211 * round));
            driver->end(SIGKILL);
        }
        std::istringstream lines(read_text(log));
        std::string line;
        while (std::getline(lines, line)) {
            confirmed = std::max<std::uint64_t>(confirmed, std::stoull(line));
        }
        ASSERT_GT(confirmed, 0u);

        const auto saved = load(workbook());
        ASSERT_TRUE(saved) << "the workbook file does not load";
        const SheetContents sheet = read_sheet_contents(*saved, *doc_existing_sheet_map(*saved, 0), 0);
        for (std::uint64_t n = 1; n <= confirmed; ++n) {
            const std::string* raw = sheet.raw.find({0, static_cast<std::uint32_t>(n - 1)});
            ASSERT_NE(raw, nullptr) << "edit " << n << " of " << confirmed << " is missing";
            // A later round starts again from A1: its edits overwrite.
            if (round == 0) {
                ASSERT_EQ(*raw, std::to_string(n));
            }
        }

        // The program opens that workbook: it is neither moved aside nor
        // written again.
        const std::vector<std::uint8_t> bytes = read_bytes(workbook());
        auto program = start(ZELLIX_PROGRAM, "after-kill");
        ASSERT_TRUE(wait_for([&] { return window_shown(); }, 30s));
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_TRUE(kept_aside().empty());
        EXPECT_EQ(read_bytes(workbook()), bytes);
        fs::remove(log);
    }
}

} // namespace
} // namespace zellix
