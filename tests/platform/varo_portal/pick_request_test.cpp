/*
 * Tests the portal-backed file pick request end to end. Each fixture test starts a private session
 * bus, points DBUS_SESSION_BUS_ADDRESS at it and launches the fake portal program. Before each
 * send it rewrites the answer file that the fake portal reads to choose its reply. A request built
 * with PickRequest is sent and returns a PickReceiver, whose single reply is waited on for up to
 * ten seconds. The fake portal's log then shows which calls and options reached it. The last test
 * runs without the fixture, checks the failures reported when no bus can be found or reached, and
 * restores the environment afterwards.
 */
#include "varo_portal/pick_request.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "test_support/child_process.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/session_bus.hpp"

namespace varo_ui::portal {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::PrivateSessionBus;
using test_support::ScratchFolder;
using platform_threads::ReceiveState;

// A private session bus with the fake portal on it, told what to answer
// through a file it reads at each request.
class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When dbus-daemon cannot be started, the test is skipped rather than failed, so a machine
        // without it still passes.
        bus_ = PrivateSessionBus::start();
        if (!bus_) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // Overwrite is set to 1 so the request code, which finds the bus through this variable,
        // connects to the private bus and not to any bus already in the environment.
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    }

    void TearDown() override
    {
        // The portal child is reset before the bus it is connected to, and the variable is cleared
        // last so no later test sees a dead address.
        portal_.reset();
        bus_.reset();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void start_portal()
    {
        // A default answer is written before launch so the answer file exists from the portal's
        // first request.
        answer("cancel");
        portal_ = ChildProcess::start({FAKE_PORTAL_PROGRAM, "--answer-file", answer_file().string(), "--log", log_file().string()});
        ASSERT_TRUE(portal_.has_value());
        // Blocks for up to ten seconds until the child prints "ready", so no request is sent
        // before the portal is on the bus.
        ASSERT_EQ(portal_->read_line(10s), "ready");
    }

    // The temporary stream closes at the end of the statement, which flushes the answer to disk
    // before the next request is sent.
    void answer(const std::string& text) { std::ofstream(answer_file()) << text << '\n'; }

    // Reads the whole log on every call; while the portal has written nothing, this returns an
    // empty string, which the polling loops rely on.
    std::string log() const
    {
        std::ifstream file(log_file());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path answer_file() const { return folder_.path() / "answer"; }
    std::filesystem::path log_file() const { return folder_.path() / "log"; }

    ScratchFolder folder_;
    std::optional<PrivateSessionBus> bus_;
    std::optional<ChildProcess> portal_;
};

PickReply wait_for(PickReceiver& receiver)
{
    // When no value arrives within ten seconds, the expectation fails and value_or turns the empty
    // optional into a PickFailed, so later comparisons fail with a readable reply.
    platform_threads::Received<PickReply> received = receiver.receive_for(10s);
    EXPECT_EQ(received.state, ReceiveState::value);
    return received.value.value_or(PickFailed{"no reply"});
}

PickRequest import_request()
{
    return PickRequest::open("Import spreadsheet", "Import")
        .thread_name("zellix-portal-import")
        .filter(FileFilter("CSV").glob("*.csv"))
        .all_files();
}

TEST_F(FileChooserTest, OpenAndSaveAnswerWithThePath)
{
    start_portal();
    answer("path /home/user/Budget 2024.csv");
    PickReceiver opened = import_request().send();
    EXPECT_EQ(wait_for(opened), PickReply(PickedPath{"/home/user/Budget 2024.csv"}));
    // Once its single reply is taken, the receiver reports disconnected rather than empty.
    EXPECT_EQ(opened.try_receive().state, ReceiveState::disconnected); // answers once

    answer("path /tmp/out/Budget.xlsx");
    PickReceiver saved = PickRequest::save("Export spreadsheet", "Export", "Budget.xlsx")
                             .thread_name("zellix-portal-export")
                             .filter(FileFilter("Excel workbook").glob("*.xlsx"))
                             .send();
    EXPECT_EQ(wait_for(saved), PickReply(PickedPath{"/tmp/out/Budget.xlsx"}));

    // One line per portal call, in send order. Each line shows the options the builder set, plus
    // modal=true, which neither request set.
    EXPECT_EQ(log(),
              "OpenFile title=Import spreadsheet|accept_label=Import|filters=CSV:*.csv;All files:*|current_filter=CSV|modal=true\n"
              "SaveFile title=Export spreadsheet|accept_label=Export|current_name=Budget.xlsx|filters=Excel workbook:*.xlsx|current_filter=Excel workbook|modal=true\n");
}

TEST_F(FileChooserTest, CancelAndErrorsAreAnswered)
{
    start_portal();
    // Each answer word is paired with the reply the caller sees. For "error", the portal's text is
    // passed through after a fixed prefix.
    const std::pair<const char*, PickReply> cases[] = {
        {"cancel", PickCancelled{}},
        {"fail", PickFailed{"the file chooser ended without a selection"}},
        {"error The backend crashed", PickFailed{"the file chooser portal refused the request: The backend crashed"}},
    };
    for (const auto& [what, expected] : cases) {
        SCOPED_TRACE(what);
        answer(what);
        PickReceiver receiver = import_request().send();
        EXPECT_EQ(wait_for(receiver), expected);
    }
}

TEST_F(FileChooserTest, APortalThatGoesAwayIsAFailure)
{
    start_portal();
    // "vanish" makes the fake portal leave the bus without replying.
    answer("vanish");
    PickReceiver receiver = import_request().send();
    EXPECT_EQ(wait_for(receiver), PickReply(PickFailed{"the file chooser portal went away before answering"}));
}

TEST_F(FileChooserTest, NoPortalOnTheBusIsAFailure)
{
    // start_portal is not called: the bus is up, but no portal is on it.
    PickReceiver receiver = import_request().send();
    EXPECT_EQ(wait_for(receiver), PickReply(PickFailed{"no file chooser portal is running on the session bus"}));
}

TEST_F(FileChooserTest, DroppingAnUnansweredRequestClosesItsDialog)
{
    start_portal();
    // "silent" makes the portal take the request and never answer, so the dialog stays open.
    answer("silent");
    {
        PickReceiver receiver = import_request().send();
        // The request reaches the portal, whose dialog then stays open.
        for (int i = 0; i < 500 && log().empty(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        // Empty, not disconnected: the request is still pending when the receiver goes out of
        // scope.
        EXPECT_EQ(receiver.try_receive().state, ReceiveState::empty);
    }
    // The dropped request closes the dialog, which is the thread's last act.
    // Generous: a loaded machine running sanitized builds can take seconds.
    for (int i = 0; i < 3000 && log().find("Close ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // The leading newline requires the Close call to come on its own line after the OpenFile line,
    // naming a portal request object path.
    EXPECT_NE(log().find("\nClose /org/freedesktop/portal/desktop/request/"), std::string::npos) << log();
}

TEST(FileChooser, NoSessionBusIsAFailure)
{
    // Both values are copied into strings before the variables are changed, because later setenv
    // and unsetenv calls may invalidate the pointers getenv returned.
    const char* saved_address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = saved_address != nullptr ? saved_address : "";
    const char* saved_runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = saved_runtime != nullptr ? saved_runtime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Both variables are cleared so the request has neither one to find a bus from.
    unsetenv("XDG_RUNTIME_DIR");

    PickReceiver receiver = import_request().send();
    EXPECT_EQ(wait_for(receiver), PickReply(PickFailed{"no session bus: DBUS_SESSION_BUS_ADDRESS is not set"}));

    // An address where nothing listens fails at once too.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zellix/bus", 1);
    PickReceiver unreachable = import_request().send();
    const PickReply reply = wait_for(unreachable);
    ASSERT_TRUE(std::holds_alternative<PickFailed>(reply));
    // Only the prefix is checked; the rest of the message is not fixed by this test.
    EXPECT_TRUE(std::get<PickFailed>(reply).message.starts_with("cannot reach the session bus: "));

    if (saved_address != nullptr) {
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // When XDG_RUNTIME_DIR was absent at the start, it is left unset, as it was.
    if (saved_runtime != nullptr) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

} // namespace
} // namespace varo_ui::portal
