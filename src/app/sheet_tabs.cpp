#include "app/sheet_tabs.hpp"

namespace zellix {

void add_sheet(ZellixApp&, automerge::Document&) {}

void open_tab_menu(ZellixApp&, std::uint64_t) {}

void layout_tab_menu(ZellixApp&) {}

void sheet_tab_command(ZellixApp&, automerge::Document&, std::uint64_t, std::uint32_t, std::uint32_t) {}

std::pair<std::optional<std::string>, std::optional<std::string>>
sheet_neighbours(const ZellixApp&, std::uint64_t, std::optional<std::uint64_t>)
{
    return {};
}

void open_name_box(ZellixApp&) {}

std::uint64_t nearest_stop_index(const ZellixApp&, double) { return 0; }

} // namespace zellix
