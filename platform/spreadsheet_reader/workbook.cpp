/*
 * Opens a workbook over a file or over bytes and answers for its sheets through a heap-held Impl,
 * so moving a Workbook moves one pointer. Loading refuses OLE compound files first, then opens the
 * zip archive. It then reads either the XLSX package or the ODS manifest and content.xml; all ODS
 * sheets are read in full at open. Later, an ODS sheet comes from what was loaded, while each XLSX
 * read parses its worksheet part again. Reads by name go through a one-sheet cache, so a value
 * range and a formula range cost one pass.
 */
#include <optional>

#include "spreadsheet_reader/byte_source.hpp"
#include "spreadsheet_reader/compound_file.hpp"
#include "spreadsheet_reader/ods_content.hpp"
#include "spreadsheet_reader/spreadsheet_reader.hpp"
#include "spreadsheet_reader/xlsx_package.hpp"
#include "spreadsheet_reader/xlsx_sheet.hpp"
#include "spreadsheet_reader/zip_archive.hpp"

namespace spreadsheet_reader {

using namespace detail;

// Maps each error kind to its name; a value outside the enumerators falls through the switch to
// "Value".
std::string_view cell_error_name(CellError kind) noexcept
{
    switch (kind) {
    case CellError::Div0:
        return "Div0";
    case CellError::NA:
        return "NA";
    case CellError::Name:
        return "Name";
    case CellError::Null:
        return "Null";
    case CellError::Num:
        return "Num";
    case CellError::Ref:
        return "Ref";
    case CellError::Value:
        return "Value";
    case CellError::GettingData:
        return "GettingData";
    }
    return "Value";
}

struct Workbook::Impl {
    WorkbookKind kind = WorkbookKind::Xlsx;
    Options options;
    // Held for the workbook's life; load opens the archive over it.
    std::optional<ByteSource> source;
    std::optional<ZipArchive> archive;
    // Passed to the ODS content read and to every XLSX sheet read, so all of them draw on one
    // budget.
    CellBudget budget;
    std::vector<std::string> names;
    // Only the member matching kind is filled by load.
    XlsxPackage xlsx;
    std::vector<OdsSheet> ods;
    // The last sheet read by name, so that its values and its formulas
    // cost one pass.
    std::optional<std::size_t> cached_index;
    SheetCells cached;

    std::string_view kind_name() const { return kind == WorkbookKind::Xlsx ? "XLSX" : "ODS"; }

    Status load()
    {
        // Checked before opening the archive: an OLE compound file is no zip, and the check gives
        // a password-protected one its own message instead of an archive error.
        if (is_compound_file(*source)) {
            if (is_encrypted_package(*source)) {
                return ReadError{std::string(password_protected_message)};
            }
            return ReadError{"the file is not an " + std::string(kind_name()) +
                             " workbook: it is an OLE compound file, such as a legacy binary workbook"};
        }
        auto opened = ZipArchive::open(*source, options.limits, kind_name());
        if (!opened) {
            return opened.error();
        }
        archive.emplace(std::move(*opened));
        return kind == WorkbookKind::Xlsx ? load_xlsx() : load_ods();
    }

    Status load_xlsx()
    {
        auto package = read_xlsx_package(*archive, options.limits);
        if (!package) {
            return package.error();
        }
        xlsx = std::move(*package);
        for (const XlsxSheetEntry& sheet : xlsx.sheets) {
            names.push_back(sheet.name);
        }
        return {};
    }

    Status load_ods()
    {
        // The manifest is read before content.xml, so an encrypted package is refused with the
        // password message before its content is parsed.
        auto encrypted = ods_manifest_has_encryption(*archive, options.limits);
        if (!encrypted) {
            return encrypted.error();
        }
        if (*encrypted) {
            return ReadError{std::string(password_protected_message)};
        }
        const auto content = archive->find("content.xml");
        if (!content) {
            return ReadError{"the file is not an ODS workbook: it has no content.xml"};
        }
        // Reads every sheet's cells now, charging them to the workbook's budget at open.
        auto sheets = read_ods_content(*archive, *content, options.limits, budget);
        if (!sheets) {
            return sheets.error();
        }
        ods = std::move(*sheets);
        for (const OdsSheet& sheet : ods) {
            names.push_back(sheet.name);
        }
        return {};
    }

    Result<SheetCells> read(std::size_t index)
    {
        if (index >= names.size()) {
            // Messages number sheets from 1, so a missing index 4 is reported as sheet 5.
            return ReadError{"the workbook has no sheet " + std::to_string(index + 1)};
        }
        if (kind == WorkbookKind::Ods) {
            // ODS cells were read at open; nothing is parsed or charged here.
            return ods[index].cells;
        }
        const XlsxSheetEntry& sheet = xlsx.sheets[index];
        // A sheet listed without a worksheet part is refused only when it is read, not at open.
        if (!sheet.part) {
            return ReadError{"sheet '" + sheet.name + "' has no worksheet part in the workbook"};
        }
        // Parses the part anew on each call, so reading the same sheet twice through read_sheet
        // pays twice.
        return read_xlsx_sheet(*archive, *sheet.part, xlsx, sheet.name, options, budget);
    }

    Result<std::size_t> cache(std::string_view name)
    {
        // Only the first sheet with a given name is reachable. An empty cached_index compares
        // unequal to any index, so the first request for a name reads the sheet.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != name) {
                continue;
            }
            if (cached_index != i) {
                auto cells = read(i);
                if (!cells) {
                    // A failed read leaves the previous cached sheet and index as they were.
                    return cells.error();
                }
                cached = std::move(*cells);
                cached_index = i;
            }
            return i;
        }
        return ReadError{"the workbook has no sheet named '" + std::string(name) + "'"};
    }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

namespace {

// A workbook over its bytes, loaded: the sheet list and what sheets share.
Result<std::unique_ptr<Workbook::Impl>> load_workbook(Result<ByteSource> source, WorkbookKind kind, Options options)
{
    // The source's error is passed on before any Impl is built.
    if (!source) {
        return source.error();
    }
    auto impl = std::make_unique<Workbook::Impl>();
    impl->kind = kind;
    impl->options = std::move(options);
    impl->source.emplace(std::move(*source));
    if (Status st = impl->load(); !st) {
        return st.error();
    }
    return impl;
}

} // namespace

Result<Workbook> Workbook::open(const std::filesystem::path& path, WorkbookKind kind, Options options)
{
    // Read before options is moved into the call, because the order in which arguments are
    // evaluated is unspecified.
    const std::uint64_t max_bytes = options.limits.max_file_bytes;
    auto impl = load_workbook(ByteSource::open_file(path, max_bytes), kind, std::move(options));
    if (!impl) {
        return impl.error();
    }
    return Workbook(std::move(*impl));
}

Result<Workbook> Workbook::open_bytes(std::span<const std::uint8_t> bytes, WorkbookKind kind, Options options)
{
    const std::uint64_t max_bytes = options.limits.max_file_bytes;
    auto impl = load_workbook(ByteSource::over(bytes, max_bytes), kind, std::move(options));
    if (!impl) {
        return impl.error();
    }
    return Workbook(std::move(*impl));
}

const std::vector<std::string>& Workbook::sheet_names() const
{
    return impl_->names;
}

Result<SheetCells> Workbook::read_sheet(std::size_t index)
{
    return impl_->read(index);
}

Result<ValueRange> Workbook::value_range(std::string_view sheet)
{
    auto index = impl_->cache(sheet);
    if (!index) {
        return index.error();
    }
    // Hands out the cached range; the cache stays, so formula_range on the same name does not read
    // the sheet again.
    return impl_->cached.values;
}

Result<FormulaRange> Workbook::formula_range(std::string_view sheet)
{
    auto index = impl_->cache(sheet);
    if (!index) {
        return index.error();
    }
    return impl_->cached.formulas;
}

} // namespace spreadsheet_reader
