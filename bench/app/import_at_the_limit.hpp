#pragma once
// The import at the cell limit shared by the interchange benchmark and the
// import's peak-memory driver: the file (65,536 cells: 256 rows of 256,
// numbers with a text in every eighth column) written by this program's own
// exporters, a workbook opened and refreshed to import into, and the update
// run once the worker has ended.

#include "app/interchange_steps.hpp"
#include "app/zellix_app.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "interchange/csv_writer.hpp"
#include "interchange/ods_export.hpp"
#include "interchange/xlsx_export.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

namespace zellix {

struct OpenWorkbook {
    automerge::Document doc;
    std::unique_ptr<ZellixApp> app = std::make_unique<ZellixApp>();
};

// A workbook of one sheet holding `cells` (col, row, raw), opened and refreshed.
template <typename Cells>
std::unique_ptr<OpenWorkbook> open_workbook(const Cells& cells)
{
    auto open = std::make_unique<OpenWorkbook>();
    auto tx = *open->doc.transaction();
    const std::uint64_t index = doc_append_sheet_named(tx, "Sheet1").value();
    const automerge::ObjId map = *doc_cells_map(tx, index);
    cells([&](std::uint32_t col, std::uint32_t row, const std::string& raw) {
        (void)set_cell_raw_in(tx, map, col, row, raw);
    });
    tx.commit();
    open->app->persistence.workbook_open = true;
    refresh_after_change(*open->app, open->doc);
    return open;
}

// Runs the update once the worker has ended, as the window's loop does
// after its wait: the main thread sleeps while the worker reads, so the
// process's CPU counts the reading once.
inline void finish(OpenWorkbook& open)
{
    open.app->interchange.thread.join();
    while (open.app->interchange.receiver) {
        poll_interchange(*open.app, open.doc);
    }
}

class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zellix-interchange-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The file to import, written once.
inline std::filesystem::path import_file(const Folder& folder, SpreadsheetFormat format)
{
    const std::filesystem::path path = folder.path() / ("limit." + std::string(spreadsheet_format_extension(format)));
    if (std::filesystem::exists(path)) {
        return path;
    }
    SheetTable table("limit", 256, 256);
    for (std::uint32_t row = 0; row < 256; ++row) {
        for (std::uint32_t col = 0; col < 256; ++col) {
            std::string text = col % 8 == 7 ? "item " + std::to_string(row) : std::to_string(row * 256 + col) + ".5";
            table.put_cell(col, row, TableCell{std::move(text), std::nullopt, NumberFormat::general()});
        }
    }
    switch (format) {
    case SpreadsheetFormat::Csv:
        std::ofstream(path) << "";
        (void)write_csv_file(table, path);
        break;
    case SpreadsheetFormat::Xlsx:
        (void)export_xlsx(path, std::span(&table, 1));
        break;
    case SpreadsheetFormat::Ods:
        (void)export_ods(path, std::span(&table, 1));
        break;
    }
    return path;
}

} // namespace zellix
