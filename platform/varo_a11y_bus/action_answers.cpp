/*
 * Answers the Action interface for one node, which offers a single action: GetActions lists it
 * with its name and the node's description, the name getters answer only for index 0, and DoAction
 * reports false without acting.
 */
#include "varo_a11y_bus/bus_values.hpp"
#include "varo_a11y_bus/interface_answers.hpp"
#include "varo_a11y_bus/node_interfaces.hpp"

namespace varo_ui::a11y::bus {

GVariant* answer_action_method(const AccessSnapshot& snapshot, std::size_t index, std::string_view method,
                               GVariant* parameters)
{
    const std::string_view name = action_name(snapshot, index);
    if (method == "GetActions") {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(sss)"));
        g_variant_builder_add(&builder, "(@s@ss)", text_variant(name),
                              text_variant(snapshot.nodes[index].node.description.value_or("")), "");
        return g_variant_new("(a(sss))", &builder);
    }
    if (method == "DoAction") {
        return g_variant_new("(b)", FALSE);
    }
    // A null answer tells the caller that this interface has no such method here.
    if (method != "GetName" && method != "GetLocalizedName" && method != "GetDescription" && method != "GetKeyBinding") {
        return nullptr;
    }
    // An index other than 0 leaves the answer empty; GetKeyBinding is empty even at 0, and a node
    // without a description answers GetDescription with an empty string.
    gint32 action = -1;
    g_variant_get(parameters, "(i)", &action);
    std::string_view answer;
    if (action == 0 && method == "GetDescription") {
        answer = snapshot.nodes[index].node.description ? std::string_view(*snapshot.nodes[index].node.description)
                                                        : std::string_view();
    } else if (action == 0 && method != "GetKeyBinding") {
        answer = name;
    }
    return g_variant_new("(@s)", text_variant(answer));
}

GVariant* answer_action_property(const AccessSnapshot&, std::size_t, std::string_view property)
{
    // One action, matching the single entry GetActions lists; any other property name gives null.
    return property == "NActions" ? g_variant_new_int32(1) : nullptr;
}

} // namespace varo_ui::a11y::bus
