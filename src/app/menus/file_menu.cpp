// The File menu: a new sheet, and the imports and exports of CSV, Excel and
// Calc files through the file chooser.

#include "app/menus/toolbar_menu.hpp"

namespace zellix {

namespace {

std::vector<MenuRow> file_rows(const EffectiveConventions&)
{
    return {
        {menu_command::NewSheet{}, "New sheet"},
        {menu_command::ImportCsv{}, "Import CSV"},
        {menu_command::ExportCsv{}, "Export CSV"},
        {menu_command::ImportXlsx{}, "Import Excel (.xlsx)"},
        {menu_command::ExportXlsx{}, "Export Excel (.xlsx)"},
        {menu_command::ImportOds{}, "Import Calc (.ods)"},
        {menu_command::ExportOds{}, "Export Calc (.ods)"},
    };
}

} // namespace

const ToolbarMenuTable& file_menu()
{
    static const ToolbarMenuTable table{
        .menu = ToolbarMenu::file,
        .button_label = "File",
        .button_width = 56,
        .width = 196,
        .access_label = "File menu",
        .access_description = "Open file and interchange actions",
        .control_id = "zellix.toolbar.file",
        .scene = "file",
        .rows = file_rows,
    };
    return table;
}

} // namespace zellix
