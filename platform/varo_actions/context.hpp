#pragma once

#include <string>
#include <string_view>

namespace varo_actions::context {

// What the platform shows and records about one dispatched action: the
// application it belongs to, its label, and the resource it acts on.
struct ActionContext {
    std::string application_id;
    std::string application_name;
    std::string label;
    std::string resource_kind;
    std::string resource_id;
    std::string resource_label;
    // Where the invocation came from ("palette", "automation", ...); empty
    // when the application dispatched it itself.
    std::string origin;

    // This context with every empty field taken from `other`.
    ActionContext enriched_by(const ActionContext& other) const;

    bool operator==(const ActionContext&) const = default;
};

// A readable label for a machine identifier: the part after the last ".",
// split into words at "-", "_", spaces and lower-to-upper case changes, the
// first word capitalised and later words lower-cased unless written all in
// capitals. "insert-row" gives "Insert row", "zellix.sheet" gives "Sheet",
// "ImportCSV" gives "Import CSV".
std::string humanize_identifier(std::string_view identifier);

} // namespace varo_actions::context
