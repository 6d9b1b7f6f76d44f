#pragma once
// The ids automation presses the window's fixed controls by, and the
// prefixes of the ids of the sheet tabs and of the card buttons. The access
// tree announces them and activate_control answers to them; the toolbar
// menus' ids are in their tables under app/menus.

#include <string_view>

namespace zellix::control_ids {

inline constexpr std::string_view autosum = "zellix.toolbar.autosum";
inline constexpr std::string_view document_settings = "zellix.toolbar.settings";
inline constexpr std::string_view formula_view = "zellix.toolbar.formula-view";
inline constexpr std::string_view name_box = "zellix.name-box";
inline constexpr std::string_view formula_bar = "zellix.formula-bar";
inline constexpr std::string_view new_sheet = "zellix.new-sheet";
// Followed by the sheet's id.
inline constexpr std::string_view tab_prefix = "zellix.tab:";
// Followed by "chart:" or "comment:", the object's id, ":" and the verb.
inline constexpr std::string_view annotation_prefix = "zellix.annotation:";

} // namespace zellix::control_ids
