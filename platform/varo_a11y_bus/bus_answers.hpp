#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "varo_a11y_bus/access_snapshot.hpp"

// The answers of the bus objects: the application object and one object
// per node of a snapshot, each under the accessible path followed by its
// object name.
namespace varo_ui::a11y::bus {

inline constexpr std::string_view accessible_path = "/org/a11y/atspi/accessible";
inline constexpr std::string_view cache_path = "/org/a11y/atspi/cache";
inline constexpr std::string_view null_path = "/org/a11y/atspi/null";

// Where the window lies on the screen and how many screen pixels a
// logical unit covers: node bounds are in logical window units.
struct WindowPlacement {
    double screen_x = 0;
    double screen_y = 0;
    double scale = 1;

    bool operator==(const WindowPlacement&) const = default;
};

// What the answers need besides the snapshot.
struct BusContext {
    std::string unique_name;     // the bridge's name on the bus
    std::string desktop_name;    // the registry's desktop, the application's parent
    std::string desktop_path;
    std::string application_name;
    WindowPlacement placement;
    int application_id = 0;      // set by the registry
};

std::string object_path(std::string_view object);
// A text as the bus carries it: valid UTF-8 without NUL, anything else
// replaced character by character. A floating string variant.
GVariant* text_variant(std::string_view text);

// The interfaces of the objects, for registering them.
GDBusInterfaceInfo* accessible_interface();
GDBusInterfaceInfo* component_interface();
GDBusInterfaceInfo* text_interface();
GDBusInterfaceInfo* application_interface();
GDBusInterfaceInfo* cache_interface();

// The interfaces the object answers on; those of an unknown object are
// empty. `object` is the path's last element.
std::vector<GDBusInterfaceInfo*> interfaces_of(const AccessSnapshot& snapshot, std::string_view object);

// The answer to a method call: a floating tuple, or null with `error` set.
GVariant* answer_method(const AccessSnapshot& snapshot, const BusContext& context, std::string_view object,
                        std::string_view interface, std::string_view method, GVariant* parameters, GError** error);
// The value of a property, or null with `error` set.
GVariant* answer_property(const AccessSnapshot& snapshot, const BusContext& context, std::string_view object,
                          std::string_view interface, std::string_view property, GError** error);

} // namespace varo_ui::a11y::bus
