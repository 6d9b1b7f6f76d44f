/*
 * Maps the File menu's six import and export commands onto the file chooser, one format each.
 * Every one of them returns true, even when a chooser is already open and nothing new starts. Any
 * other command returns false, so the caller can run it.
 */
#include "app/file_commands.hpp"

#include "app/file_chooser.hpp"
#include "varo_ui/overloaded.hpp"

#include <variant>

namespace zellix {

bool run_file_menu_command(OperationRequests& operations, std::string& status_message, const WorkbookView& view,
                           const MenuCommand& command)
{
    // Only exports need the view, which is used to suggest the file name.
    const auto import = [&](SpreadsheetFormat format) {
        start_import_picker(operations, status_message, format);
        return true;
    };
    const auto export_to = [&](SpreadsheetFormat format) {
        start_export_picker(operations, status_message, view, format);
        return true;
    };
    // The generic lambda catches every other command alternative and reports it as not handled.
    return std::visit(varo_ui::Overloaded{
                          [&](const menu_command::ImportCsv&) { return import(SpreadsheetFormat::Csv); },
                          [&](const menu_command::ImportXlsx&) { return import(SpreadsheetFormat::Xlsx); },
                          [&](const menu_command::ImportOds&) { return import(SpreadsheetFormat::Ods); },
                          [&](const menu_command::ExportCsv&) { return export_to(SpreadsheetFormat::Csv); },
                          [&](const menu_command::ExportXlsx&) { return export_to(SpreadsheetFormat::Xlsx); },
                          [&](const menu_command::ExportOds&) { return export_to(SpreadsheetFormat::Ods); },
                          [](const auto&) { return false; },
                      },
                      command);
}

} // namespace zellix
