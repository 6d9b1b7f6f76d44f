/*
 * Describes each wire record and variant as a Schema specialization. Each one holds a display
 * name, the expectation text that readers put into error messages, and a tuple of Field entries
 * pairing a wire name with a member pointer. Compile-time tables derived from those tuples
 * (variant_names, field_count, field_names and field_is_optional) feed the readers and the debug
 * writer. for_each_field and with_field reach members through the stored pointers. Tuple order is
 * the order that the sequence form, the debug text and the missing-field checks follow, so
 * reordering entries changes the wire form.
 */
#pragma once

#include "actions/action_records.hpp"
#include "actions/locale.hpp"
#include "actions/zellix_action.hpp"
#include "actions/zellix_operation.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

// The wire form's description of every record and variant: its name, the
// expectation its reader names in messages, and its fields in declared order.
// The generic writers and readers walk these tables, so a record's wire form
// is stated once.
namespace zellix::wire {

// Pairs a field's wire name with a pointer to its member. The type alias exposes the member's type
// so that field_is_optional can test it without an instance.
template <typename Record, typename T>
struct Field {
    using type = T;
    std::string_view name;
    T Record::*member;
};

// Deduces Record and T from the member pointer, so each schema entry names only the wire text and
// the member.
template <typename Record, typename T>
constexpr Field<Record, T> field(std::string_view name, T Record::*member) noexcept
{
    return {name, member};
}

// Left undefined, so a record without a specialization fails to compile wherever its schema is
// needed.
template <typename Record>
struct Schema;

// In sequence form an array of four elements fills col, row, raw and fmt by position. A reordered
// tuple would therefore read the same array into different members.
template <>
struct Schema<CellWrite> {
    // name is what debug text prints. expecting appears in reader messages, e.g. a two-element
    // array gives "invalid length 2, expected struct CellWrite with 4 elements".
    static constexpr std::string_view name = "CellWrite";
    static constexpr std::string_view expecting = "struct CellWrite";
    static constexpr auto fields = std::tuple{
        field("col", &CellWrite::col),
        field("row", &CellWrite::row),
        field("raw", &CellWrite::raw),
        field("fmt", &CellWrite::fmt)};
};

// Shaped like CellWrite without raw, so its sequence form has three elements.
template <>
struct Schema<FormatWrite> {
    static constexpr std::string_view name = "FormatWrite";
    static constexpr std::string_view expecting = "struct FormatWrite";
    static constexpr auto fields = std::tuple{
        field("col", &FormatWrite::col),
        field("row", &FormatWrite::row),
        field("fmt", &FormatWrite::fmt)};
};

// A plain record rather than a variant, so its expecting text says struct rather than struct
// variant.
template <>
struct Schema<ImportedSheet> {
    static constexpr std::string_view name = "ImportedSheet";
    static constexpr std::string_view expecting = "struct ImportedSheet";
    static constexpr auto fields = std::tuple{
        field("name", &ImportedSheet::name),
        field("sheet_id", &ImportedSheet::sheet_id),
        field("cells", &ImportedSheet::cells)};
};

// The only field of this ZellixAction variant is sheets. Its tag must come as
// {"ImportSheets":content}; a bare "ImportSheets" string is refused as a unit variant because the
// schema has a field.
template <>
struct Schema<ZellixAction::ImportSheets> {
    static constexpr std::string_view name = "ImportSheets";
    static constexpr std::string_view expecting = "struct variant ZellixAction::ImportSheets";
    static constexpr auto fields = std::tuple{
        field("sheets", &ZellixAction::ImportSheets::sheets)};
};

// SetCell names its sheet both by sheet and by sheet_id. The sequence form needs all six fields in
// this order, while the map form may leave out only the members declared as std::optional.
template <>
struct Schema<ZellixAction::SetCell> {
    static constexpr std::string_view name = "SetCell";
    static constexpr std::string_view expecting = "struct variant ZellixAction::SetCell";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::SetCell::sheet),
        field("sheet_id", &ZellixAction::SetCell::sheet_id),
        field("col", &ZellixAction::SetCell::col),
        field("row", &ZellixAction::SetCell::row),
        field("raw", &ZellixAction::SetCell::raw),
        field("fmt", &ZellixAction::SetCell::fmt)};
};

// SetFormat mirrors SetCell without raw, so its sequence form has five elements.
template <>
struct Schema<ZellixAction::SetFormat> {
    static constexpr std::string_view name = "SetFormat";
    static constexpr std::string_view expecting = "struct variant ZellixAction::SetFormat";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::SetFormat::sheet),
        field("sheet_id", &ZellixAction::SetFormat::sheet_id),
        field("col", &ZellixAction::SetFormat::col),
        field("row", &ZellixAction::SetFormat::row),
        field("fmt", &ZellixAction::SetFormat::fmt)};
};

// The batch form of SetCell: one sheet reference, plus a cells list whose elements are read as
// records with their own schema.
template <>
struct Schema<ZellixAction::SetCells> {
    static constexpr std::string_view name = "SetCells";
    static constexpr std::string_view expecting = "struct variant ZellixAction::SetCells";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::SetCells::sheet),
        field("sheet_id", &ZellixAction::SetCells::sheet_id),
        field("cells", &ZellixAction::SetCells::cells)};
};

// The batch form of SetFormat, shaped like SetCells.
template <>
struct Schema<ZellixAction::SetFormats> {
    static constexpr std::string_view name = "SetFormats";
    static constexpr std::string_view expecting = "struct variant ZellixAction::SetFormats";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::SetFormats::sheet),
        field("sheet_id", &ZellixAction::SetFormats::sheet_id),
        field("cells", &ZellixAction::SetFormats::cells)};
};

// Written as {"AddSheet":{"name":...,"new_sheet_id":...}} in map form, or with a two-element array
// as the tag's content.
template <>
struct Schema<ZellixAction::AddSheet> {
    static constexpr std::string_view name = "AddSheet";
    static constexpr std::string_view expecting = "struct variant ZellixAction::AddSheet";
    static constexpr auto fields = std::tuple{
        field("name", &ZellixAction::AddSheet::name),
        field("new_sheet_id", &ZellixAction::AddSheet::new_sheet_id)};
};

// Five fields. In map form only members declared as std::optional may be left out, so a missing
// non-optional at is refused as "missing field `at`".
template <>
struct Schema<ZellixAction::InsertSheet> {
    static constexpr std::string_view name = "InsertSheet";
    static constexpr std::string_view expecting = "struct variant ZellixAction::InsertSheet";
    static constexpr auto fields = std::tuple{
        field("at", &ZellixAction::InsertSheet::at),
        field("before_sheet_id", &ZellixAction::InsertSheet::before_sheet_id),
        field("after_sheet_id", &ZellixAction::InsertSheet::after_sheet_id),
        field("name", &ZellixAction::InsertSheet::name),
        field("new_sheet_id", &ZellixAction::InsertSheet::new_sheet_id)};
};

// DeleteSheet, like RenameSheet and DuplicateSheet, gives the sheet both as idx and as sheet_id.
template <>
struct Schema<ZellixAction::DeleteSheet> {
    static constexpr std::string_view name = "DeleteSheet";
    static constexpr std::string_view expecting = "struct variant ZellixAction::DeleteSheet";
    static constexpr auto fields = std::tuple{
        field("idx", &ZellixAction::DeleteSheet::idx),
        field("sheet_id", &ZellixAction::DeleteSheet::sheet_id)};
};

// In sequence form the name comes last, after the two sheet references.
template <>
struct Schema<ZellixAction::RenameSheet> {
    static constexpr std::string_view name = "RenameSheet";
    static constexpr std::string_view expecting = "struct variant ZellixAction::RenameSheet";
    static constexpr auto fields = std::tuple{
        field("idx", &ZellixAction::RenameSheet::idx),
        field("sheet_id", &ZellixAction::RenameSheet::sheet_id),
        field("name", &ZellixAction::RenameSheet::name)};
};

// MoveSheet gives from and sheet_id first, then to, before_sheet_id and after_sheet_id, making
// five elements in sequence form.
template <>
struct Schema<ZellixAction::MoveSheet> {
    static constexpr std::string_view name = "MoveSheet";
    static constexpr std::string_view expecting = "struct variant ZellixAction::MoveSheet";
    static constexpr auto fields = std::tuple{
        field("from", &ZellixAction::MoveSheet::from),
        field("sheet_id", &ZellixAction::MoveSheet::sheet_id),
        field("to", &ZellixAction::MoveSheet::to),
        field("before_sheet_id", &ZellixAction::MoveSheet::before_sheet_id),
        field("after_sheet_id", &ZellixAction::MoveSheet::after_sheet_id)};
};

// Three fields. A sequence of two elements fails as "invalid length 2", and one of four fails as
// "too many elements in array"; both messages end with "expected struct variant
// ZellixAction::DuplicateSheet with 3 elements".
template <>
struct Schema<ZellixAction::DuplicateSheet> {
    static constexpr std::string_view name = "DuplicateSheet";
    static constexpr std::string_view expecting = "struct variant ZellixAction::DuplicateSheet";
    static constexpr auto fields = std::tuple{
        field("idx", &ZellixAction::DuplicateSheet::idx),
        field("sheet_id", &ZellixAction::DuplicateSheet::sheet_id),
        field("new_sheet_id", &ZellixAction::DuplicateSheet::new_sheet_id)};
};

template <>
struct Schema<ZellixAction::SetSheetColor> {
    static constexpr std::string_view name = "SetSheetColor";
    static constexpr std::string_view expecting = "struct variant ZellixAction::SetSheetColor";
    static constexpr auto fields = std::tuple{
        field("idx", &ZellixAction::SetSheetColor::idx),
        field("sheet_id", &ZellixAction::SetSheetColor::sheet_id),
        field("color", &ZellixAction::SetSheetColor::color)};
};

// InsertRow, DeleteRow, InsertColumn and DeleteColumn share one shape: a sheet reference followed
// by at.
template <>
struct Schema<ZellixAction::InsertRow> {
    static constexpr std::string_view name = "InsertRow";
    static constexpr std::string_view expecting = "struct variant ZellixAction::InsertRow";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::InsertRow::sheet),
        field("sheet_id", &ZellixAction::InsertRow::sheet_id),
        field("at", &ZellixAction::InsertRow::at)};
};

template <>
struct Schema<ZellixAction::DeleteRow> {
    static constexpr std::string_view name = "DeleteRow";
    static constexpr std::string_view expecting = "struct variant ZellixAction::DeleteRow";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::DeleteRow::sheet),
        field("sheet_id", &ZellixAction::DeleteRow::sheet_id),
        field("at", &ZellixAction::DeleteRow::at)};
};

template <>
struct Schema<ZellixAction::InsertColumn> {
    static constexpr std::string_view name = "InsertColumn";
    static constexpr std::string_view expecting = "struct variant ZellixAction::InsertColumn";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::InsertColumn::sheet),
        field("sheet_id", &ZellixAction::InsertColumn::sheet_id),
        field("at", &ZellixAction::InsertColumn::at)};
};

template <>
struct Schema<ZellixAction::DeleteColumn> {
    static constexpr std::string_view name = "DeleteColumn";
    static constexpr std::string_view expecting = "struct variant ZellixAction::DeleteColumn";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::DeleteColumn::sheet),
        field("sheet_id", &ZellixAction::DeleteColumn::sheet_id),
        field("at", &ZellixAction::DeleteColumn::at)};
};

// Carries no sheet reference. Unlike Locale, it has no measurement field.
template <>
struct Schema<ZellixAction::SetDocSettings> {
    static constexpr std::string_view name = "SetDocSettings";
    static constexpr std::string_view expecting = "struct variant ZellixAction::SetDocSettings";
    static constexpr auto fields = std::tuple{
        field("currency", &ZellixAction::SetDocSettings::currency),
        field("date_format", &ZellixAction::SetDocSettings::date_format),
        field("time_format", &ZellixAction::SetDocSettings::time_format)};
};

// The bounds c0, r0, c1 and r1 follow chart_id, title and kind, making nine elements in sequence
// form.
template <>
struct Schema<ZellixAction::PutChart> {
    static constexpr std::string_view name = "PutChart";
    static constexpr std::string_view expecting = "struct variant ZellixAction::PutChart";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::PutChart::sheet),
        field("sheet_id", &ZellixAction::PutChart::sheet_id),
        field("chart_id", &ZellixAction::PutChart::chart_id),
        field("title", &ZellixAction::PutChart::title),
        field("kind", &ZellixAction::PutChart::kind),
        field("c0", &ZellixAction::PutChart::c0),
        field("r0", &ZellixAction::PutChart::r0),
        field("c1", &ZellixAction::PutChart::c1),
        field("r1", &ZellixAction::PutChart::r1)};
};

// Needs only the sheet reference and chart_id.
template <>
struct Schema<ZellixAction::DeleteChart> {
    static constexpr std::string_view name = "DeleteChart";
    static constexpr std::string_view expecting = "struct variant ZellixAction::DeleteChart";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::DeleteChart::sheet),
        field("sheet_id", &ZellixAction::DeleteChart::sheet_id),
        field("chart_id", &ZellixAction::DeleteChart::chart_id)};
};

// The bounds come before author and body. The sequence form has nine elements, so an array of
// eight fails as "invalid length 8".
template <>
struct Schema<ZellixAction::PutComment> {
    static constexpr std::string_view name = "PutComment";
    static constexpr std::string_view expecting = "struct variant ZellixAction::PutComment";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::PutComment::sheet),
        field("sheet_id", &ZellixAction::PutComment::sheet_id),
        field("comment_id", &ZellixAction::PutComment::comment_id),
        field("c0", &ZellixAction::PutComment::c0),
        field("r0", &ZellixAction::PutComment::r0),
        field("c1", &ZellixAction::PutComment::c1),
        field("r1", &ZellixAction::PutComment::r1),
        field("author", &ZellixAction::PutComment::author),
        field("body", &ZellixAction::PutComment::body)};
};

// reply_id follows comment_id, making six fields in all.
template <>
struct Schema<ZellixAction::ReplyComment> {
    static constexpr std::string_view name = "ReplyComment";
    static constexpr std::string_view expecting = "struct variant ZellixAction::ReplyComment";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::ReplyComment::sheet),
        field("sheet_id", &ZellixAction::ReplyComment::sheet_id),
        field("comment_id", &ZellixAction::ReplyComment::comment_id),
        field("reply_id", &ZellixAction::ReplyComment::reply_id),
        field("author", &ZellixAction::ReplyComment::author),
        field("body", &ZellixAction::ReplyComment::body)};
};

template <>
struct Schema<ZellixAction::EditComment> {
    static constexpr std::string_view name = "EditComment";
    static constexpr std::string_view expecting = "struct variant ZellixAction::EditComment";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::EditComment::sheet),
        field("sheet_id", &ZellixAction::EditComment::sheet_id),
        field("comment_id", &ZellixAction::EditComment::comment_id),
        field("body", &ZellixAction::EditComment::body)};
};

// Shaped like DeleteChart, with comment_id in place of chart_id.
template <>
struct Schema<ZellixAction::DeleteComment> {
    static constexpr std::string_view name = "DeleteComment";
    static constexpr std::string_view expecting = "struct variant ZellixAction::DeleteComment";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::DeleteComment::sheet),
        field("sheet_id", &ZellixAction::DeleteComment::sheet_id),
        field("comment_id", &ZellixAction::DeleteComment::comment_id)};
};

template <>
struct Schema<ZellixAction::SetCommentResolved> {
    static constexpr std::string_view name = "SetCommentResolved";
    static constexpr std::string_view expecting = "struct variant ZellixAction::SetCommentResolved";
    static constexpr auto fields = std::tuple{
        field("sheet", &ZellixAction::SetCommentResolved::sheet),
        field("sheet_id", &ZellixAction::SetCommentResolved::sheet_id),
        field("comment_id", &ZellixAction::SetCommentResolved::comment_id),
        field("resolved", &ZellixAction::SetCommentResolved::resolved)};
};

// The ZellixOperation variants for file import and export each carry only a path.
template <>
struct Schema<ZellixOperation::ImportCsv> {
    static constexpr std::string_view name = "ImportCsv";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::ImportCsv";
    static constexpr auto fields = std::tuple{
        field("path", &ZellixOperation::ImportCsv::path)};
};

template <>
struct Schema<ZellixOperation::ImportXlsx> {
    static constexpr std::string_view name = "ImportXlsx";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::ImportXlsx";
    static constexpr auto fields = std::tuple{
        field("path", &ZellixOperation::ImportXlsx::path)};
};

template <>
struct Schema<ZellixOperation::ImportOds> {
    static constexpr std::string_view name = "ImportOds";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::ImportOds";
    static constexpr auto fields = std::tuple{
        field("path", &ZellixOperation::ImportOds::path)};
};

template <>
struct Schema<ZellixOperation::ExportCsv> {
    static constexpr std::string_view name = "ExportCsv";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::ExportCsv";
    static constexpr auto fields = std::tuple{
        field("path", &ZellixOperation::ExportCsv::path)};
};

template <>
struct Schema<ZellixOperation::ExportXlsx> {
    static constexpr std::string_view name = "ExportXlsx";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::ExportXlsx";
    static constexpr auto fields = std::tuple{
        field("path", &ZellixOperation::ExportXlsx::path)};
};

template <>
struct Schema<ZellixOperation::ExportOds> {
    static constexpr std::string_view name = "ExportOds";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::ExportOds";
    static constexpr auto fields = std::tuple{
        field("path", &ZellixOperation::ExportOds::path)};
};

// An empty tuple gives field_count 0. The tag therefore reads from the bare "OpenCommandPalette"
// or from {"OpenCommandPalette":null}, and debug text prints just the name.
template <>
struct Schema<ZellixOperation::OpenCommandPalette> {
    static constexpr std::string_view name = "OpenCommandPalette";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::OpenCommandPalette";
    static constexpr auto fields = std::tuple<>{};
};

template <>
struct Schema<ZellixOperation::GoToCell> {
    static constexpr std::string_view name = "GoToCell";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::GoToCell";
    static constexpr auto fields = std::tuple{
        field("reference", &ZellixOperation::GoToCell::reference)};
};

// A unit variant, like OpenCommandPalette.
template <>
struct Schema<ZellixOperation::ToggleFormulaView> {
    static constexpr std::string_view name = "ToggleFormulaView";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::ToggleFormulaView";
    static constexpr auto fields = std::tuple<>{};
};

template <>
struct Schema<ZellixOperation::RevealSheet> {
    static constexpr std::string_view name = "RevealSheet";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::RevealSheet";
    static constexpr auto fields = std::tuple{
        field("sheet_id", &ZellixOperation::RevealSheet::sheet_id)};
};

// Names a cell by sheet_id, col and row, the same parts that a cell resource id holds.
template <>
struct Schema<ZellixOperation::RevealCell> {
    static constexpr std::string_view name = "RevealCell";
    static constexpr std::string_view expecting = "struct variant ZellixOperation::RevealCell";
    static constexpr auto fields = std::tuple{
        field("sheet_id", &ZellixOperation::RevealCell::sheet_id),
        field("col", &ZellixOperation::RevealCell::col),
        field("row", &ZellixOperation::RevealCell::row)};
};

// A plain record rather than a variant, read directly by read_record. A value that is neither an
// object nor an array fails as an invalid type expecting "struct Locale".
template <>
struct Schema<Locale> {
    static constexpr std::string_view name = "Locale";
    static constexpr std::string_view expecting = "struct Locale";
    static constexpr auto fields = std::tuple{
        field("currency", &Locale::currency),
        field("date_format", &Locale::date_format),
        field("time_format", &Locale::time_format),
        field("measurement", &Locale::measurement)};
};

// The names of a tagged type's variants (ZellixAction, ZellixOperation), in
// their declared order.
template <typename Tagged>
inline constexpr auto variant_names = []<std::size_t... I>(std::index_sequence<I...>) {
    // Expands over the alternatives in index order, so names[i] is the tag of alternative i.
    // read_variant_content and make_variant rely on that same index.
    return std::array<std::string_view, sizeof...(I)>{
        Schema<std::variant_alternative_t<I, typename Tagged::Variant>>::name...};
}(std::make_index_sequence<std::variant_size_v<typename Tagged::Variant>>{});

// The number of entries in a schema's tuple, e.g. 6 for SetCell and 0 for ToggleFormulaView.
template <typename Record>
inline constexpr std::size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(Schema<Record>::fields)>>;

// True only for std::optional members; field_is_optional reads it from each Field's type.
template <typename T>
inline constexpr bool is_optional_v = false;
template <typename T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

// The wire names in tuple order, which is the table that find_name searches when a map key is
// read.
template <typename Record>
inline constexpr auto field_names = std::apply(
    [](const auto&... fields) { return std::array<std::string_view, sizeof...(fields)>{fields.name...}; },
    Schema<Record>::fields);

// Optional fields may be left out of the map form; every other is required.
template <typename Record>
inline constexpr auto field_is_optional = std::apply(
    [](const auto&... fields) {
        // Each flag stands at the same index as its name in field_names, so read_record_map can
        // check seen[i] against optional[i].
        return std::array<bool, sizeof...(fields)>{
            is_optional_v<typename std::remove_cvref_t<decltype(fields)>::type>...};
    },
    Schema<Record>::fields);

// Calls f(name, member) for each field of `record` in declared order.
template <typename Record, typename F>
void for_each_field(Record& record, F&& f)
{
    // A fold over the comma operator calls f once per field, left to right. remove_const lets a
    // const record find the same schema, and its members then come out const.
    std::apply([&](const auto&... fields) { (f(fields.name, record.*(fields.member)), ...); },
        Schema<std::remove_const_t<Record>>::fields);
}

// Calls f(name, member) for the field at `index` in declared order.
template <typename Record, typename F>
void with_field(Record& record, std::size_t index, F&& f)
{
    // The tuple cannot be indexed by a runtime value, so this walks every field and calls f only
    // at the matching position. An index at or past field_count calls nothing.
    std::size_t i = 0;
    for_each_field(record, [&](std::string_view name, auto& member) {
        // i advances on every field, so the comparison is always against the declared index.
        if (i++ == index) {
            f(name, member);
        }
    });
}

} // namespace zellix::wire
