/*
 * Tests AccessBridge against real D-Bus and AT-SPI daemons started privately for each test,
 * reading the published tree back through libatspi as a screen reader would. The fixture clears
 * the display and bus variables and points XDG_RUNTIME_DIR at a scratch folder. It then starts a
 * session bus and, on it, the accessibility bus, skipping the test when either program is missing.
 * Helpers wrap libatspi calls and free what it returns; RequestRunner plays the application's
 * thread that answers actions, and on_event records bus events. The last tests cover a missing bus
 * and one that never answers.
 */
#include "varo_a11y_bus/access_bridge.hpp"

#include <atspi/atspi.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "grid_tree.hpp"
#include "test_support/accessibility_bus.hpp"
#include "test_support/child_process.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/session_bus.hpp"

namespace varo_ui::a11y::bus {
namespace {

using namespace std::chrono_literals;
using test_support::PrivateAccessibilityBus;
using test_support::PrivateSessionBus;
using test_support::ScratchFolder;

// A private session bus in a private runtime folder, so nothing of the
// user's desktop (nor another test's accessibility bus) is reached.
class AccessBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unset so the bridge cannot reach the user's display, session or accessibility bus; each
        // test sets only what it starts itself.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
            unsetenv(name);
        }
        // The private runtime folder keeps sockets and bus lookups away from the real one.
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    }

    void TearDown() override
    {
        // The accessibility bus was started against the session bus, so it is stopped first.
        accessibility_.reset();
        bus_.reset();
    }

    void start_session_bus()
    {
        bus_ = PrivateSessionBus::start();
        if (!bus_) {
            // GTEST_SKIP only leaves this helper; callers must check IsSkipped and return.
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    }

    void start_accessibility_bus()
    {
        start_session_bus();
        // A skipped session bus leaves bus_ empty, and the next step reads bus_->address().
        if (IsSkipped()) {
            return;
        }
        accessibility_ = PrivateAccessibilityBus::start(bus_->address());
        if (!accessibility_) {
            GTEST_SKIP() << "at-spi2-core is not installed or its bus did not start";
        }
    }

    // Whether the object answers its name on the accessibility bus.
    bool bus_has_object(const char* bus_name, const char* path)
    {
        auto connect = [](const std::string& address) {
            // A client connection that authenticates and registers on the bus, as a bus client
            // must before calling services.
            return g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                  | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
        };
        GDBusConnection* session = connect(bus_->address());
        // The accessibility bus address is asked of the org.a11y.Bus service on the session bus.
        GVariant* address = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                        "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        const gchar* text = nullptr;
        g_variant_get(address, "(&s)", &text);
        GDBusConnection* accessibility = connect(text);
        // Reading the Accessible Name property fails when nothing is exported at `path` under
        // `bus_name`, so a null reply means the object is gone.
        GVariant* name = g_dbus_connection_call_sync(
            accessibility, bus_name, path, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr);
        const bool found = name != nullptr;
        if (name != nullptr) {
            g_variant_unref(name);
        }
        // `text` points into `address`, so the variant is released only after the accessibility
        // connection was made with it.
        g_variant_unref(address);
        // Each connection is closed before its last reference is dropped.
        for (GDBusConnection* connection : {accessibility, session}) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        return found;
    }

    ScratchFolder runtime_;
    std::optional<PrivateSessionBus> bus_;
    std::optional<PrivateAccessibilityBus> accessibility_;
};

// A window much like the spreadsheet's: actions, sheets and the grid.
AccessNode spreadsheet(const std::string& second_sheet, bool with_file_button)
{
    std::vector<AccessNode> actions;
    // Without the file button the toolbar keeps only the name box; the first test republishes this
    // way to remove a node.
    if (with_file_button) {
        actions.push_back(AccessNode(Role::button)
                              .with_label("File menu")
                              .with_description("Open file and interchange actions")
                              .with_automation_id("zellix.toolbar.file")
                              .with_bounds({10, 5, 60, 25})
                              .focusable());
    }
    actions.push_back(AccessNode(Role::text_input)
                          .with_label("Name box")
                          .with_value("B3")
                          .with_automation_id("zellix.name-box")
                          .with_bounds({70, 5, 150, 25})
                          .focusable());
    // The cell is focused and selected, and its position 2 of 26 reaches screen readers as
    // posinset and setsize.
    AccessNode cell = AccessNode(Role::cell)
                          .with_label("B3")
                          .with_description("Column B, row 3")
                          .with_value("84 (input: =A1*2)")
                          .with_bounds({100, 60, 180, 80})
                          .with_position(2, 26)
                          .focusable()
                          .focused()
                          .selected();
    AccessNode row = AccessNode(Role::row).with_label("Row 3").with_bounds({40, 60, 800, 80}).with_position(3, 100)
                         .with_children({AccessNode(Role::cell).with_label("A3").with_bounds({40, 60, 100, 80}),
                                         std::move(cell)});
    return AccessNode(Role::application)
        .with_label("Spreadsheet")
        .with_description("Editable workbook with formula bar and sheet tabs")
        .with_bounds({0, 0, 800, 600})
        .focusable()
        .with_children({
            AccessNode(Role::toolbar).with_label("Spreadsheet actions").with_children(std::move(actions)),
            AccessNode(Role::tab_list).with_label("Sheets").with_children({
                AccessNode(Role::tab).with_label("Budget").with_automation_id("zellix.tab:s1").with_position(1, 2).selected(),
                AccessNode(Role::tab).with_label(second_sheet).with_automation_id("zellix.tab:s2").with_position(2, 2),
            }),
            AccessNode(Role::grid).with_label("Budget").with_value("Active cell B3").with_bounds({40, 40, 800, 600})
                .with_children({std::move(row)}),
        });
}

// A text from libatspi, freed; "(error)" when the call failed.
std::string take(gchar* text, GError* error)
{
    // An error wins over any text; both the error and the text are freed, and a null text reads as
    // empty.
    if (error != nullptr) {
        g_error_free(error);
        return "(error)";
    }
    std::string copy = text != nullptr ? text : "";
    g_free(text);
    return copy;
}

std::string name_of(AtspiAccessible* accessible)
{
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_name(accessible, &error);
    return take(name, error);
}

AtspiAccessible* child(AtspiAccessible* parent, int index)
{
    // Errors are ignored and a missing child comes back null; the caller owns the returned
    // reference.
    return atspi_accessible_get_child_at_index(parent, index, nullptr);
}

AtspiRole role_of(AtspiAccessible* accessible) { return atspi_accessible_get_role(accessible, nullptr); }

bool has_state(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

// The application listed on the desktop under `name`, waiting for the
// registry to list it.
AtspiAccessible* find_application(const std::string& name)
{
    // Polls up to 100 times, 50 ms apart (about 5 seconds), since the registry lists the
    // application asynchronously. Each non-matching child is released; the match is returned owned
    // by the caller.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int count = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < count; ++i) {
            AtspiAccessible* application = child(desktop, i);
            if (application != nullptr && name_of(application) == name) {
                g_object_unref(desktop);
                return application;
            }
            if (application != nullptr) {
                g_object_unref(application);
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    g_object_unref(desktop);
    return nullptr;
}

struct Extents {
    int x, y, width, height;
    bool operator==(const Extents&) const = default;
};

Extents extents_of(AtspiAccessible* accessible, AtspiCoordType coordinates)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (component == nullptr) {
        // -1 in every field marks a node without a component interface or without extents.
        return {-1, -1, -1, -1};
    }
    AtspiRect* rect = atspi_component_get_extents(component, coordinates, nullptr);
    g_object_unref(component);
    if (rect == nullptr) {
        return {-1, -1, -1, -1};
    }
    const Extents extents{rect->x, rect->y, rect->width, rect->height};
    g_free(rect);
    return extents;
}

std::string text_of(AtspiAccessible* accessible)
{
    AtspiText* text = atspi_accessible_get_text_iface(accessible);
    if (text == nullptr) {
        return "(no text)";
    }
    GError* error = nullptr;
    // Offsets 0 to -1 ask for the whole text.
    gchar* value = atspi_text_get_text(text, 0, -1, &error);
    g_object_unref(text);
    return take(value, error);
}

TEST_F(AccessBridgeTest, ScreenReadersReadThePublishedTree)
{
    start_accessibility_bus();
    if (IsSkipped()) {
        return;
    }
    std::unique_ptr<AccessBridge> bridge = AccessBridge::start({"Zellix test"});
    // Placement (100, 50) at scale 2: the file button's logical bounds {10, 5, 60, 25} become 20,
    // 10 in the window, 100 × 40 in size, and 120, 60 on screen once the window's position is
    // added.
    bridge->publish(spreadsheet("Caf\xC3\xA9", true), WindowPlacement{100, 50, 2});
    // The tree is read only after the bridge reports itself registered with an empty failure text.
    ASSERT_EQ(bridge->wait_until_settled(20s), (BridgeStatus{BridgeState::registered, ""}));

    // atspi_init returns 0 the first time and 1 when already initialised, as in the second test.
    ASSERT_LE(atspi_init(), 1);
    AtspiAccessible* application = find_application("Zellix test");
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(role_of(application), ATSPI_ROLE_APPLICATION);
    // The application is listed under the bridge's name, and the published root becomes its single
    // child, read as a frame.
    ASSERT_EQ(atspi_accessible_get_child_count(application, nullptr), 1);

    AtspiAccessible* frame = child(application, 0);
    EXPECT_EQ(name_of(frame), "Spreadsheet");
    EXPECT_EQ(take(atspi_accessible_get_description(frame, nullptr), nullptr),
              "Editable workbook with formula bar and sheet tabs");
    EXPECT_EQ(role_of(frame), ATSPI_ROLE_FRAME);
    ASSERT_EQ(atspi_accessible_get_child_count(frame, nullptr), 3);

    AtspiAccessible* toolbar = child(frame, 0);
    // Roles are mapped: button to push button, text input to entry, tab to page tab, grid to
    // table, row and cell to table row and table cell.
    EXPECT_EQ(role_of(toolbar), ATSPI_ROLE_TOOL_BAR);
    AtspiAccessible* file = child(toolbar, 0);
    EXPECT_EQ(name_of(file), "File menu");
    EXPECT_EQ(role_of(file), ATSPI_ROLE_PUSH_BUTTON);
    EXPECT_EQ(take(atspi_accessible_get_accessible_id(file, nullptr), nullptr), "zellix.toolbar.file");
    EXPECT_TRUE(has_state(file, ATSPI_STATE_FOCUSABLE));
    EXPECT_FALSE(has_state(file, ATSPI_STATE_FOCUSED));
    // Logical units times the scale, in the window and on the screen.
    EXPECT_EQ(extents_of(file, ATSPI_COORD_TYPE_WINDOW), (Extents{20, 10, 100, 40}));
    EXPECT_EQ(extents_of(file, ATSPI_COORD_TYPE_SCREEN), (Extents{120, 60, 100, 40}));
    // A button exposes no text interface, while the name box and the cell expose their values as
    // text.
    EXPECT_EQ(text_of(file), "(no text)");

    AtspiAccessible* name_box = child(toolbar, 1);
    EXPECT_EQ(role_of(name_box), ATSPI_ROLE_ENTRY);
    EXPECT_EQ(text_of(name_box), "B3");

    AtspiAccessible* tabs = child(frame, 1);
    AtspiAccessible* second_tab = child(tabs, 1);
    EXPECT_EQ(role_of(second_tab), ATSPI_ROLE_PAGE_TAB);
    EXPECT_EQ(name_of(second_tab), "Caf\xC3\xA9");
    EXPECT_TRUE(has_state(child(tabs, 0), ATSPI_STATE_SELECTED));
    EXPECT_FALSE(has_state(second_tab, ATSPI_STATE_SELECTED));

    AtspiAccessible* grid = child(frame, 2);
    EXPECT_EQ(role_of(grid), ATSPI_ROLE_TABLE);
    AtspiAccessible* row = child(grid, 0);
    EXPECT_EQ(role_of(row), ATSPI_ROLE_TABLE_ROW);
    AtspiAccessible* cell = child(row, 1);
    EXPECT_EQ(role_of(cell), ATSPI_ROLE_TABLE_CELL);
    EXPECT_EQ(name_of(cell), "B3");
    EXPECT_EQ(text_of(cell), "84 (input: =A1*2)");
    EXPECT_TRUE(has_state(cell, ATSPI_STATE_FOCUSED));
    EXPECT_TRUE(has_state(cell, ATSPI_STATE_SELECTED));
    // B3 is the second child of its row, after A3.
    EXPECT_EQ(atspi_accessible_get_index_in_parent(cell, nullptr), 1);
    AtspiAccessible* cell_parent = atspi_accessible_get_parent(cell, nullptr);
    EXPECT_EQ(name_of(cell_parent), "Row 3");
    GHashTable* attributes = atspi_accessible_get_attributes(cell, nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "posinset")), "2");
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "setsize")), "26");
    g_hash_table_unref(attributes);
    // What lies under a point of the window: the deepest node there.
    AtspiComponent* frame_component = atspi_accessible_get_component_iface(frame);
    // Window point (280, 140) at scale 2 is logical (140, 70), which lies in the grid, row 3 and
    // cell B3 {100, 60, 180, 80}; the deepest of these, B3, is returned.
    AtspiAccessible* hit = atspi_component_get_accessible_at_point(frame_component, 280, 140, ATSPI_COORD_TYPE_WINDOW, nullptr);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(name_of(hit), "B3");
    g_object_unref(hit);
    g_object_unref(frame_component);

    // A new tree: nodes with the same automation id are the same objects
    // and read their new state; a node that went away is gone.
    // A text that is not UTF-8 reaches the bus with the bad byte replaced.
    bridge->publish(spreadsheet("Fore\xFF" "cast", false));
    // The literal is split because \xFF would otherwise absorb the following hex letters;
    // \xEF\xBF\xBD is U+FFFD in UTF-8. The tab kept its automation id, so the object fetched
    // earlier reads the new name.
    EXPECT_EQ(name_of(second_tab), "Fore\xEF\xBF\xBD" "cast");
    EXPECT_EQ(atspi_accessible_get_child_count(toolbar, nullptr), 1);
    // libatspi reads a removed node's name as empty; on the bus it is gone.
    EXPECT_EQ(name_of(file), "");
    // The removed button's D-Bus path no longer answers, while the tab's still does.
    EXPECT_FALSE(bus_has_object(file->parent.app->bus_name, file->parent.path));
    EXPECT_TRUE(bus_has_object(second_tab->parent.app->bus_name, second_tab->parent.path));

    // The objects kept above are released before the bridge stops.
    for (AtspiAccessible* accessible : {application, frame, toolbar, file, name_box, tabs, second_tab, grid, row, cell, cell_parent}) {
        g_object_unref(accessible);
    }
    bridge.reset();
}

// Runs the bridge's queued requests on a thread of its own, as the
// window's loop does, answering `handled` and keeping what it ran.
class RequestRunner {
public:
    RequestRunner(AccessBridge& bridge, bool handled)
        : thread_([this, &bridge, handled] {
              while (!stop_) {
                  // Each request is recorded under the mutex and answered with `handled`; the 5 ms
                  // pause keeps the loop from spinning.
                  bridge.run_requests([this, handled](const BusRequest& request) {
                      std::lock_guard lock(mutex_);
                      ran_.push_back(request);
                      return handled;
                  });
                  std::this_thread::sleep_for(5ms);
              }
          })
    {
    }
    ~RequestRunner()
    {
        // The loop checks stop_ between rounds, so join waits for the current round to finish.
        stop_ = true;
        thread_.join();
    }
    std::vector<BusRequest> ran()
    {
        std::lock_guard lock(mutex_);
        // Takes the recorded requests and leaves the list empty, so each call returns only those
        // run since the previous call.
        return std::exchange(ran_, {});
    }

private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<BusRequest> ran_;
    std::thread thread_;
};

struct HeardEvent {
    std::string type;
    std::string source;
    std::string text;
};

void on_event(AtspiEvent* event, void* data)
{
    auto& heard = *static_cast<std::vector<HeardEvent>*>(data);
    std::string text;
    // Text-changed events carry the changed text as a string in any_data; other events leave text
    // empty.
    if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr) {
        text = g_value_get_string(&event->any_data);
    }
    heard.push_back({event->type != nullptr ? event->type : "", name_of(event->source), std::move(text)});
    // The listener's callback owns the event and frees it.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

TEST_F(AccessBridgeTest, TheGridReadsAsATableAndCallsReachTheApplicationsThread)
{
    start_accessibility_bus();
    if (IsSkipped()) {
        return;
    }
    std::unique_ptr<AccessBridge> bridge = AccessBridge::start({"Zellix table test"});
    bridge->publish(test_tree::grid_window());
    ASSERT_EQ(bridge->wait_until_settled(20s).state, BridgeState::registered);
    ASSERT_LE(atspi_init(), 1);
    // Calls that wait for the application's thread get 20 seconds instead of libatspi's default.
    atspi_set_timeout(20000, 20000);
    AtspiAccessible* application = find_application("Zellix table test");
    ASSERT_NE(application, nullptr);
    AtspiAccessible* frame = child(application, 0);
    AtspiAccessible* toolbar = child(frame, 0);
    AtspiAccessible* grid = child(frame, 2);

    AtspiTable* table = atspi_accessible_get_table_iface(grid);
    ASSERT_NE(table, nullptr);
    // The grid has two rows and three columns; row 2 is past the end, so no cell comes back there.
    EXPECT_EQ(atspi_table_get_n_rows(table, nullptr), 2);
    EXPECT_EQ(atspi_table_get_n_columns(table, nullptr), 3);
    AtspiAccessible* b2 = atspi_table_get_accessible_at(table, 1, 1, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(name_of(b2), "B2");
    EXPECT_EQ(text_of(b2), "84 (input: =A1*2)");
    AtspiAccessible* header = atspi_table_get_column_header(table, 1, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(text_of(header), "B");
    EXPECT_EQ(take(atspi_table_get_column_description(table, 2, nullptr), nullptr), "C");
    EXPECT_EQ(atspi_table_get_accessible_at(table, 2, 0, nullptr), nullptr);

    AtspiTableCell* cell = atspi_accessible_get_table_cell(b2);
    ASSERT_NE(cell, nullptr);
    gint row = -1;
    gint column = -1;
    atspi_table_cell_get_position(cell, &row, &column, nullptr);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    AtspiAccessible* cell_table = atspi_table_cell_get_table(cell, nullptr);
    ASSERT_NE(cell_table, nullptr);
    EXPECT_EQ(name_of(cell_table), "Budget");
    GPtrArray* headers = atspi_table_cell_get_column_header_cells(cell, nullptr);
    ASSERT_NE(headers, nullptr);
    ASSERT_EQ(headers->len, 1u);
    // Column 1's header reads "B" as text, while the header cell linked from B2 is named "Column
    // B".
    EXPECT_EQ(name_of(static_cast<AtspiAccessible*>(g_ptr_array_index(headers, 0))), "Column B");
    g_ptr_array_unref(headers);

    // The selected cells, and the active tab.
    AtspiSelection* cells = atspi_accessible_get_selection_iface(grid);
    ASSERT_NE(cells, nullptr);
    // Two cells are selected; selection index 1 is C2, while is_child_selected takes the grid's
    // child index, not the selection index.
    EXPECT_EQ(atspi_selection_get_n_selected_children(cells, nullptr), 2);
    AtspiAccessible* second = atspi_selection_get_selected_child(cells, 1, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(name_of(second), "C2");
    EXPECT_TRUE(atspi_selection_is_child_selected(cells, 4, nullptr));
    EXPECT_FALSE(atspi_selection_is_child_selected(cells, 3, nullptr));
    AtspiAccessible* tabs = child(frame, 1);
    // The tab list exposes its active tab through the same selection interface.
    AtspiSelection* active_tab = atspi_accessible_get_selection_iface(tabs);
    ASSERT_NE(active_tab, nullptr);
    AtspiAccessible* budget = atspi_selection_get_selected_child(active_tab, 0, nullptr);
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(name_of(budget), "Budget");

    {
        // Actions, focus and typing wait for the application's thread and
        // answer what it says.
        RequestRunner runner(*bridge, true);
        AtspiAccessible* formulas = child(toolbar, 1);
        AtspiAction* press = atspi_accessible_get_action_iface(formulas);
        ASSERT_NE(press, nullptr);
        EXPECT_EQ(atspi_action_get_n_actions(press, nullptr), 1);
        EXPECT_EQ(take(atspi_action_get_action_name(press, 0, nullptr), nullptr), "press");
        EXPECT_TRUE(atspi_action_do_action(press, 0, nullptr));
        AtspiAccessible* name_box = child(toolbar, 3);
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(name_box);
        ASSERT_NE(editable, nullptr);
        EXPECT_TRUE(atspi_editable_text_set_text_contents(editable, "C5", nullptr));
        AtspiComponent* b2_component = atspi_accessible_get_component_iface(b2);
        EXPECT_TRUE(atspi_component_grab_focus(b2_component, nullptr));
        const std::vector<BusRequest> ran = runner.ran();
        ASSERT_EQ(ran.size(), 3u);
        EXPECT_EQ(ran[0].kind, RequestKind::activate);
        EXPECT_EQ(ran[0].node.automation_id, "zellix.toolbar.formula-view");
        EXPECT_EQ(ran[1].kind, RequestKind::set_text);
        EXPECT_EQ(ran[1].text, "C5");
        EXPECT_EQ(ran[2].kind, RequestKind::focus);
        EXPECT_EQ(ran[2].node.label, "B2");
        // A second action the node does not have is refused at once.
        EXPECT_FALSE(atspi_action_do_action(press, 1, nullptr));
        EXPECT_TRUE(runner.ran().empty());
        // The interfaces and nodes from this block are released while the runner is still alive.
        for (GObject* each : {G_OBJECT(press), G_OBJECT(editable), G_OBJECT(b2_component), G_OBJECT(formulas),
                              G_OBJECT(name_box)}) {
            g_object_unref(each);
        }
    }
    {
        // With the runner answering false, the action still reaches the application but reports
        // failure to the screen reader.
        RequestRunner runner(*bridge, false);
        AtspiAction* activate = atspi_accessible_get_action_iface(b2);
        ASSERT_NE(activate, nullptr);
        EXPECT_EQ(take(atspi_action_get_action_name(activate, 0, nullptr), nullptr), "activate");
        EXPECT_FALSE(atspi_action_do_action(activate, 0, nullptr));
        EXPECT_EQ(runner.ran().size(), 1u);
        g_object_unref(activate);
    }

    // A new value: its text deleted and inserted, and the value changed.
    std::vector<HeardEvent> heard;
    // The listener is registered before republishing so that no event is missed.
    AtspiEventListener* listener = atspi_event_listener_new(on_event, &heard, nullptr);
    ASSERT_TRUE(atspi_event_listener_register(listener, "object:text-changed", nullptr));
    ASSERT_TRUE(atspi_event_listener_register(listener, "object:property-change:accessible-value", nullptr));
    bridge->publish(test_tree::grid_window("85 (input: =A1*2+1)"));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // libatspi delivers events through the default main context, so it is iterated here until
    // three events arrive or 20 seconds pass.
    while (heard.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(heard.size(), 3u);
    // The old value's text is deleted before the new one is inserted, and the value change follows
    // both.
    EXPECT_EQ(heard[0].type, "object:text-changed:delete");
    EXPECT_EQ(heard[0].source, "B2");
    EXPECT_EQ(heard[0].text, "84 (input: =A1*2)");
    EXPECT_EQ(heard[1].type, "object:text-changed:insert");
    EXPECT_EQ(heard[1].text, "85 (input: =A1*2+1)");
    EXPECT_EQ(heard[2].type, "object:property-change:accessible-value");
    EXPECT_EQ(text_of(b2), "85 (input: =A1*2+1)");
    atspi_event_listener_deregister(listener, "object:text-changed", nullptr);
    atspi_event_listener_deregister(listener, "object:property-change:accessible-value", nullptr);
    g_object_unref(listener);

    // Interfaces and nodes are released before the bridge stops.
    for (GObject* each : {G_OBJECT(table), G_OBJECT(cell), G_OBJECT(cells), G_OBJECT(active_tab)}) {
        g_object_unref(each);
    }
    for (AtspiAccessible* accessible : {application, frame, toolbar, grid, b2, header, cell_table, second, tabs, budget}) {
        g_object_unref(accessible);
    }
    bridge.reset();
}

TEST_F(AccessBridgeTest, WithoutAnAccessibilityBusTheBridgeFailsWithAReason)
{
    // No session bus at all.
    std::unique_ptr<AccessBridge> bridge = AccessBridge::start({"Zellix test"});
    // With no session bus address and an empty runtime folder, the bridge settles as failed with a
    // reason instead of waiting.
    BridgeStatus status = bridge->wait_until_settled(20s);
    EXPECT_EQ(status.state, BridgeState::failed);
    EXPECT_TRUE(status.failure.starts_with("no session bus")) << status.failure;
    // publish on a failed bridge is still allowed.
    bridge->publish(spreadsheet("Budget", true)); // still fine to call

    // A session bus without the accessibility service.
    start_session_bus();
    if (IsSkipped()) {
        return;
    }
    // The new bridge starts before the assignment destroys the failed one.
    bridge = AccessBridge::start({"Zellix test"});
    status = bridge->wait_until_settled(20s);
    EXPECT_EQ(status.state, BridgeState::failed);
    // The session bus has no accessibility service here, which gives a different failure text.
    EXPECT_TRUE(status.failure.starts_with("no accessibility bus on the session bus")) << status.failure;
}

TEST_F(AccessBridgeTest, ABusThatNeverAnswersHoldsNothing)
{
    // A socket that takes connections and never says a word.
    const std::string path = (runtime_.path() / "silent").string();
    // Listens with a backlog of 4 but never accepts, so the bridge's connect succeeds and its
    // first request gets no answer.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Keeping the path shorter than sun_path leaves the zeroed last byte as its terminator.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    setenv("AT_SPI_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);

    // The third setting, 600 seconds, lies far beyond the test, so the bridge is still connecting
    // when it is destroyed.
    std::unique_ptr<AccessBridge> bridge = AccessBridge::start({"Zellix test", "varo-a11y-test", 600s});
    EXPECT_EQ(bridge->wait_until_settled(300ms).state, BridgeState::connecting);
    bridge.reset(); // must return although the bus never answers
    unsetenv("AT_SPI_BUS_ADDRESS");
    // The listening socket is closed only after the bridge is gone.
    close(listener);
}

} // namespace
} // namespace varo_ui::a11y::bus
