/*
 * Defines ZellixAction, a change to the workbook held as a variant with one plain struct per kind
 * of edit, each with defaulted equality. Most alternatives carry a sheet position together with a
 * sheet_id string, and their cell and range fields are 32-bit column and row numbers. A converting
 * constructor lets any alternative struct, or anything else the variant accepts, become an action
 * directly. The variant's index doubles as the key into the name table used by
 * action_variant_name.
 */
#pragma once

#include "actions/action_records.hpp"
#include "actions/locale.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zellix {

// One change to the workbook. Sheets are named by their position when the
// action was built (`sheet`, `idx`) and by their identity (`sheet_id`); the
// identity decides. Actions are plain values that own all their texts.
struct ZellixAction {
    // Brings in whole sheets at once; it names no existing sheet, so it has neither a position nor
    // a sheet_id.
    struct ImportSheets {
        std::vector<ImportedSheet> sheets;
        bool operator==(const ImportSheets&) const = default;
    };
    struct SetCell {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::uint32_t col = 0;
        std::uint32_t row = 0;
        std::string raw;
        // Optional here, while SetFormat's fmt is required; an empty optional is written as null
        // on the wire.
        std::optional<std::string> fmt;
        bool operator==(const SetCell&) const = default;
    };
    struct SetFormat {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::uint32_t col = 0;
        std::uint32_t row = 0;
        std::string fmt;
        bool operator==(const SetFormat&) const = default;
    };
    struct SetCells {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        // Batches many cell writes on one sheet in a single action, sharing its sheet fields.
        std::vector<CellWrite> cells;
        bool operator==(const SetCells&) const = default;
    };
    struct SetFormats {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::vector<FormatWrite> cells;
        bool operator==(const SetFormats&) const = default;
    };
    struct AddSheet {
        std::string name;
        // Carries the identity for the sheet being created, alongside its display name.
        std::string new_sheet_id;
        bool operator==(const AddSheet&) const = default;
    };
    struct InsertSheet {
        // A position plus optional neighbour identities; either neighbour may be absent, and each
        // absent one is written as null on the wire.
        std::uint64_t at = 0;
        std::optional<std::string> before_sheet_id;
        std::optional<std::string> after_sheet_id;
        std::string name;
        std::string new_sheet_id;
        bool operator==(const InsertSheet&) const = default;
    };
    struct DeleteSheet {
        std::uint64_t idx = 0;
        std::string sheet_id;
        bool operator==(const DeleteSheet&) const = default;
    };
    struct RenameSheet {
        std::uint64_t idx = 0;
        std::string sheet_id;
        std::string name;
        bool operator==(const RenameSheet&) const = default;
    };
    struct MoveSheet {
        // from and to are positions; before_sheet_id and after_sheet_id name neighbours by
        // identity and may each be absent.
        std::uint64_t from = 0;
        std::string sheet_id;
        std::uint64_t to = 0;
        std::optional<std::string> before_sheet_id;
        std::optional<std::string> after_sheet_id;
        bool operator==(const MoveSheet&) const = default;
    };
    struct DuplicateSheet {
        std::uint64_t idx = 0;
        std::string sheet_id;
        // sheet_id names the source sheet and new_sheet_id names the copy.
        std::string new_sheet_id;
        bool operator==(const DuplicateSheet&) const = default;
    };
    struct SetSheetColor {
        std::uint64_t idx = 0;
        std::string sheet_id;
        std::optional<std::uint32_t> color;  // index into the tab palette
        bool operator==(const SetSheetColor&) const = default;
    };
    // InsertRow, DeleteRow, InsertColumn and DeleteColumn share this shape: a sheet plus one
    // 32-bit at index.
    struct InsertRow {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::uint32_t at = 0;
        bool operator==(const InsertRow&) const = default;
    };
    struct DeleteRow {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::uint32_t at = 0;
        bool operator==(const DeleteRow&) const = default;
    };
    struct InsertColumn {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::uint32_t at = 0;
        bool operator==(const InsertColumn&) const = default;
    };
    struct DeleteColumn {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::uint32_t at = 0;
        bool operator==(const DeleteColumn&) const = default;
    };
    // The workbook's own settings; an absent one is unset, so the user's
    // Locale applies to it.
    struct SetDocSettings {
        std::optional<Currency> currency;
        std::optional<DateFormat> date_format;
        std::optional<TimeFormat> time_format;
        bool operator==(const SetDocSettings&) const = default;
    };
    struct PutChart {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::string chart_id;
        std::string title;
        std::string kind;  // "column" or "line"
        // Two corners given as column and row pairs, c0/r0 and c1/r1.
        std::uint32_t c0 = 0;
        std::uint32_t r0 = 0;
        std::uint32_t c1 = 0;
        std::uint32_t r1 = 0;
        bool operator==(const PutChart&) const = default;
    };
    struct DeleteChart {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::string chart_id;
        bool operator==(const DeleteChart&) const = default;
    };
    struct PutComment {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::string comment_id;
        std::uint32_t c0 = 0;
        std::uint32_t r0 = 0;
        std::uint32_t c1 = 0;
        std::uint32_t r1 = 0;
        std::string author;
        std::string body;
        bool operator==(const PutComment&) const = default;
    };
    struct ReplyComment {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::string comment_id;
        // reply_id names the new reply; comment_id names the thread it joins.
        std::string reply_id;
        std::string author;
        std::string body;
        bool operator==(const ReplyComment&) const = default;
    };
    struct EditComment {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::string comment_id;
        std::string body;
        bool operator==(const EditComment&) const = default;
    };
    struct DeleteComment {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::string comment_id;
        bool operator==(const DeleteComment&) const = default;
    };
    struct SetCommentResolved {
        std::uint64_t sheet = 0;
        std::string sheet_id;
        std::string comment_id;
        // Carries the target state rather than a toggle.
        bool resolved = false;
        bool operator==(const SetCommentResolved&) const = default;
    };

    // The variants in their declared order; `value.index()` is the variant's
    // number.
    using Variant = std::variant<ImportSheets, SetCell, SetFormat, SetCells, SetFormats, AddSheet,
        InsertSheet, DeleteSheet, RenameSheet, MoveSheet, DuplicateSheet, SetSheetColor, InsertRow,
        DeleteRow, InsertColumn, DeleteColumn, SetDocSettings, PutChart, DeleteChart, PutComment,
        ReplyComment, EditComment, DeleteComment, SetCommentResolved>;

    // The active alternative; its index() selects the wire name in action_variant_name.
    Variant value;

    ZellixAction() = default;
    // Excluding ZellixAction itself keeps copies and moves on the defaulted constructors instead
    // of this template. Any alternative struct converts implicitly, e.g. ZellixAction a =
    // ZellixAction::DeleteRow{};
    template <typename V>
        requires(!std::is_same_v<std::remove_cvref_t<V>, ZellixAction> &&
                 std::is_constructible_v<Variant, V &&>)
    ZellixAction(V&& variant) : value(std::forward<V>(variant))
    {
    }

    // Two actions are equal only when they hold the same alternative with equal members, by
    // std::variant's comparison.
    bool operator==(const ZellixAction&) const = default;
};

// There are 24 alternatives, counted from the variant type rather than written out.
inline constexpr std::size_t zellix_action_variant_count = std::variant_size_v<ZellixAction::Variant>;

// The variant's name as the wire form writes it, e.g. "SetCell".
std::string_view action_variant_name(const ZellixAction& action) noexcept;

} // namespace zellix
