/*
 * Reads XLSX and ODS workbooks through the spreadsheet reader into one SheetTable per sheet, and
 * turns imported cell edits into the sheets of an import action. The four public entry points
 * differ only in how the workbook is opened; each passes an opener to import_workbook.
 * import_workbook installs the shared-formula hook, reads the sheets in order and merges each
 * sheet's value and formula cells in sheet_table. The hook and the loop share current_sheet, so
 * the sheet's name must be set before that sheet is read. imported_value_text maps each reader
 * cell kind to a text and a number format.
 */
#include "interchange/spreadsheet_import.hpp"

#include <algorithm>
#include <limits>

#include "actions/fresh_uuid.hpp"
#include "base/unicode_text.hpp"
#include "cell_text/reference_rewrite.hpp"
#include "formula/number_text.hpp"
#include "interchange/imported_formula.hpp"
#include "spreadsheet_reader/spreadsheet_reader.hpp"

namespace zellix {

namespace sr = spreadsheet_reader;

namespace {

// Only text and format are set; the formula stays absent and error stays false.
TableCell text_cell(std::string text, NumberFormat format)
{
    TableCell cell;
    cell.text = std::move(text);
    cell.format = format;
    return cell;
}

// The table of one sheet: value cells and formula cells merged by
// position, so a formula without a cached value is kept too.
SheetTable sheet_table(std::string name, sr::SheetCells cells)
{
    SheetTable table;
    table.name = name;
    auto values = std::move(cells.values).take_stored();
    auto formulas = std::move(cells.formulas).take_stored();
    table.reserve(values.size() + formulas.size());
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    std::size_t v = 0;
    std::size_t f = 0;
    // A merge of the two lists that relies on each being in ascending position order; at most one
    // table cell comes out per position.
    while (v < values.size() || f < formulas.size()) {
        // The value goes first when formulas are used up or its position is not after the
        // formula's; on a tie the formula at the same position joins it just below.
        const bool take_value = f >= formulas.size() || (v < values.size() && values[v].at <= formulas[f].at);
        const sr::CellPosition at = take_value ? values[v].at : formulas[f].at;
        TableCell cell;
        if (take_value) {
            cell = imported_value_text(values[v].value);
            ++v;
        }
        if (f < formulas.size() && formulas[f].at == at) {
            cell.formula = normalize_imported_formula(formulas[f].value, name);
            // A formula without a cached value gets present empty text and the general format, so
            // is_empty is false and the cell is still stored.
            if (!cell.text) {
                cell.text = std::string();
                cell.format = NumberFormat::general();
            }
            ++f;
        }
        // The extent grows even for a cell dropped below as empty, such as a Nothing value without
        // formula; the +1 in 64 bits keeps row 2^32 - 1 from wrapping.
        rows = std::max<std::uint64_t>(rows, std::uint64_t{at.row} + 1);
        cols = std::max<std::uint64_t>(cols, std::uint64_t{at.col} + 1);
        if (!cell.is_empty()) {
            table.put_cell(at.col, at.row, std::move(cell));
        }
    }
    // Called after all put_cell calls, so the rectangle also covers reported positions whose cells
    // were dropped as empty.
    table.resize(rows, cols);
    return table;
}

// `open` opens the workbook with the options given.
template <typename Open>
Expected<std::vector<SheetTable>, std::string> import_workbook(const Open& open)
{
    // Shared formulas are stored once and moved to each cell that shares
    // them, after the sheet names in them have been settled.
    std::string current_sheet;
    sr::Options options;
    // Called by the reader while a sheet is read, so current_sheet names that sheet; the shifted
    // text is returned without its first character.
    options.shift_formula = [&current_sheet](std::string_view formula, std::int64_t col_delta, std::int64_t row_delta) {
        const std::string moved =
            shift_formula_references(normalize_imported_formula(formula, current_sheet), col_delta, row_delta);
        return moved.substr(1);
    };
    auto workbook = open(options);
    if (!workbook) {
        // A workbook that cannot be opened yields the reader's message and no tables.
        return unexpected(workbook.error().message);
    }
    std::vector<SheetTable> tables;
    const std::vector<std::string> names = workbook->sheet_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        current_sheet = names[i];
        auto cells = workbook->read_sheet(i);
        if (!cells) {
            // One unreadable sheet discards every table read so far.
            return unexpected(cells.error().message);
        }
        tables.push_back(sheet_table(names[i], std::move(*cells)));
    }
    return tables;
}

} // namespace

Expected<std::vector<SheetTable>, std::string> import_xlsx(const std::filesystem::path& path)
{
    return import_workbook([&](const sr::Options& options) { return sr::Workbook::open(path, sr::WorkbookKind::Xlsx, options); });
}

Expected<std::vector<SheetTable>, std::string> import_ods(const std::filesystem::path& path)
{
    return import_workbook([&](const sr::Options& options) { return sr::Workbook::open(path, sr::WorkbookKind::Ods, options); });
}

Expected<std::vector<SheetTable>, std::string> import_xlsx_bytes(std::span<const std::uint8_t> bytes)
{
    return import_workbook(
        [&](const sr::Options& options) { return sr::Workbook::open_bytes(bytes, sr::WorkbookKind::Xlsx, options); });
}

Expected<std::vector<SheetTable>, std::string> import_ods_bytes(std::span<const std::uint8_t> bytes)
{
    return import_workbook(
        [&](const sr::Options& options) { return sr::Workbook::open_bytes(bytes, sr::WorkbookKind::Ods, options); });
}

TableCell imported_value_text(const sr::Cell& cell)
{
    struct Visitor {
        TableCell operator()(const sr::Nothing&) const { return TableCell{}; }
        TableCell operator()(const sr::Integer& i) const
        {
            // An integer becomes plain decimal text, e.g. 42 gives "42".
            return text_cell(std::to_string(i.value), NumberFormat::general());
        }
        TableCell operator()(const sr::Float& f) const
        {
            return text_cell(format_number_general(f.value), NumberFormat::general());
        }
        TableCell operator()(const sr::Text& t) const { return text_cell(t.value, NumberFormat::text()); }
        TableCell operator()(const sr::Boolean& b) const
        {
            return text_cell(b.value ? "TRUE" : "FALSE", NumberFormat::boolean());
        }
        TableCell operator()(const sr::DateTime& d) const
        {
            // A serial within the first day is a time of day: as a date it
            // would read 1899-12-30. A time of day cannot show a longer
            // duration (36:00 would show 12:00), so that is kept as a
            // plain number.
            const bool within_a_day = d.serial >= 0 && d.serial < 1;
            // Serial 0.5 lands here with the H24 format; 1.5 or -0.5 goes below, with the ISO date
            // format unless the cell is time only.
            if (within_a_day) {
                return text_cell(format_number_general(d.serial), NumberFormat::time(TimeFormat::H24));
            }
            return text_cell(format_number_general(d.serial),
                             d.time_only ? NumberFormat::general() : NumberFormat::date(DateFormat::ISO));
        }
        TableCell operator()(const sr::DateTimeIso& t) const { return text_cell(t.text, NumberFormat::text()); }
        TableCell operator()(const sr::DurationIso& t) const { return text_cell(t.text, NumberFormat::text()); }
        TableCell operator()(const sr::ErrorCell& e) const
        {
            // The reader's error name gets a "#" in front.
            return text_cell("#" + std::string(sr::cell_error_name(e.kind)), NumberFormat::text());
        }
    };
    return std::visit(Visitor{}, cell);
}

ImportedSheet build_imported_sheet(std::string name, std::vector<CellEdit> cells, std::uint64_t& imported_cells)
{
    // A name of only white space counts as blank and is replaced below.
    const bool blank = text::trim_white_space(name).empty();
    const auto row_major = [](const CellEdit& a, const CellEdit& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    // A table's cells come in order already.
    if (!std::is_sorted(cells.begin(), cells.end(), row_major)) {
        std::stable_sort(cells.begin(), cells.end(), row_major);
    }
    ImportedSheet sheet;
    sheet.name = blank ? std::string("Imported") : std::move(name);
    sheet.cells.reserve(cells.size());
    for (CellEdit& cell : cells) {
        sheet.cells.push_back(cell_to_cell_write(std::move(cell)));
    }
    // Each call draws a new identity, even for a repeated name.
    sheet.sheet_id = fresh_uuid();
    const std::uint64_t count = sheet.cells.size();
    // If count exceeds the room left below the maximum, the total sticks at the maximum instead of
    // wrapping.
    imported_cells = count > std::numeric_limits<std::uint64_t>::max() - imported_cells
                         ? std::numeric_limits<std::uint64_t>::max()
                         : imported_cells + count;
    return sheet;
}

} // namespace zellix
