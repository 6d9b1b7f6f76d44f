/*
 * Finds the application's node under the accessibility desktop by its name, takes that node's
 * first child as the window, and reads the window's second child as the sheet tabs and its third
 * as the grid. read_announced_window retries the lookup every 100 ms until the deadline, then
 * collects tab names and the name and text of each cell in the grid's first rows. Each helper that
 * returns accessibles hands back references that the caller releases with drop or g_object_unref.
 * Strings from libatspi are copied into std::string and freed with g_free.
 */
#include "screen_reader.hpp"

#include <atspi/atspi.h>

#include <thread>

namespace zellix::end_to_end {
namespace {

std::string name_of(AtspiAccessible* accessible)
{
    // A null name reads as the empty string, so the comparison in window_root never touches null.
    gchar* name = atspi_accessible_get_name(accessible, nullptr);
    std::string copy = name != nullptr ? name : "";
    g_free(name);
    return copy;
}

std::string text_of(AtspiAccessible* accessible)
{
    // A node without the text interface reads as the empty string.
    AtspiText* text = atspi_accessible_get_text_iface(accessible);
    if (text == nullptr) {
        return {};
    }
    // Reads from 0 to the character count, which is the whole text, and releases the interface
    // reference after copying.
    const gint count = atspi_text_get_character_count(text, nullptr);
    gchar* content = atspi_text_get_text(text, 0, count, nullptr);
    std::string copy = content != nullptr ? content : "";
    g_free(content);
    g_object_unref(text);
    return copy;
}

// The children of a node, each with a reference the caller drops.
std::vector<AtspiAccessible*> children_of(AtspiAccessible* accessible)
{
    std::vector<AtspiAccessible*> children;
    const gint count = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint i = 0; i < count; ++i) {
        // A null child is skipped, so positions in the vector can differ from child indices.
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, nullptr)) {
            children.push_back(child);
        }
    }
    return children;
}

// Releases each reference and empties the vector, so a later drop of the same vector does nothing.
void drop(std::vector<AtspiAccessible*>& nodes)
{
    for (AtspiAccessible* node : nodes) {
        g_object_unref(node);
    }
    nodes.clear();
}

// The root of the application's published tree, or null.
AtspiAccessible* window_root(const std::string& application)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    std::vector<AtspiAccessible*> applications = children_of(desktop);
    AtspiAccessible* found = nullptr;
    for (AtspiAccessible* each : applications) {
        // Only the first application with a matching name and at least one child counts, because
        // later matches see a non-null found. Its child 0 keeps its own reference for the caller.
        if (found == nullptr && name_of(each) == application && atspi_accessible_get_child_count(each, nullptr) > 0) {
            found = atspi_accessible_get_child_at_index(each, 0, nullptr);
        }
    }
    drop(applications);
    g_object_unref(desktop);
    return found;
}

} // namespace

std::optional<AnnouncedWindow> read_announced_window(const std::string& application, int rows,
                                                     std::chrono::milliseconds limit)
{
    // libatspi returns 0 on a first init and 1 if it is already initialised; anything larger is a
    // failure.
    if (atspi_init() > 1) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    AtspiAccessible* root = nullptr;
    // The lookup runs before the deadline check, so at least one attempt is made even with a zero
    // limit.
    while ((root = window_root(application)) == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (root == nullptr) {
        return std::nullopt;
    }
    // The actions, the sheet tabs, the grid, the cards.
    std::vector<AtspiAccessible*> groups = children_of(root);
    // The root is released here because each group holds its own reference.
    g_object_unref(root);
    // Only indices 1 and 2 are read, so three groups are enough.
    if (groups.size() < 3) {
        drop(groups);
        return std::nullopt;
    }
    AnnouncedWindow window;
    std::vector<AtspiAccessible*> tabs = children_of(groups[1]);
    for (AtspiAccessible* tab : tabs) {
        window.tabs.push_back(name_of(tab));
    }
    drop(tabs);
    window.grid = name_of(groups[2]);
    // The column headers come first, then the rows.
    std::vector<AtspiAccessible*> lines = children_of(groups[2]);
    for (std::size_t i = 1; i < lines.size() && static_cast<int>(i) <= rows; ++i) {
        std::vector<AtspiAccessible*> cells = children_of(lines[i]);
        for (AtspiAccessible* cell : cells) {
            // A repeated cell name keeps the text of the last cell read.
            window.cells[name_of(cell)] = text_of(cell);
        }
        drop(cells);
    }
    drop(lines);
    drop(groups);
    return window;
}

} // namespace zellix::end_to_end
