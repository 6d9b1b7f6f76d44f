/*
 * Builds a fixed accessibility tree shaped like a spreadsheet window, which the bus tests flatten
 * and query by label. grid_window puts together the application node from a toolbar, a sheet tab
 * list and a grid whose rows it fills first, and grid_cell makes each data cell with a fixed-size
 * box. The only input is the text of B2's value, so tests can vary the active cell while the rest
 * of the layout stays the same.
 */
#pragma once

#include <string>
#include <vector>

#include "varo_ui/a11y.hpp"

// A window shaped like the spreadsheet's: a toolbar with a button without
// an id, the formula-view button, a switch and the name box; two sheet
// tabs; a grid with a header row and two rows of three cells, B2 active
// and selected with C2.
namespace varo_ui::a11y::bus::test_tree {

inline AccessNode grid_cell(const std::string& name, double x, double y, const std::string& value)
{
    // An empty value becomes no value at all rather than an empty string; the box for A1 at (40,
    // 60) is {40, 60, 140, 80}.
    return AccessNode(Role::cell).with_label(name).with_optional_value(value.empty() ? std::nullopt : std::optional(value))
        .with_bounds({x, y, x + 100, y + 20});
}

inline AccessNode grid_window(const std::string& b2_value = "84 (input: =A1*2)")
{
    std::vector<AccessNode> headers;
    for (const char* letter : {"A", "B", "C"}) {
        // Header cells carry their letter as value and get no bounds or position.
        headers.push_back(AccessNode(Role::cell).with_label(std::string("Column ") + letter).with_value(letter));
    }
    std::vector<AccessNode> rows;
    // Unlike the data rows, the header row gets no position; the table tests expect it to yield
    // header cells instead of a row.
    rows.push_back(AccessNode(Role::row).with_label("Column headers").with_children(std::move(headers)));
    rows.push_back(AccessNode(Role::row).with_label("Row 1").with_position(1, 100).with_children(
        {grid_cell("A1", 40, 60, "42"), grid_cell("B1", 140, 60, ""), grid_cell("C1", 240, 60, "")}));
    // B2 is both focused and selected, matching the grid's "Active cell B2" value, while C2 is
    // only selected.
    rows.push_back(AccessNode(Role::row).with_label("Row 2").with_position(2, 100).with_children(
        {grid_cell("A2", 40, 80, ""), grid_cell("B2", 140, 80, b2_value).focused().selected(),
         grid_cell("C2", 240, 80, "").selected()}));
    // The "Budget" label is used twice, and the tab comes before the grid in this order, so a
    // first-match lookup by label finds the tab.
    return AccessNode(Role::application).with_label("Spreadsheet").with_bounds({0, 0, 800, 600}).with_children({
        AccessNode(Role::toolbar).with_label("Spreadsheet actions").with_children({
            AccessNode(Role::button).with_label("Decoration").focusable(),
            AccessNode(Role::button).with_label("Show formulas").with_automation_id("zellix.toolbar.formula-view")
                .with_bounds({10, 5, 60, 25}).focusable(),
            AccessNode(Role::switch_button).with_label("Wrap").with_automation_id("zellix.wrap").focusable(),
            AccessNode(Role::text_input).with_label("Name box").with_value("B3").with_automation_id("zellix.name-box")
                .with_bounds({70, 5, 150, 25}).focusable(),
        }),
        AccessNode(Role::tab_list).with_label("Sheets").with_children({
            AccessNode(Role::tab).with_label("Budget").with_automation_id("zellix.tab:s1").focusable().selected(),
            AccessNode(Role::tab).with_label("Sales").with_automation_id("zellix.tab:s2").focusable(),
        }),
        AccessNode(Role::grid).with_label("Budget").with_value("Active cell B2").with_bounds({40, 40, 800, 600})
            .focusable().with_children(std::move(rows)),
    });
}

} // namespace varo_ui::a11y::bus::test_tree
