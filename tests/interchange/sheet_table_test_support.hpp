#pragma once
// Tables written out in full for tests of the readers and writers of
// tables: small tables only, since these build the whole rectangle.

#include "cell_text/number_format.hpp"
#include "interchange/sheet_table.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zellix {

inline void PrintTo(const TableCell& cell, std::ostream* out)
{
    *out << "{" << (cell.text ? "'" + *cell.text + "'" : std::string("no text"));
    if (cell.formula) {
        *out << " " << *cell.formula;
    }
    if (!(cell.format == NumberFormat::general())) {
        *out << " " << number_format_name(cell.format);
    }
    *out << "}";
}

inline void PrintTo(const SheetTable& table, std::ostream* out)
{
    *out << "'" << table.name << "' " << table.row_count() << "x" << table.column_count() << " {";
    for (const TableEntry& entry : table.stored()) {
        *out << " (" << entry.col << "," << entry.row << ")=";
        PrintTo(entry.cell, out);
    }
    *out << " }";
}

} // namespace zellix

namespace zellix::test {

using DenseRows = std::vector<std::vector<TableCell>>;

// Every row with every cell, as the table's readers see them.
inline DenseRows dense_rows(const SheetTable& table)
{
    DenseRows rows;
    for (const TableRow& row : table.rows()) {
        rows.emplace_back(row.begin(), row.end());
    }
    return rows;
}

// A table of these rows, as wide as the longest.
inline SheetTable table_from_rows(std::string name, const DenseRows& rows)
{
    std::uint64_t width = 0;
    for (const auto& row : rows) {
        width = std::max<std::uint64_t>(width, row.size());
    }
    SheetTable table(std::move(name), rows.size(), width);
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
        for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
            table.put_cell(c, r, rows[r][c]);
        }
    }
    return table;
}

// A cell holding a text, with a format.
inline TableCell text_cell(std::string text, NumberFormat format = NumberFormat::general())
{
    return TableCell{std::move(text), std::nullopt, format};
}

// A formula cell with its value text and format.
inline TableCell formula_cell(std::string text, std::string formula, NumberFormat format = NumberFormat::general())
{
    return TableCell{std::move(text), std::move(formula), format};
}

// A formula cell whose value is an error, with the error's text.
inline TableCell error_formula_cell(std::string text, std::string formula)
{
    return TableCell{std::move(text), std::move(formula), NumberFormat::general(), true};
}

} // namespace zellix::test
