#pragma once
// The hit boxes the layouts and the draw lay out for the pointer: toolbar
// buttons, menu rows, document-settings chips, sheet tabs, the tab menu's
// rows and swatches, and the buttons of the chart and comment cards.

#include "cell_text/number_format.hpp"
#include "varo_ui/geometry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zellix {

// One command of the window's chrome.
namespace menu_command {
struct NewSheet {
    bool operator==(const NewSheet&) const = default;
};
struct ImportCsv {
    bool operator==(const ImportCsv&) const = default;
};
struct ExportCsv {
    bool operator==(const ExportCsv&) const = default;
};
struct ImportXlsx {
    bool operator==(const ImportXlsx&) const = default;
};
struct ExportXlsx {
    bool operator==(const ExportXlsx&) const = default;
};
struct ImportOds {
    bool operator==(const ImportOds&) const = default;
};
struct ExportOds {
    bool operator==(const ExportOds&) const = default;
};
struct ApplyFormat {
    NumberFormat format;
    bool operator==(const ApplyFormat& other) const
    {
        return format.kind == other.format.kind && format.parameter == other.format.parameter;
    }
};
struct ClearFormat {
    bool operator==(const ClearFormat&) const = default;
};
struct DocumentSettings {
    bool operator==(const DocumentSettings&) const = default;
};
struct ToggleFormulas {
    bool operator==(const ToggleFormulas&) const = default;
};
struct AutoSum {
    bool operator==(const AutoSum&) const = default;
};
struct AddSheetButton {
    bool operator==(const AddSheetButton&) const = default;
};
} // namespace menu_command

using MenuCommand = std::variant<menu_command::NewSheet, menu_command::ImportCsv, menu_command::ExportCsv,
                                 menu_command::ImportXlsx, menu_command::ExportXlsx, menu_command::ImportOds,
                                 menu_command::ExportOds, menu_command::ApplyFormat, menu_command::ClearFormat,
                                 menu_command::DocumentSettings, menu_command::ToggleFormulas, menu_command::AutoSum,
                                 menu_command::AddSheetButton>;

// The toolbar's menus; each is declared in its own table under app/menus.
enum class ToolbarMenu : std::uint8_t { file, format, more };

struct ToolbarButton {
    std::string label;
    varo_ui::Rect rect;
    std::optional<MenuCommand> command;
    // The toolbar menu it opens.
    std::optional<ToolbarMenu> menu;
};

// One row of a toolbar menu: what it runs and what it reads.
struct MenuRow {
    MenuCommand command;
    std::string_view label;
    // What it reads while the grid shows formulas; empty when that is `label`.
    std::string_view formula_view_label = {};
};

struct MenuHit {
    varo_ui::Rect rect;
    MenuRow row;
};

// The workbook-wide settings of the document-settings panel, one row each.
enum class DocSetting : std::uint8_t { currency, date_format, time_format };

// A chip of the document-settings panel: the setting it sets and the value
// it sets it to (the unset value included).
struct SettingHit {
    varo_ui::Rect rect;
    DocSetting setting = DocSetting::currency;
    std::uint8_t value = 0;
};

struct SheetTabRect {
    varo_ui::Rect rect;
    std::uint64_t index = 0;
};

// The commands of the sheet-tab menu's rows and colour swatches.
enum class TabCommand : std::uint8_t {
    clear_colour,
    set_colour, // value: colour index 0 to 5
    rename,
    duplicate,
    insert_after,
    move_left,
    move_right,
    remove,
};

// A row or swatch of the sheet-tab menu, and the value its command takes.
struct TabMenuHit {
    varo_ui::Rect rect;
    TabCommand command = TabCommand::clear_colour;
    std::uint32_t value = 0;
};

// What a card button or an annotation control asks for.
namespace annotation_action {
struct Open {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    bool operator==(const Open&) const = default;
};
struct EditChart {
    std::string chart_id;
    bool operator==(const EditChart&) const = default;
};
struct DeleteChart {
    std::string chart_id;
    bool operator==(const DeleteChart&) const = default;
};
struct ReplyComment {
    std::string comment_id;
    bool operator==(const ReplyComment&) const = default;
};
struct EditComment {
    std::string comment_id;
    bool operator==(const EditComment&) const = default;
};
struct SetResolved {
    std::string comment_id;
    bool resolved = false;
    bool operator==(const SetResolved&) const = default;
};
struct DeleteComment {
    std::string comment_id;
    bool operator==(const DeleteComment&) const = default;
};
} // namespace annotation_action

using AnnotationAction =
    std::variant<annotation_action::Open, annotation_action::EditChart, annotation_action::DeleteChart,
                 annotation_action::ReplyComment, annotation_action::EditComment, annotation_action::SetResolved,
                 annotation_action::DeleteComment>;

struct CardHit {
    varo_ui::Rect rect;
    AnnotationAction action;
};

} // namespace zellix
