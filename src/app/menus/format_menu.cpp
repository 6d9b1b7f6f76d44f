// The Format menu: a number format over the selection, the currency, date
// and time ones in the workbook's conventions, or the format cleared.

#include "app/menus/toolbar_menu.hpp"

namespace zellix {

namespace {

std::vector<MenuRow> format_rows(const EffectiveConventions& conventions)
{
    const auto apply = [](NumberFormat format, std::string_view label) {
        return MenuRow{menu_command::ApplyFormat{format}, label};
    };
    return {
        apply(NumberFormat::general(), "General"),
        apply(NumberFormat::number(), "Number"),
        apply(NumberFormat::currency(conventions.currency), "Currency"),
        apply(NumberFormat::percent(), "Percent"),
        apply(NumberFormat::date(conventions.date_format), "Date"),
        apply(NumberFormat::time(conventions.time_format), "Time"),
        apply(NumberFormat::boolean(), "Boolean"),
        apply(NumberFormat::text(), "Text"),
        {menu_command::ClearFormat{}, "Clear format"},
    };
}

} // namespace

const ToolbarMenuTable& format_menu()
{
    static const ToolbarMenuTable table{
        .menu = ToolbarMenu::format,
        .button_label = "Format",
        .button_width = 76,
        .width = 160,
        .access_label = "Format menu",
        .access_description = "Apply a number or text format to the selection",
        .control_id = "zellix.toolbar.format",
        .scene = "format",
        .rows = format_rows,
    };
    return table;
}

} // namespace zellix
