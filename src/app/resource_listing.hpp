#pragma once
// The application's resources as the platform asks for them: the whole
// tree, or one resource by its id.

#include "app/workbook_view.hpp"
#include "automerge/document.hpp"
#include "grid/grid_view.hpp"
#include "varo_actions/resource.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace zellix {

// The workbook resource with every sheet below it, from the caches and the
// document's charts and comments.
std::vector<varo_actions::resource::Resource> collect_resources(const WorkbookView& view, const GridView& grid,
                                                                const automerge::Document& document);

// A copy of the resource of the tree with this id, or a cell's resource made
// on demand; none for an id that is malformed, unknown, or names a sheet the
// document no longer holds. Only what the id names is built: one sheet, one
// chart or comment, one cell.
std::optional<varo_actions::resource::Resource> resolve_resource_id(const WorkbookView& view, const GridView& grid,
                                                                    const automerge::Document& document,
                                                                    std::string_view id);

} // namespace zellix
