/*
 * Builds every sheet, chart and thread in one transaction and commits it, then marks the workbook
 * open before the refresh, so the returned application's caches already match the document.
 */
#pragma once
// An open application over a workbook of 64 sheets of 64 cells each, with
// 1,000 charts and 1,000 comment threads spread over the sheets.

#include "actions/fresh_uuid.hpp"
#include "app/zellix_app.hpp"
#include "bench/doc/document_writes.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"

#include <memory>
#include <string>

namespace zellix {

struct AnnotatedWorkbook {
    automerge::Document doc;
    std::unique_ptr<ZellixApp> app = std::make_unique<ZellixApp>();
};

inline std::unique_ptr<AnnotatedWorkbook> annotated_workbook()
{
    auto open = std::make_unique<AnnotatedWorkbook>();
    auto tx = *open->doc.transaction();
    for (int s = 0; s < 64; ++s) {
        const std::uint64_t index = bench::written(doc_add_sheet(tx, "Sheet" + std::to_string(s + 1), fresh_uuid()));
        for (std::uint32_t cell = 0; cell < 64; ++cell) {
            // Each sheet's 64 cells fill an 8 by 8 block: cell 13 lands in column 5, row 1,
            // holding the text 13.
            bench::written(doc_set_cell_raw(tx, index, cell % 8, cell / 8, std::to_string(cell)));
        }
    }
    // n % 64 deals charts and threads round the sheets: 1,000 = 15 × 64 + 40, so sheets 0 to 39
    // hold 16 of each and sheets 40 to 63 hold 15.
    for (std::uint32_t n = 0; n < 1000; ++n) {
        bench::written(doc_put_chart(tx, n % 64, Chart{fresh_uuid(), "Chart " + std::to_string(n), ChartKind::Column, 0, 0, 3, 7}));
        bench::written(doc_put_comment(tx, n % 64, CommentThread{fresh_uuid(), "Ann", "Note " + std::to_string(n), 1, 1, 1, 1, false, {}}));
    }
    tx.commit();
    open->app->persistence.workbook_open = true;
    refresh_after_change(*open->app, open->doc);
    return open;
}

} // namespace zellix
