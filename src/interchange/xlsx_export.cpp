/*
 * Streams sheet tables into one XLSX workbook through XlsxWriter: open the file, then for each
 * table add a worksheet and write its stored cells, then save. One XlsxSheetNamer serves every
 * table, so names stay unique across the workbook. The first failure is returned at once and no
 * later step runs.
 */
#include "interchange/xlsx_export.hpp"

#include "interchange/xlsx_sheet_names.hpp"
#include "interchange/xlsx_writer.hpp"

namespace zellix {

ExportFailure export_xlsx(const std::filesystem::path& path, std::span<const SheetTable> tables)
{
    XlsxWriter writer;
    if (auto failure = writer.open(path)) {
        return failure;
    }
    XlsxSheetNamer names;
    for (const SheetTable& table : tables) {
        if (auto failure = writer.add_worksheet(names.next(table.name), table.name)) {
            return failure;
        }
        for (const TableEntry& entry : table.stored()) {
            const TableCell& cell = entry.cell;
            // A cell with neither text nor formula is skipped, even if it carries a format.
            if (!cell.text && !cell.formula) {
                continue;
            }
            if (auto failure = writer.write_cell(entry.row, entry.col, cell.text ? *cell.text : std::string_view(),
                                                 cell.formula ? *cell.formula : std::string_view(), cell.format,
                                                 cell.error)) {
                return failure;
            }
        }
    }
    return writer.save();
}

} // namespace zellix
