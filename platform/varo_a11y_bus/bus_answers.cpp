#include "varo_a11y_bus/bus_answers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "varo_a11y_bus/atspi_role.hpp"

namespace varo_ui::a11y::bus {
namespace {

constexpr std::string_view accessible_name = "org.a11y.atspi.Accessible";
constexpr std::string_view component_name = "org.a11y.atspi.Component";
constexpr std::string_view text_name = "org.a11y.atspi.Text";
constexpr std::string_view application_name = "org.a11y.atspi.Application";

constexpr const char* interface_xml = R"xml(<node>
<interface name="org.a11y.atspi.Accessible">
  <property name="Name" type="s" access="read"/>
  <property name="Description" type="s" access="read"/>
  <property name="Parent" type="(so)" access="read"/>
  <property name="ChildCount" type="i" access="read"/>
  <property name="Locale" type="s" access="read"/>
  <property name="AccessibleId" type="s" access="read"/>
  <method name="GetChildAtIndex"><arg direction="in" name="index" type="i"/><arg direction="out" type="(so)"/></method>
  <method name="GetChildren"><arg direction="out" type="a(so)"/></method>
  <method name="GetIndexInParent"><arg direction="out" type="i"/></method>
  <method name="GetRelationSet"><arg direction="out" type="a(ua(so))"/></method>
  <method name="GetRole"><arg direction="out" type="u"/></method>
  <method name="GetRoleName"><arg direction="out" type="s"/></method>
  <method name="GetLocalizedRoleName"><arg direction="out" type="s"/></method>
  <method name="GetState"><arg direction="out" type="au"/></method>
  <method name="GetAttributes"><arg direction="out" type="a{ss}"/></method>
  <method name="GetApplication"><arg direction="out" type="(so)"/></method>
  <method name="GetInterfaces"><arg direction="out" type="as"/></method>
</interface>
<interface name="org.a11y.atspi.Component">
  <method name="Contains"><arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/><arg direction="in" name="coord_type" type="u"/><arg direction="out" type="b"/></method>
  <method name="GetAccessibleAtPoint"><arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/><arg direction="in" name="coord_type" type="u"/><arg direction="out" type="(so)"/></method>
  <method name="GetExtents"><arg direction="in" name="coord_type" type="u"/><arg direction="out" type="(iiii)"/></method>
  <method name="GetPosition"><arg direction="in" name="coord_type" type="u"/><arg direction="out" name="x" type="i"/><arg direction="out" name="y" type="i"/></method>
  <method name="GetSize"><arg direction="out" name="width" type="i"/><arg direction="out" name="height" type="i"/></method>
  <method name="GetLayer"><arg direction="out" type="u"/></method>
  <method name="GetMDIZOrder"><arg direction="out" type="n"/></method>
  <method name="GrabFocus"><arg direction="out" type="b"/></method>
  <method name="GetAlpha"><arg direction="out" type="d"/></method>
</interface>
<interface name="org.a11y.atspi.Text">
  <property name="CharacterCount" type="i" access="read"/>
  <property name="CaretOffset" type="i" access="read"/>
  <method name="GetText"><arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetCharacterAtOffset"><arg direction="in" name="offset" type="i"/><arg direction="out" type="i"/></method>
</interface>
<interface name="org.a11y.atspi.Application">
  <property name="ToolkitName" type="s" access="read"/>
  <property name="Version" type="s" access="read"/>
  <property name="AtspiVersion" type="s" access="read"/>
  <property name="Id" type="i" access="readwrite"/>
  <method name="GetLocale"><arg direction="in" name="lctype" type="u"/><arg direction="out" type="s"/></method>
</interface>
<interface name="org.a11y.atspi.Cache">
  <method name="GetItems"><arg direction="out" type="a((so)(so)(so)iiassusau)"/></method>
</interface>
</node>)xml";

GDBusNodeInfo* interfaces()
{
    // Parsed once, kept for the life of the program.
    static GDBusNodeInfo* const info = g_dbus_node_info_new_for_xml(interface_xml, nullptr);
    return info;
}

GDBusInterfaceInfo* interface_named(std::string_view name)
{
    return g_dbus_node_info_lookup_interface(interfaces(), std::string(name).c_str());
}

std::string valid_text(std::string_view text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return std::string(text);
    }
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string copy(valid);
    g_free(valid);
    return copy;
}

// A logical coordinate as a bus coordinate: rounded and held within the
// 32-bit range; a non-finite one reads 0.
std::int32_t bus_coordinate(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    const double limit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp(std::round(value), -limit, limit));
}

std::int32_t bus_count(std::size_t count)
{
    return static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
}

GVariant* reference(const BusContext& context, std::string_view object)
{
    return g_variant_new("(so)", context.unique_name.c_str(), object_path(object).c_str());
}

GVariant* null_reference() { return g_variant_new("(so)", "", std::string(null_path).c_str()); }

GVariant* parent_reference(const AccessSnapshot& snapshot, const BusContext& context, std::string_view object)
{
    if (object == application_object) {
        if (context.desktop_name.empty()) {
            return null_reference();
        }
        return g_variant_new("(so)", context.desktop_name.c_str(), context.desktop_path.c_str());
    }
    const FlatNode* node = snapshot.find(object);
    if (node == nullptr || !node->parent) {
        return reference(context, application_object);
    }
    return reference(context, snapshot.nodes[*node->parent].object);
}

// The objects below `object`: the top node for the application object.
std::vector<std::string_view> children_of(const AccessSnapshot& snapshot, std::string_view object)
{
    std::vector<std::string_view> children;
    if (object == application_object) {
        if (!snapshot.nodes.empty()) {
            children.push_back(snapshot.nodes.front().object);
        }
        return children;
    }
    if (const FlatNode* node = snapshot.find(object)) {
        for (const std::size_t child : node->children) {
            children.push_back(snapshot.nodes[child].object);
        }
    }
    return children;
}

// The rectangle of a node in the asked coordinates: 0 the screen, 1 the
// window, 2 the parent.
struct Extents {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

Extents extents_of(const AccessSnapshot& snapshot, const BusContext& context, const FlatNode& node,
                   std::uint32_t coordinates)
{
    const double scale = std::isfinite(context.placement.scale) && context.placement.scale > 0 ? context.placement.scale : 1;
    const Rect& rect = node.node.bounds;
    Extents extents{rect.x0 * scale, rect.y0 * scale, rect.width() * scale, rect.height() * scale};
    if (coordinates == 0) {
        extents.x += context.placement.screen_x;
        extents.y += context.placement.screen_y;
    } else if (coordinates == 2 && node.parent) {
        const Rect& parent = snapshot.nodes[*node.parent].node.bounds;
        extents.x -= parent.x0 * scale;
        extents.y -= parent.y0 * scale;
    }
    return extents;
}

bool contains(const Extents& extents, double x, double y)
{
    return x >= extents.x && y >= extents.y && x < extents.x + extents.width && y < extents.y + extents.height;
}

// The deepest node under `object` whose rectangle holds the point, without
// recursion; the node itself when no child does.
std::optional<std::size_t> node_at(const AccessSnapshot& snapshot, const BusContext& context, std::size_t start,
                                   double x, double y, std::uint32_t coordinates)
{
    const auto holds = [&](std::size_t index) {
        const FlatNode& node = snapshot.nodes[index];
        // Children answer in the same coordinates as the asked object.
        return contains(extents_of(snapshot, context, node, coordinates == 2 ? 1 : coordinates), x, y);
    };
    if (coordinates == 2) {
        // Parent coordinates of the asked object: move the point into
        // window coordinates once.
        if (const auto parent = snapshot.nodes[start].parent) {
            const double scale = context.placement.scale > 0 ? context.placement.scale : 1;
            x += snapshot.nodes[*parent].node.bounds.x0 * scale;
            y += snapshot.nodes[*parent].node.bounds.y0 * scale;
        }
    }
    std::optional<std::size_t> found;
    std::size_t at = start;
    if (!holds(at)) {
        return std::nullopt;
    }
    found = at;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (auto child = snapshot.nodes[at].children.rbegin(); child != snapshot.nodes[at].children.rend(); ++child) {
            if (holds(*child)) {
                at = *child;
                found = at;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

std::size_t character_count(const std::string& text) { return static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1)); }

GVariant* answer_accessible(const AccessSnapshot& snapshot, const BusContext& context, std::string_view object,
                            std::string_view method, GVariant* parameters)
{
    const FlatNode* node = snapshot.find(object);
    const bool is_application = object == application_object;
    if (method == "GetChildAtIndex") {
        gint32 index = 0;
        g_variant_get(parameters, "(i)", &index);
        const std::vector<std::string_view> children = children_of(snapshot, object);
        if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
            return g_variant_new("(@(so))", null_reference());
        }
        return g_variant_new("(@(so))", reference(context, children[static_cast<std::size_t>(index)]));
    }
    if (method == "GetChildren") {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(so)"));
        for (const std::string_view child : children_of(snapshot, object)) {
            g_variant_builder_add_value(&builder, reference(context, child));
        }
        return g_variant_new("(a(so))", &builder);
    }
    if (method == "GetIndexInParent") {
        const gint32 index = is_application ? -1 : bus_count(node->index_in_parent);
        return g_variant_new("(i)", index);
    }
    if (method == "GetRelationSet") {
        return g_variant_new("(@a(ua(so)))", g_variant_new_array(G_VARIANT_TYPE("(ua(so))"), nullptr, 0));
    }
    const BusRole role = is_application ? application_role : bus_role(node->node.role);
    if (method == "GetRole") {
        return g_variant_new("(u)", role.number);
    }
    if (method == "GetRoleName" || method == "GetLocalizedRoleName") {
        return g_variant_new("(@s)", text_variant(role.name));
    }
    if (method == "GetState") {
        const std::array<std::uint32_t, 2> words = is_application ? std::array<std::uint32_t, 2>{} : bus_states(node->node);
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("au"));
        g_variant_builder_add(&builder, "u", words[0]);
        g_variant_builder_add(&builder, "u", words[1]);
        return g_variant_new("(au)", &builder);
    }
    if (method == "GetAttributes") {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
        if (!is_application) {
            if (!node->node.automation_id.empty()) {
                g_variant_builder_add(&builder, "{@s@s}", g_variant_new_string("id"), text_variant(node->node.automation_id));
            }
            if (node->node.position_in_set > 0) {
                g_variant_builder_add(&builder, "{ss}", "posinset", std::to_string(node->node.position_in_set).c_str());
                g_variant_builder_add(&builder, "{ss}", "setsize", std::to_string(node->node.set_size).c_str());
            }
        }
        return g_variant_new("(a{ss})", &builder);
    }
    if (method == "GetApplication") {
        return g_variant_new("(@(so))", reference(context, application_object));
    }
    if (method == "GetInterfaces") {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
        for (GDBusInterfaceInfo* info : interfaces_of(snapshot, object)) {
            g_variant_builder_add(&builder, "s", info->name);
        }
        return g_variant_new("(as)", &builder);
    }
    return nullptr;
}

GVariant* answer_component(const AccessSnapshot& snapshot, const BusContext& context, const FlatNode& node,
                           std::string_view method, GVariant* parameters)
{
    const std::size_t index = snapshot.by_object.at(node.object);
    if (method == "Contains" || method == "GetAccessibleAtPoint") {
        gint32 x = 0;
        gint32 y = 0;
        guint32 coordinates = 0;
        g_variant_get(parameters, "(iiu)", &x, &y, &coordinates);
        if (method == "Contains") {
            return g_variant_new("(b)", contains(extents_of(snapshot, context, node, coordinates), x, y));
        }
        const std::optional<std::size_t> found = node_at(snapshot, context, index, x, y, coordinates);
        return g_variant_new("(@(so))", found ? reference(context, snapshot.nodes[*found].object) : null_reference());
    }
    if (method == "GetExtents" || method == "GetPosition") {
        guint32 coordinates = 0;
        g_variant_get(parameters, "(u)", &coordinates);
        const Extents extents = extents_of(snapshot, context, node, coordinates);
        if (method == "GetPosition") {
            return g_variant_new("(ii)", bus_coordinate(extents.x), bus_coordinate(extents.y));
        }
        return g_variant_new("((iiii))", bus_coordinate(extents.x), bus_coordinate(extents.y),
                             bus_coordinate(extents.width), bus_coordinate(extents.height));
    }
    if (method == "GetSize") {
        const Extents extents = extents_of(snapshot, context, node, 1);
        return g_variant_new("(ii)", bus_coordinate(extents.width), bus_coordinate(extents.height));
    }
    if (method == "GetLayer") {
        // The widget layer; a window's frame lies in the window layer.
        const bool frame = node.node.role == Role::window || node.node.role == Role::application;
        return g_variant_new("(u)", frame ? 7u : 3u);
    }
    if (method == "GetMDIZOrder") {
        return g_variant_new("(n)", static_cast<gint16>(0));
    }
    if (method == "GrabFocus") {
        // Focus moves through the application's own controls only.
        return g_variant_new("(b)", FALSE);
    }
    if (method == "GetAlpha") {
        return g_variant_new("(d)", 1.0);
    }
    return nullptr;
}

GVariant* answer_text(const FlatNode& node, std::string_view method, GVariant* parameters)
{
    const std::string text = valid_text(node.node.value.value_or(""));
    const std::int32_t count = bus_count(character_count(text));
    if (method == "GetText") {
        gint32 start = 0;
        gint32 end = 0;
        g_variant_get(parameters, "(ii)", &start, &end);
        start = std::clamp(start, 0, count);
        end = end < 0 ? count : std::clamp(end, start, count);
        const char* from = g_utf8_offset_to_pointer(text.c_str(), start);
        const char* to = g_utf8_offset_to_pointer(text.c_str(), end);
        return g_variant_new("(@s)", g_variant_new_string(std::string(from, to).c_str()));
    }
    if (method == "GetCharacterAtOffset") {
        gint32 offset = 0;
        g_variant_get(parameters, "(i)", &offset);
        if (offset < 0 || offset >= count) {
            return g_variant_new("(i)", 0);
        }
        return g_variant_new("(i)", static_cast<gint32>(g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), offset))));
    }
    return nullptr;
}

void set_unknown_object(GError** error, std::string_view object)
{
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "no accessible object %s (the tree has changed)",
                std::string(object).c_str());
}

} // namespace

GVariant* text_variant(std::string_view text) { return g_variant_new_string(valid_text(text).c_str()); }

std::string object_path(std::string_view object)
{
    std::string path(accessible_path);
    path += '/';
    path += object;
    return path;
}

GDBusInterfaceInfo* accessible_interface() { return interface_named(accessible_name); }
GDBusInterfaceInfo* component_interface() { return interface_named(component_name); }
GDBusInterfaceInfo* text_interface() { return interface_named(text_name); }
GDBusInterfaceInfo* application_interface() { return interface_named(application_name); }
GDBusInterfaceInfo* cache_interface() { return interface_named("org.a11y.atspi.Cache"); }

std::vector<GDBusInterfaceInfo*> interfaces_of(const AccessSnapshot& snapshot, std::string_view object)
{
    if (object == application_object) {
        return {accessible_interface(), application_interface()};
    }
    const FlatNode* node = snapshot.find(object);
    if (node == nullptr) {
        return {};
    }
    std::vector<GDBusInterfaceInfo*> list{accessible_interface(), component_interface()};
    if (node->node.value) {
        list.push_back(text_interface());
    }
    return list;
}

GVariant* answer_method(const AccessSnapshot& snapshot, const BusContext& context, std::string_view object,
                        std::string_view interface, std::string_view method, GVariant* parameters, GError** error)
{
    const FlatNode* node = snapshot.find(object);
    if (node == nullptr && object != application_object) {
        set_unknown_object(error, object);
        return nullptr;
    }
    GVariant* answer = nullptr;
    if (interface == accessible_name) {
        answer = answer_accessible(snapshot, context, object, method, parameters);
    } else if (interface == component_name && node != nullptr) {
        answer = answer_component(snapshot, context, *node, method, parameters);
    } else if (interface == text_name && node != nullptr && node->node.value) {
        answer = answer_text(*node, method, parameters);
    } else if (interface == application_name && object == application_object && method == "GetLocale") {
        answer = g_variant_new("(s)", "");
    }
    if (answer == nullptr) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "%s.%s is not offered by this object",
                    std::string(interface).c_str(), std::string(method).c_str());
    }
    return answer;
}

GVariant* answer_property(const AccessSnapshot& snapshot, const BusContext& context, std::string_view object,
                          std::string_view interface, std::string_view property, GError** error)
{
    const bool is_application = object == application_object;
    const FlatNode* node = snapshot.find(object);
    if (node == nullptr && !is_application) {
        set_unknown_object(error, object);
        return nullptr;
    }
    if (interface == accessible_name) {
        if (property == "Name") {
            return text_variant(is_application ? std::string_view(context.application_name) : node->node.label);
        }
        if (property == "Description") {
            return text_variant(is_application ? std::string_view() : node->node.description.value_or(""));
        }
        if (property == "Parent") {
            return parent_reference(snapshot, context, object);
        }
        if (property == "ChildCount") {
            return g_variant_new_int32(bus_count(children_of(snapshot, object).size()));
        }
        if (property == "Locale") {
            return g_variant_new_string("");
        }
        if (property == "AccessibleId") {
            return text_variant(is_application ? std::string_view() : node->node.automation_id);
        }
    }
    if (interface == text_name && node != nullptr && node->node.value) {
        if (property == "CharacterCount") {
            return g_variant_new_int32(bus_count(character_count(valid_text(*node->node.value))));
        }
        if (property == "CaretOffset") {
            return g_variant_new_int32(0);
        }
    }
    if (interface == application_name && is_application) {
        if (property == "ToolkitName") {
            return g_variant_new_string("varo");
        }
        if (property == "Version") {
            return g_variant_new_string("1");
        }
        if (property == "AtspiVersion") {
            return g_variant_new_string("2.1");
        }
        if (property == "Id") {
            return g_variant_new_int32(context.application_id);
        }
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no property %s.%s", std::string(interface).c_str(),
                std::string(property).c_str());
    return nullptr;
}

} // namespace varo_ui::a11y::bus
