// The running window's accessibility tree, as a screen reader finds it: the
// probe program under Xvfb, on a private session bus with the desktop's
// accessibility service, read with libatspi.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "test_support/accessibility_bus.hpp"
#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/session_bus.hpp"
#include "test_support/x_server.hpp"
#include "ui_probe/pinned_fonts.hpp"

#include <gtest/gtest.h>

namespace launch_test {
namespace {

using namespace test_support;

using namespace std::chrono_literals;

// Copies the name and frees the library's string; a null name becomes empty.
std::string name_of(AtspiAccessible* accessible)
{
    gchar* name = atspi_accessible_get_name(accessible, nullptr);
    std::string copy = name != nullptr ? name : "";
    g_free(name);
    return copy;
}

// The first child of the application listed on the desktop as `name`,
// waiting for the window to register and publish its tree.
AtspiAccessible* window_node(const std::string& name)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    // Tries up to 200 times with 50 ms pauses, about 10 seconds, because the probe registers on
    // the desktop some time after it starts.
    for (int attempt = 0; attempt < 200 && found == nullptr; ++attempt) {
        const int count = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < count && found == nullptr; ++i) {
            AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (application == nullptr) {
                continue;
            }
            // An application without children has registered but not yet published its window, so
            // it is skipped until a later attempt.
            if (name_of(application) == name && atspi_accessible_get_child_count(application, nullptr) > 0) {
                found = atspi_accessible_get_child_at_index(application, 0, nullptr);
            }
            // Each application reference is released; only the found window keeps one, which the
            // caller must unref.
            g_object_unref(application);
        }
        if (found == nullptr) {
            std::this_thread::sleep_for(50ms);
        }
    }
    g_object_unref(desktop);
    return found;
}

TEST(WindowOnTheAccessibilityBus, ScreenReadersFindTheWindowsTree)
{
    if (!on_path("Xvfb")) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    }
    ScratchFolder scratch;
    const std::filesystem::path runtime = scratch.path() / "runtime";
    std::filesystem::create_directory(runtime);
    // XDG_RUNTIME_DIR must be owner-only, and putting it in the scratch folder keeps the buses'
    // sockets away from the user's session.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Clearing these keeps the test from reaching the desktop's real display or accessibility bus.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"}) {
        unsetenv(name);
    }
    std::optional<test_support::PrivateSessionBus> bus = test_support::PrivateSessionBus::start();
    if (!bus) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // Set before the accessibility bus starts and before atspi_init, so both use the private
    // session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    std::optional<test_support::PrivateAccessibilityBus> accessibility =
        test_support::PrivateAccessibilityBus::start(bus->address());
    if (!accessibility) {
        GTEST_SKIP() << "at-spi2-core is not installed or its bus did not start";
    }
    std::optional<XServer> xvfb = XServer::start();
    ASSERT_TRUE(xvfb) << "Xvfb did not start";
    Environment probe_env;
    probe_env.set["DISPLAY"] = xvfb->display();
    probe_env.set["FONTCONFIG_FILE"] = ui_probe::pinned_fonts_file(ZELLIX_SOURCE_DIR);
    // Removing scale overrides keeps the extents checked below in unscaled units.
    probe_env.unset = {"VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE"};
    const auto probe = spawn({PROBE_WINDOW_PATH}, probe_env, "/dev/null", (scratch.path() / "probe.err").string());
    ASSERT_TRUE(probe.has_value());

    // atspi_init returns 0 on first use and 1 when already initialised; anything higher fails.
    ASSERT_LE(atspi_init(), 1);
    AtspiAccessible* window = window_node("probe");
    ASSERT_NE(window, nullptr) << read_text(scratch.path() / "probe.err");
    EXPECT_EQ(name_of(window), "Probe");
    EXPECT_EQ(atspi_accessible_get_role(window, nullptr), ATSPI_ROLE_FRAME);
    ASSERT_EQ(atspi_accessible_get_child_count(window, nullptr), 2);
    AtspiAccessible* header = atspi_accessible_get_child_at_index(window, 0, nullptr);
    EXPECT_EQ(name_of(header), "Header");
    EXPECT_EQ(atspi_accessible_get_role(header, nullptr), ATSPI_ROLE_TOOL_BAR);
    // Where the probe laid its header out: 8 units in, 40 high.
    AtspiComponent* component = atspi_accessible_get_component_iface(header);
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->x, 8);
    EXPECT_EQ(rect->y, 8);
    EXPECT_EQ(rect->height, 40);
    // The extents are freed with g_free and the interface and node references released before the
    // probe is stopped.
    g_free(rect);
    g_object_unref(component);
    g_object_unref(header);
    g_object_unref(window);

    ::kill(*probe, SIGTERM);
    // SIGTERM must lead to a clean exit status 0 within 10 seconds.
    EXPECT_EQ(wait_for(*probe, 10s), 0);
    // Clearing the address keeps later tests from inheriting this private bus.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace launch_test
