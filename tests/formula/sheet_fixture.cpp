/*
 * Turns (A1 address, raw text) pairs into sheets, describes computed cell values as short texts,
 * and evaluates a single formula against a sheet by storing it at XFE1 and reading that cell back.
 * address_of is shared by all of these, so a mistyped address in a test throws invalid_argument
 * instead of silently landing on another cell.
 */
#include "sheet_fixture.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "base/a1.hpp"
#include "formula/evaluator.hpp"
#include "formula/values.hpp"

namespace zellix::testing {

namespace {

CellAddress address_of(std::string_view a1)
{
    const std::optional<A1Address> at = parse_a1(a1);
    if (!at) {
        throw std::invalid_argument("not an address: " + std::string(a1));
    }
    return {at->col, at->row};
}

} // namespace

SheetCells sheet_of(CellTexts cells)
{
    std::vector<SheetCells::Entry> entries;
    for (const auto& [a1, raw] : cells) {
        entries.push_back({address_of(a1), std::string(raw)});
    }
    return SheetCells::from_entries(std::move(entries));
}

std::string describe(const CellValue& value)
{
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        return "empty";
    case CellValue::Kind::Number: {
        // Tested before formatting, so every NaN reads the same whatever its sign bit.
        if (std::isnan(value.as_number())) {
            return "nan";
        }
        char buffer[64];
        // to_chars without a format gives the shortest text that reads back to the same double,
        // and keeps the sign of -0.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.as_number());
        return std::string(buffer, result.ptr);
    }
    case CellValue::Kind::Text:
        return "\"" + std::string(value.as_text()) + "\"";
    default:
        // Booleans and errors fall through to value_to_text, which gives TRUE, FALSE or the
        // error's text.
        return value_to_text(value);
    }
}

std::string value_at(const SheetValues& values, std::string_view a1)
{
    const CellValue* value = values.find(address_of(a1));
    return value ? describe(*value) : "absent";
}

std::string eval_in(CellTexts cells, std::string_view formula)
{
    std::vector<SheetCells::Entry> entries;
    for (const auto& [a1, raw] : cells) {
        entries.push_back({address_of(a1), std::string(raw)});
    }
    // XFE1 is one column past the grid's last column, XFD, so no range the formula reads can
    // include the formula's own cell.
    entries.push_back({address_of("XFE1"), std::string(formula)});
    const SheetCells sheet = SheetCells::from_entries(std::move(entries));
    return value_at(evaluate_sheet_values(sheet), "XFE1");
}

} // namespace zellix::testing
