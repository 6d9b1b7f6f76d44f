/*
 * Answers the text and editable-text interface calls for one snapshot node, using the node's value
 * as its text and counting offsets in characters. It only reads: it reports no selection and
 * refuses every caret, selection and edit request with false. A method or property name it does
 * not handle yields nullptr.
 */
#include <algorithm>

#include "varo_a11y_bus/bus_values.hpp"
#include "varo_a11y_bus/interface_answers.hpp"
#include "varo_a11y_bus/node_interfaces.hpp"

namespace varo_ui::a11y::bus {
namespace {

// Where the caret stands: at the end of the text of an input being typed
// into, at the start of anything else.
std::int32_t caret_offset(const AccessNode& node, std::int32_t count)
{
    // Example: a focused text input holding "abc" reports 3, and an unfocused one reports 0.
    return is_text_input(node.role) && node.flags.focused ? count : 0;
}

} // namespace

GVariant* answer_text_method(const AccessSnapshot& snapshot, std::size_t index, std::string_view method,
                             GVariant* parameters)
{
    // An absent value is read as empty text. Both the character count and the offsets below come
    // from this same string.
    const std::string text = valid_text(snapshot.nodes[index].node.value.value_or(""));
    const std::int32_t count = bus_count(character_count(text));
    if (method == "GetText") {
        gint32 start = 0;
        gint32 end = 0;
        g_variant_get(parameters, "(ii)", &start, &end);
        // A negative end means "to the end", and an end before start is raised to start. Example:
        // count 5 and (2,-1) give 2..5, while (4,2) gives empty text.
        start = std::clamp(start, 0, count);
        end = end < 0 ? count : std::clamp(end, start, count);
        // g_utf8_offset_to_pointer turns character offsets into byte positions, and the clamps
        // above keep both offsets inside the text.
        const char* from = g_utf8_offset_to_pointer(text.c_str(), start);
        const char* to = g_utf8_offset_to_pointer(text.c_str(), end);
        return g_variant_new("(@s)", g_variant_new_string(std::string(from, to).c_str()));
    }
    if (method == "GetCharacterAtOffset") {
        gint32 offset = 0;
        g_variant_get(parameters, "(i)", &offset);
        // An offset outside the text answers character 0 rather than an error.
        if (offset < 0 || offset >= count) {
            return g_variant_new("(i)", 0);
        }
        // The character is returned as its Unicode code point in an int32.
        return g_variant_new("(i)", static_cast<gint32>(g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), offset))));
    }
    // The tree carries no selection inside a text: none to read or change.
    if (method == "GetNSelections") {
        return g_variant_new("(i)", 0);
    }
    if (method == "GetSelection") {
        return g_variant_new("(ii)", 0, 0);
    }
    if (method == "SetCaretOffset" || method == "AddSelection" || method == "RemoveSelection"
        || method == "SetSelection") {
        // Each of these changes is refused with false, so nothing in the tree is altered.
        return g_variant_new("(b)", FALSE);
    }
    return nullptr;
}

GVariant* answer_text_property(const AccessSnapshot& snapshot, std::size_t index, std::string_view property)
{
    const AccessNode& node = snapshot.nodes[index].node;
    // This is the same count the method path uses, so CharacterCount agrees with the bounds
    // GetText clamps to.
    const std::int32_t count = bus_count(character_count(valid_text(node.value.value_or(""))));
    if (property == "CharacterCount") {
        return g_variant_new_int32(count);
    }
    if (property == "CaretOffset") {
        return g_variant_new_int32(caret_offset(node, count));
    }
    return nullptr;
}

GVariant* answer_editable_text_method(std::string_view method)
{
    if (method == "CopyText") {
        // CopyText answers an empty tuple and copies nothing.
        return g_variant_new("()");
    }
    if (method == "SetTextContents" || method == "InsertText" || method == "DeleteText" || method == "CutText"
        || method == "PasteText") {
        // Every edit is refused with false, since the text cannot be changed from here.
        return g_variant_new("(b)", FALSE);
    }
    return nullptr;
}

} // namespace varo_ui::a11y::bus
