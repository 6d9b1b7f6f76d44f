/*
 * Builds the search view of one sheet. sheet_snapshot finds the sheet map at a position and reads
 * its contents. sheet_snapshot_of then evaluates the raw cells once, indexes the explicit formats
 * once, and turns each raw cell into a display entry, following the raw map's order. The evaluated
 * values and the format index are shared by every cell's entry.
 */
#include "doc/sheet_snapshot.hpp"

#include "cell_text/format_index.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "formula/evaluator.hpp"

namespace zellix {

std::optional<SheetSnapshot> sheet_snapshot(const automerge::Document& doc, std::uint64_t index,
                                            std::uint8_t default_currency)
{
    // A missing sheet ends here, before anything is read or evaluated.
    const auto sheet = doc_existing_sheet_map(doc, index);
    if (!sheet) {
        return std::nullopt;
    }
    return sheet_snapshot_of(doc, *sheet, read_sheet_contents(doc, *sheet, default_currency));
}

SheetSnapshot sheet_snapshot_of(const automerge::Document& doc, const automerge::ObjId& sheet, SheetContents contents)
{
    // Formulas are evaluated over the raw texts alone, before any formatting.
    const SheetValues values = evaluate_sheet_values(contents.raw);

    std::vector<CellFormatEntry> explicit_formats;
    explicit_formats.reserve(contents.formats.size());
    // The explicit formats are copied out of the map so that FormatIndex owns them.
    for (std::size_t i = 0; i < contents.formats.size(); ++i) {
        const CellAddress cell = contents.formats.key_at(i);
        explicit_formats.push_back({cell.col, cell.row, contents.formats.value_at(i)});
    }
    const FormatIndex formats(std::move(explicit_formats));

    // The values are keyed by exactly the cells they were computed from.
    const bool same_cells = values.size() == contents.raw.size();
    // The name is moved out of the contents, which were taken by value; only `raw` is read after
    // this.
    SheetSnapshot snapshot{doc_sheet_identity(doc, sheet), std::move(contents.name), {}};
    snapshot.cells.reserve(contents.raw.size());
    for (std::size_t i = 0; i < contents.raw.size(); ++i) {
        const CellAddress cell = contents.raw.key_at(i);
        // When the counts match, position i of the values is taken for cell i and no lookup is
        // done; otherwise the cell is looked up by its address.
        const CellValue* value = same_cells ? &values.value_at(i) : values.find(cell);
        snapshot.cells.push_back(cell_display_entry(cell.col, cell.row, contents.raw.value_at(i), formats, value));
    }
    return snapshot;
}

} // namespace zellix
