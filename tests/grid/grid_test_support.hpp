#pragma once
// Views for the grid's tests: a grid area at the origin and sheet caches
// given as plain lists.

#include "grid/grid_view.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace zellix {

// A view over a `width` by `height` grid area at the origin.
inline GridView view_of(double width = 1000, double height = 600)
{
    GridView view;
    view.grid_rect = {0, 0, width, height};
    return view;
}

inline void give_cells(GridView& view, std::vector<SheetCells::Entry> raw, std::vector<SheetValues::Entry> values = {},
                       std::vector<SheetFormats::Entry> formats = {})
{
    set_sheet_data(view, std::make_shared<const SheetCells>(SheetCells::from_entries(std::move(raw))),
                   std::make_shared<const SheetFormats>(SheetFormats::from_entries(std::move(formats))),
                   std::make_shared<const SheetValues>(SheetValues::from_entries(std::move(values))));
}

} // namespace zellix
