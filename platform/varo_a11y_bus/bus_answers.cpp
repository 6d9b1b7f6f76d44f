/*
 * Answers accessibility bus method calls and property reads from one snapshot. answer_method and
 * answer_property find the object by name, report a name missing from the snapshot as an unknown
 * object, then pass the call to the Accessible or Component answers here or, by what
 * node_interfaces says the node offers, to the per-interface answerers. The application object is
 * not a snapshot node: it answers Accessible and Application, its only child is the top node and
 * its parent is the desktop from the context. Rectangles are scaled by the context's placement,
 * offset by its screen position and rounded into the 32-bit range.
 */
#include "varo_a11y_bus/bus_answers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "varo_a11y_bus/atspi_role.hpp"
#include "varo_a11y_bus/bus_values.hpp"
#include "varo_a11y_bus/interface_answers.hpp"
#include "varo_a11y_bus/node_interfaces.hpp"

namespace varo_ui::a11y::bus {
namespace {

// Each name must equal an interface name in interface_xml, since interface_named looks it up
// there; a name found in one place but not the other makes the lookup give null.
constexpr std::string_view accessible_name = "org.a11y.atspi.Accessible";
constexpr std::string_view component_name = "org.a11y.atspi.Component";
constexpr std::string_view text_name = "org.a11y.atspi.Text";
constexpr std::string_view application_name = "org.a11y.atspi.Application";
constexpr std::string_view editable_text_name = "org.a11y.atspi.EditableText";
constexpr std::string_view action_name_ = "org.a11y.atspi.Action";
constexpr std::string_view table_name = "org.a11y.atspi.Table";
constexpr std::string_view table_cell_name = "org.a11y.atspi.TableCell";
constexpr std::string_view selection_name = "org.a11y.atspi.Selection";

// The introspection data, one node with every interface an object here can offer; its argument
// types are the ones the g_variant_get formats and g_variant_new answers below read and build.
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
  <method name="SetCaretOffset"><arg direction="in" name="offset" type="i"/><arg direction="out" type="b"/></method>
  <method name="GetNSelections"><arg direction="out" type="i"/></method>
  <method name="GetSelection"><arg direction="in" name="selectionNum" type="i"/><arg direction="out" name="startOffset" type="i"/><arg direction="out" name="endOffset" type="i"/></method>
  <method name="AddSelection"><arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/><arg direction="out" type="b"/></method>
  <method name="RemoveSelection"><arg direction="in" name="selectionNum" type="i"/><arg direction="out" type="b"/></method>
  <method name="SetSelection"><arg direction="in" name="selectionNum" type="i"/><arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/><arg direction="out" type="b"/></method>
</interface>
<interface name="org.a11y.atspi.EditableText">
  <method name="SetTextContents"><arg direction="in" name="newContents" type="s"/><arg direction="out" type="b"/></method>
  <method name="InsertText"><arg direction="in" name="position" type="i"/><arg direction="in" name="text" type="s"/><arg direction="in" name="length" type="i"/><arg direction="out" type="b"/></method>
  <method name="DeleteText"><arg direction="in" name="startPos" type="i"/><arg direction="in" name="endPos" type="i"/><arg direction="out" type="b"/></method>
  <method name="CopyText"><arg direction="in" name="startPos" type="i"/><arg direction="in" name="endPos" type="i"/></method>
  <method name="CutText"><arg direction="in" name="startPos" type="i"/><arg direction="in" name="endPos" type="i"/><arg direction="out" type="b"/></method>
  <method name="PasteText"><arg direction="in" name="position" type="i"/><arg direction="out" type="b"/></method>
</interface>
<interface name="org.a11y.atspi.Action">
  <property name="NActions" type="i" access="read"/>
  <method name="GetDescription"><arg direction="in" name="index" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetName"><arg direction="in" name="index" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetLocalizedName"><arg direction="in" name="index" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetKeyBinding"><arg direction="in" name="index" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetActions"><arg direction="out" type="a(sss)"/></method>
  <method name="DoAction"><arg direction="in" name="index" type="i"/><arg direction="out" type="b"/></method>
</interface>
<interface name="org.a11y.atspi.Table">
  <property name="NRows" type="i" access="read"/>
  <property name="NColumns" type="i" access="read"/>
  <property name="Caption" type="(so)" access="read"/>
  <property name="Summary" type="(so)" access="read"/>
  <property name="NSelectedRows" type="i" access="read"/>
  <property name="NSelectedColumns" type="i" access="read"/>
  <method name="GetAccessibleAt"><arg direction="in" name="row" type="i"/><arg direction="in" name="column" type="i"/><arg direction="out" type="(so)"/></method>
  <method name="GetIndexAt"><arg direction="in" name="row" type="i"/><arg direction="in" name="column" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetRowAtIndex"><arg direction="in" name="index" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetColumnAtIndex"><arg direction="in" name="index" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetRowDescription"><arg direction="in" name="row" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetColumnDescription"><arg direction="in" name="column" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetRowExtentAt"><arg direction="in" name="row" type="i"/><arg direction="in" name="column" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetColumnExtentAt"><arg direction="in" name="row" type="i"/><arg direction="in" name="column" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetRowHeader"><arg direction="in" name="row" type="i"/><arg direction="out" type="(so)"/></method>
  <method name="GetColumnHeader"><arg direction="in" name="column" type="i"/><arg direction="out" type="(so)"/></method>
  <method name="GetSelectedRows"><arg direction="out" type="ai"/></method>
  <method name="GetSelectedColumns"><arg direction="out" type="ai"/></method>
  <method name="IsRowSelected"><arg direction="in" name="row" type="i"/><arg direction="out" type="b"/></method>
  <method name="IsColumnSelected"><arg direction="in" name="column" type="i"/><arg direction="out" type="b"/></method>
  <method name="IsSelected"><arg direction="in" name="row" type="i"/><arg direction="in" name="column" type="i"/><arg direction="out" type="b"/></method>
  <method name="AddRowSelection"><arg direction="in" name="row" type="i"/><arg direction="out" type="b"/></method>
  <method name="AddColumnSelection"><arg direction="in" name="column" type="i"/><arg direction="out" type="b"/></method>
  <method name="RemoveRowSelection"><arg direction="in" name="row" type="i"/><arg direction="out" type="b"/></method>
  <method name="RemoveColumnSelection"><arg direction="in" name="column" type="i"/><arg direction="out" type="b"/></method>
  <method name="GetRowColumnExtentsAtIndex"><arg direction="in" name="index" type="i"/><arg direction="out" type="b"/><arg direction="out" name="row" type="i"/><arg direction="out" name="col" type="i"/><arg direction="out" name="row_extents" type="i"/><arg direction="out" name="col_extents" type="i"/><arg direction="out" name="is_selected" type="b"/></method>
</interface>
<interface name="org.a11y.atspi.TableCell">
  <property name="ColumnSpan" type="i" access="read"/>
  <property name="Position" type="(ii)" access="read"/>
  <property name="RowSpan" type="i" access="read"/>
  <property name="Table" type="(so)" access="read"/>
  <method name="GetRowHeaderCells"><arg direction="out" type="a(so)"/></method>
  <method name="GetColumnHeaderCells"><arg direction="out" type="a(so)"/></method>
  <method name="GetRowColumnSpan"><arg direction="out" name="row" type="i"/><arg direction="out" name="col" type="i"/><arg direction="out" name="row_extents" type="i"/><arg direction="out" name="col_extents" type="i"/></method>
</interface>
<interface name="org.a11y.atspi.Selection">
  <property name="NSelectedChildren" type="i" access="read"/>
  <method name="GetSelectedChild"><arg direction="in" name="selectedChildIndex" type="i"/><arg direction="out" type="(so)"/></method>
  <method name="SelectChild"><arg direction="in" name="childIndex" type="i"/><arg direction="out" type="b"/></method>
  <method name="DeselectSelectedChild"><arg direction="in" name="selectedChildIndex" type="i"/><arg direction="out" type="b"/></method>
  <method name="IsChildSelected"><arg direction="in" name="childIndex" type="i"/><arg direction="out" type="b"/></method>
  <method name="SelectAll"><arg direction="out" type="b"/></method>
  <method name="ClearSelection"><arg direction="out" type="b"/></method>
  <method name="DeselectChild"><arg direction="in" name="childIndex" type="i"/><arg direction="out" type="b"/></method>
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
    // Copied into a std::string because a string_view need not end in a null character.
    return g_dbus_node_info_lookup_interface(interfaces(), std::string(name).c_str());
}

// A logical coordinate as a bus coordinate: rounded and held within the
// 32-bit range; a non-finite one reads 0.
std::int32_t bus_coordinate(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    // The range is symmetric: 3e9 reads 2147483647 and -3e9 reads -2147483647. std::round rounds
    // halves away from zero, so 2.5 reads 3 and -2.5 reads -3.
    const double limit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp(std::round(value), -limit, limit));
}


// Resolves the (bus name, object path) pair for an object's parent. The application object's
// parent is the desktop named in the context, or a null reference when that name is empty. The top
// node, and a name not in the snapshot, answer with the application object; any other node answers
// with its parent's object.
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
    // A name that is neither the application object nor in the snapshot has no children.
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
    // A scale that is zero, negative or non-finite counts as 1, so bounds are never multiplied by
    // it.
    const double scale = std::isfinite(context.placement.scale) && context.placement.scale > 0 ? context.placement.scale : 1;
    const Rect& rect = node.node.bounds;
    // Example: bounds starting at x0 = 10 with width 20 at scale 2 give x 20 and width 40 in
    // window coordinates; with screen_x 100 the screen x is 120; under a parent at x0 = 4 the
    // parent-relative x is 20 - 8 = 12.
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
    // Half-open: a point on the right or bottom edge is outside, and a rectangle of zero width or
    // height holds no point.
    return x >= extents.x && y >= extents.y && x < extents.x + extents.width && y < extents.y + extents.height;
}

// The deepest node under `object` whose rectangle holds the point, without
// recursion; the node itself when no child does.
std::optional<std::size_t> node_at(const AccessSnapshot& snapshot, const BusContext& context, std::size_t start,
                                   double x, double y, std::uint32_t coordinates)
{
    // Every node, including the asked one, is tested in the same coordinate kind, so the point
    // need not change between levels.
    const auto holds = [&](std::size_t index) {
        const FlatNode& node = snapshot.nodes[index];
        // Children answer in the same coordinates as the asked object.
        return contains(extents_of(snapshot, context, node, coordinates == 2 ? 1 : coordinates), x, y);
    };
    if (coordinates == 2) {
        // Parent coordinates of the asked object: move the point into
        // window coordinates once.
        if (const auto parent = snapshot.nodes[start].parent) {
            // Adding the parent's scaled origin turns a parent-relative point into window
            // coordinates: with parent x0 = 4, scale 2 and x = 12, the point becomes x = 20.
            const double scale = context.placement.scale > 0 ? context.placement.scale : 1;
            x += snapshot.nodes[*parent].node.bounds.x0 * scale;
            y += snapshot.nodes[*parent].node.bounds.y0 * scale;
        }
    }
    std::optional<std::size_t> found;
    std::size_t at = start;
    // A point outside the asked object finds nothing, even if a child's rectangle reaches past the
    // object and holds it.
    if (!holds(at)) {
        return std::nullopt;
    }
    found = at;
    // Each pass goes one level down, into the first child that holds the point, and the loop ends
    // at a level where none does, so it takes at most as many passes as the tree is deep.
    for (bool deeper = true; deeper;) {
        deeper = false;
        // Children are tried from last to first, so where siblings overlap the later sibling is
        // chosen.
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

// Answers the Accessible methods for a node or for the application object. `node` may be null only
// for the application object, which answer_method ensures; every branch that reads `node` first
// checks is_application. A method name not handled gives null, for the caller to report.
GVariant* answer_accessible(const AccessSnapshot& snapshot, const BusContext& context, std::string_view object,
                            std::string_view method, GVariant* parameters)
{
    const FlatNode* node = snapshot.find(object);
    const bool is_application = object == application_object;
    if (method == "GetChildAtIndex") {
        gint32 index = 0;
        g_variant_get(parameters, "(i)", &index);
        const std::vector<std::string_view> children = children_of(snapshot, object);
        // A negative or past-the-end index answers with a null reference instead of an error.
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
        // The application object is in no parent, so it answers -1.
        const gint32 index = is_application ? -1 : bus_count(node->index_in_parent);
        return g_variant_new("(i)", index);
    }
    if (method == "GetRelationSet") {
        // No relations are reported: always an empty array.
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
        // The application object reports no state bits at all.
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
            // posinset and setsize are sent together, only when the node has a position above 0;
            // setsize is sent as stored, even 0.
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
        // The same list interfaces_of gives, so the answer matches the interfaces this object
        // responds to.
        for (GDBusInterfaceInfo* info : interfaces_of(snapshot, object)) {
            g_variant_builder_add(&builder, "s", info->name);
        }
        return g_variant_new("(as)", &builder);
    }
    return nullptr;
}

// Answers the Component methods for a snapshot node; the application object never reaches here.
// Coordinate kinds follow extents_of: 0 the screen, 1 the window, 2 the parent.
GVariant* answer_component(const AccessSnapshot& snapshot, const BusContext& context, const FlatNode& node,
                           std::string_view method, GVariant* parameters)
{
    // `node` comes from this snapshot, so its object name is in by_object and at() finds it.
    const std::size_t index = snapshot.by_object.at(node.object);
    if (method == "Contains" || method == "GetAccessibleAtPoint") {
        gint32 x = 0;
        gint32 y = 0;
        guint32 coordinates = 0;
        g_variant_get(parameters, "(iiu)", &x, &y, &coordinates);
        if (method == "Contains") {
            return g_variant_new("(b)", contains(extents_of(snapshot, context, node, coordinates), x, y));
        }
        // Answers with the deepest node holding the point, the node itself when no child does, or
        // a null reference when the point is outside the node.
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
        // The size does not depend on the coordinate kind, so window coordinates serve.
        const Extents extents = extents_of(snapshot, context, node, 1);
        return g_variant_new("(ii)", bus_coordinate(extents.width), bus_coordinate(extents.height));
    }
    if (method == "GetLayer") {
        // The widget layer; a window's frame lies in the window layer.
        const bool frame = node.node.role == Role::window || node.node.role == Role::application;
        return g_variant_new("(u)", frame ? 7u : 3u);
    }
    if (method == "GetMDIZOrder") {
        // Every node reports z-order 0.
        return g_variant_new("(n)", static_cast<gint16>(0));
    }
    if (method == "GrabFocus") {
        // Focus moves through the application's own controls only.
        return g_variant_new("(b)", FALSE);
    }
    if (method == "GetAlpha") {
        // Every node reports itself fully opaque.
        return g_variant_new("(d)", 1.0);
    }
    return nullptr;
}

// The answer of an interface the node offers by its role; null for one
// it does not offer or a name the interface does not have.
GVariant* answer_offered_method(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                std::string_view interface, std::string_view method, GVariant* parameters)
{
    // Recomputed on each call from the snapshot and index; interfaces_of uses the same function,
    // so dispatch and GetInterfaces agree on what a node offers.
    const NodeInterfaces offered = node_interfaces(snapshot, index);
    // An interface the node does not offer falls to the final null, the same as an unknown
    // interface name.
    if (interface == text_name && offered.text) {
        return answer_text_method(snapshot, index, method, parameters);
    }
    if (interface == editable_text_name && offered.editable_text) {
        // Editable text answers from the method name alone; it needs neither the node nor the
        // parameters.
        return answer_editable_text_method(method);
    }
    if (interface == action_name_ && offered.action) {
        return answer_action_method(snapshot, index, method, parameters);
    }
    if (interface == table_name && offered.table) {
        return answer_table_method(snapshot, context, index, method, parameters);
    }
    if (interface == table_cell_name && offered.table_cell) {
        return answer_table_cell_method(snapshot, context, index, method);
    }
    if (interface == selection_name && offered.selection) {
        return answer_selection_method(snapshot, context, index, method, parameters);
    }
    return nullptr;
}

GVariant* answer_offered_property(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                  std::string_view interface, std::string_view property)
{
    // Editable text has no properties, so it is not tried here.
    const NodeInterfaces offered = node_interfaces(snapshot, index);
    if (interface == text_name && offered.text) {
        return answer_text_property(snapshot, index, property);
    }
    if (interface == action_name_ && offered.action) {
        return answer_action_property(snapshot, index, property);
    }
    if (interface == table_name && offered.table) {
        return answer_table_property(snapshot, index, property);
    }
    if (interface == table_cell_name && offered.table_cell) {
        return answer_table_cell_property(snapshot, context, index, property);
    }
    if (interface == selection_name && offered.selection) {
        return answer_selection_property(snapshot, index, property);
    }
    return nullptr;
}

void set_unknown_object(GError** error, std::string_view object)
{
    // Sent when the name is not in the current snapshot, as when a caller holds a reference from a
    // replaced snapshot.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "no accessible object %s (the tree has changed)",
                std::string(object).c_str());
}

} // namespace

GVariant* text_variant(std::string_view text) { return g_variant_new_string(valid_text(text).c_str()); }

std::string object_path(std::string_view object)
{
    // Example: object "root" gives accessible_path followed by "/root".
    std::string path(accessible_path);
    path += '/';
    path += object;
    return path;
}

// Each getter looks its interface up by name in the parsed XML on every call; a name not declared
// there gives null.
GDBusInterfaceInfo* accessible_interface() { return interface_named(accessible_name); }
GDBusInterfaceInfo* component_interface() { return interface_named(component_name); }
GDBusInterfaceInfo* text_interface() { return interface_named(text_name); }
GDBusInterfaceInfo* application_interface() { return interface_named(application_name); }
GDBusInterfaceInfo* cache_interface() { return interface_named("org.a11y.atspi.Cache"); }

std::vector<GDBusInterfaceInfo*> interfaces_of(const AccessSnapshot& snapshot, std::string_view object)
{
    // The application object offers only Accessible and Application; a name not in the snapshot
    // offers nothing.
    if (object == application_object) {
        return {accessible_interface(), application_interface()};
    }
    const auto found = snapshot.by_object.find(std::string(object));
    if (found == snapshot.by_object.end()) {
        return {};
    }
    const NodeInterfaces offered = node_interfaces(snapshot, found->second);
    // Every node offers Accessible and Component; the others follow in a fixed order: text,
    // editable text, action, table, table cell, selection.
    std::vector<GDBusInterfaceInfo*> list{accessible_interface(), component_interface()};
    const std::pair<bool, std::string_view> optional[] = {
        {offered.text, text_name},       {offered.editable_text, editable_text_name},
        {offered.action, action_name_},  {offered.table, table_name},
        {offered.table_cell, table_cell_name}, {offered.selection, selection_name}};
    for (const auto& [on, name] : optional) {
        if (on) {
            list.push_back(interface_named(name));
        }
    }
    return list;
}

// Entry point for a method call. An unknown object sets UnknownObject and returns null. Accessible
// goes to answer_accessible for any object; Component and the offered interfaces need a snapshot
// node, so the application object skips them. Whatever is still unanswered, apart from the
// application's GetLocale, sets UnknownMethod; a non-null return always leaves `error` untouched.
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
    } else if (node != nullptr) {
        // by_object turns the node back into its index, which the per-interface answerers take.
        answer = answer_offered_method(snapshot, context, snapshot.by_object.at(node->object), interface, method,
                                       parameters);
    }
    if (answer != nullptr) {
        return answer;
    }
    if (interface == application_name && object == application_object && method == "GetLocale") {
        // GetLocale is answered only for the application object and with an empty string, whatever
        // locale category is asked.
        answer = g_variant_new("(s)", "");
    }
    if (answer == nullptr) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "%s.%s is not offered by this object",
                    std::string(interface).c_str(), std::string(method).c_str());
    }
    return answer;
}

// Entry point for a property read, in the same order as answer_method: Accessible properties for
// any known object, then the node's offered interfaces, then the Application properties of the
// application object. Anything else sets InvalidArgs and returns null.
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
            // The application object's name comes from the context; a node's name is its label.
            return text_variant(is_application ? std::string_view(context.application_name) : node->node.label);
        }
        if (property == "Description") {
            return text_variant(is_application ? std::string_view() : node->node.description.value_or(""));
        }
        if (property == "Parent") {
            return parent_reference(snapshot, context, object);
        }
        if (property == "ChildCount") {
            // bus_count turns the count into the bus's 32-bit integer; the application object
            // counts 1 when the snapshot has a top node, else 0.
            return g_variant_new_int32(bus_count(children_of(snapshot, object).size()));
        }
        if (property == "Locale") {
            // Locale is always empty, as GetLocale is.
            return g_variant_new_string("");
        }
        if (property == "AccessibleId") {
            return text_variant(is_application ? std::string_view() : node->node.automation_id);
        }
    }
    if (node != nullptr) {
        if (GVariant* value = answer_offered_property(snapshot, context, snapshot.by_object.at(node->object), interface,
                                                      property)) {
            return value;
        }
    }
    // Fixed strings and the context's id; only reads are answered here, though the XML declares Id
    // as readwrite.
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
    // An unknown property name on a known interface, and a property of an interface the object
    // does not offer, both end here.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no property %s.%s", std::string(interface).c_str(),
                std::string(property).c_str());
    return nullptr;
}

} // namespace varo_ui::a11y::bus
