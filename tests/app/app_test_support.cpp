/*
 * Reads one cell of the app's active grid back as display text, given an A1 reference: "?" for a
 * reference that fails to parse, empty for a cell with no value, and otherwise the value formatted
 * with its own number format or the general one.
 */
#include "app_test_support.hpp"

#include "base/a1.hpp"
#include "cell_text/value_display.hpp"

namespace zellix::app_test {

std::string shown(const ZellixApp& app, const std::string& a1)
{
    const auto address = parse_a1(a1);
    if (!address) {
        return "?";
    }
    // `CellAddress` takes the column first, then the row.
    const CellAddress cell{address->col, address->row};
    const CellValue* value = app.grid.values->find(cell);
    if (value == nullptr) {
        return {};
    }
    const NumberFormat* format = app.grid.formats->find(cell);
    return format_value(*value, format != nullptr ? *format : NumberFormat::general());
}

} // namespace zellix::app_test
