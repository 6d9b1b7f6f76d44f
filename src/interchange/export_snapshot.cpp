/*
 * Reads from an open transaction the sheets an export needs. The format decides which: CSV gets
 * only the active sheet, and XLSX and ODS get every sheet in index order. Each sheet is read with
 * the given default currency.
 */
#include "interchange/export_snapshot.hpp"

#include "doc/workbook_schema.hpp"

namespace zellix {

std::vector<SheetContents> export_snapshot(automerge::Transaction& tx, SpreadsheetFormat format,
                                           std::uint64_t active_sheet, std::uint8_t default_currency)
{
    std::vector<SheetContents> sheets;
    switch (format) {
    case SpreadsheetFormat::Csv:
        sheets.push_back(doc_read_sheet(tx, active_sheet, default_currency));
        break;
    case SpreadsheetFormat::Xlsx:
    case SpreadsheetFormat::Ods: {
        const std::uint64_t count = doc_sheet_count(tx);
        // The count is known before the loop, so reserving it keeps the vector from reallocating
        // as sheets are appended.
        sheets.reserve(count);
        for (std::uint64_t index = 0; index < count; ++index) {
            sheets.push_back(doc_read_sheet(tx, index, default_currency));
        }
        break;
    }
    }
    return sheets;
}

} // namespace zellix
