/*
 * Writes tables as an OpenDocument zip package, streaming content.xml instead of building it
 * whole. write_package opens the archive and writes its entries in a fixed order: mimetype stored
 * first, then the manifest and content.xml deflated. write_table appends one table's markup to a
 * buffer shared across tables and passes it to the open content.xml entry once it reaches
 * content_piece bytes, checking after each stored row. Every step returns the first failure at
 * once, and nothing after it is written.
 */
#include "interchange/ods_export.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>

#include "interchange/ods_document.hpp"
#include "interchange/unique_sheet_name.hpp"
#include "interchange/zip_writer.hpp"

namespace zellix {

namespace {

// content.xml is handed to the archive in pieces of about this size.
constexpr std::size_t content_piece = 1 << 16;

// A stored entry with neither text nor a formula is skipped, so it becomes part of the surrounding
// run of empty cells.
bool holds_value(const TableCell& cell) noexcept { return cell.text.has_value() || cell.formula.has_value(); }

// One table. Its rectangle is at least one row of one cell, as every table
// element needs a row and every row a cell.
ExportFailure write_table(ZipWriter& zip, std::string& out, const SheetTable& table, std::string_view name)
{
    const std::uint64_t width = std::max<std::uint64_t>(table.column_count(), 1);
    const std::uint64_t height = std::max<std::uint64_t>(table.row_count(), 1);
    append_ods_table_start(out, name, width);
    std::uint64_t next_row = 0;
    // Only stored rows are visited. For example, if stored rows 0 and 5 exist, the four rows
    // between them are written as one element with number-rows-repeated="4".
    for (const TableRow row : table.stored_rows()) {
        if (row.index() > next_row) {
            append_ods_empty_rows(out, row.index() - next_row, width);
        }
        out += ods_row_start;
        std::uint64_t next_col = 0;
        for (const TableEntry& entry : row.stored()) {
            if (!holds_value(entry.cell)) {
                continue;
            }
            // For example, the first value at column 3 is preceded by one element of three
            // repeated empty cells.
            if (entry.col > next_col) {
                append_ods_empty_cells(out, entry.col - next_col);
            }
            const TableCell& cell = entry.cell;
            append_ods_cell(out, cell.text ? *cell.text : std::string_view(),
                            cell.formula ? *cell.formula : std::string_view(), cell.format);
            next_col = std::uint64_t{entry.col} + 1;
        }
        // Every row is padded to the full width, so each row has exactly `width` cells.
        if (next_col < width) {
            append_ods_empty_cells(out, width - next_col);
        }
        out += ods_row_end;
        next_row = std::uint64_t{row.index()} + 1;
        if (out.size() >= content_piece) {
            if (auto failure = zip.write(out)) {
                return failure;
            }
            out.clear();
        }
    }
    // A table with no stored rows still gets one empty row here, since height is at least 1.
    if (next_row < height) {
        append_ods_empty_rows(out, height - next_row, width);
    }
    out += ods_table_end;
    return std::nullopt;
}

ExportFailure write_package(ZipWriter& zip, const std::filesystem::path& path, std::span<const SheetTable> tables)
{
    if (auto failure = zip.open(path)) {
        return failure;
    }
    // The mimetype entry must come first and uncompressed, as the OpenDocument package format
    // requires.
    if (auto failure = zip.begin_entry("mimetype", ZipMethod::stored)) {
        return failure;
    }
    if (auto failure = zip.write(ods_mimetype)) {
        return failure;
    }
    if (auto failure = zip.end_entry()) {
        return failure;
    }
    if (auto failure = zip.begin_entry("META-INF/manifest.xml", ZipMethod::deflated)) {
        return failure;
    }
    if (auto failure = zip.write(ods_manifest())) {
        return failure;
    }
    if (auto failure = zip.end_entry()) {
        return failure;
    }
    if (auto failure = zip.begin_entry("content.xml", ZipMethod::deflated)) {
        return failure;
    }
    std::string out(ods_content_head());
    // Peers refuse two tables of one name: a repeated name gets " (2)", ...
    std::unordered_set<std::string> taken;
    for (const SheetTable& table : tables) {
        const std::string name = take_unique_sheet_name(table.name, std::numeric_limits<std::size_t>::max(), taken);
        // The shared buffer already holds the content head, and each table appends to it, so
        // content.xml is one continuous entry.
        if (auto failure = write_table(zip, out, table, name)) {
            return failure;
        }
    }
    out += ods_content_tail;
    if (auto failure = zip.write(out)) {
        return failure;
    }
    if (auto failure = zip.end_entry()) {
        return failure;
    }
    return zip.finish();
}

} // namespace

ExportFailure export_ods(const std::filesystem::path& path, std::span<const SheetTable> tables)
{
    ZipWriter zip;
    return write_package(zip, path, tables);
}

} // namespace zellix
