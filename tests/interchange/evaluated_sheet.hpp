#pragma once
// Sheets written as A1 addresses with raw texts and formats, evaluated and
// laid out as the export worker would hand them to the writers.

#include <string>
#include <vector>

#include "base/a1.hpp"
#include "interchange/export_table.hpp"

namespace zellix::test {

struct RawInput {
    const char* a1;
    const char* raw;
    NumberFormat format = NumberFormat::none(); // none: no format of its own
};

inline SheetTable evaluated_sheet(std::string name, const std::vector<RawInput>& inputs)
{
    std::vector<SheetCells::Entry> raws;
    std::vector<SheetFormats::Entry> formats;
    for (const RawInput& input : inputs) {
        const auto at = parse_a1(input.a1);
        raws.push_back({CellAddress{at->col, at->row}, input.raw});
        if (!input.format.is_none()) {
            formats.push_back({CellAddress{at->col, at->row}, input.format});
        }
    }
    return snapshot_sheet_for_export(SheetContents{std::move(name), SheetCells::from_entries(std::move(raws)),
                                                   SheetFormats::from_entries(std::move(formats))});
}

} // namespace zellix::test
