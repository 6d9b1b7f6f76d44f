// The screenshot mode: one named scene of the application drawn into a PNG
// file, without a window, from a fresh application over a fresh document
// that opens the sample workbook. A shot is the same on every machine: it
// reads neither the user's settings nor the user's clipboard nor a
// workbook file.

#include "app/screenshot_mode.hpp"

#include "app/cell_commands.hpp"
#include "app/clipboard_commands.hpp"
#include "app/entry.hpp"
#include "app/frame_update.hpp"
#include "app/menu_commands.hpp"
#include "app/menus/toolbar_menu.hpp"
#include "app/palette_commands.hpp"
#include "app/persistence_replies.hpp"
#include "app/sample_workbook.hpp"
#include "app/sheet_tabs.hpp"
#include "atomic_file/atomic_file.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"
#include "varo_clipboard/clipboard.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/permissions.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zellix {

namespace {

using SceneFunction = void (*)(ZellixApp&, automerge::Document&);
using Scene = std::function<void(ZellixApp&, automerge::Document&)>;

// Columns and rows of the scenes' cells, zero-based.
constexpr std::uint32_t col_a = 0, col_b = 1, col_c = 2, col_d = 3, col_e = 4, col_f = 5;
// Rows are numbered from 1, as in A1 references. Example: row_of(10) is index 9.
constexpr std::uint32_t row_of(std::uint32_t number) { return number - 1; }

void open_toolbar_menu(ZellixApp& app, ToolbarMenu menu)
{
    // The chrome holds a single open panel, so this replaces whatever was open. The redraw flag
    // asks for a new frame.
    app.chrome.open_panel = menu;
    app.redraw = true;
}

void status_in_pill(ZellixApp& app, std::string message)
{
    // The message goes into the persistence status, which update_status_line in compose_shot reads
    // into the pill.
    app.persistence.status_message = std::move(message);
    show_status_pill(app.status);
}


void docsettings_scene(ZellixApp& app, automerge::Document&)
{
    app.chrome.open_panel = SettingsPanel{};
    app.redraw = true;
}

// Opens the editor on whatever cell is selected once the sample workbook has opened.
void editing_scene(ZellixApp& app, automerge::Document&) { begin_cell_edit(app.grid); }

void pointmode_scene(ZellixApp& app, automerge::Document&)
{
    // Builds C10's formula "=B2+C2" by pointing at B2 and C2 in point mode, not by typing the
    // references.
    select_cell(app.grid, col_c, row_of(10));
    begin_cell_edit(app.grid, "=");
    point_insert_reference_no_drag(app.grid, col_b, row_of(2));
    editor_insert_text(app.grid, "+");
    point_insert_reference_no_drag(app.grid, col_c, row_of(2));
}

void summary_scene(ZellixApp& app, automerge::Document&)
{
    // A single-column range B2:B6, whose summary the status pill shows.
    select_range(app.grid, col_b, row_of(2), col_b, row_of(6));
    show_status_pill(app.status);
}

void multiselect_scene(ZellixApp& app, automerge::Document&)
{
    select_range(app.grid, col_b, row_of(2), col_b, row_of(6));
    // E2:E7 is added as a second range, so the pill summarises a selection of two ranges.
    add_selection_range(app.grid, col_e, row_of(2), col_e, row_of(7));
    show_status_pill(app.status);
}

void tabmenu_scene(ZellixApp& app, automerge::Document&) { open_tab_menu(app.chrome, 0); }

void fbarselect_scene(ZellixApp& app, automerge::Document&)
{
    select_cell(app.grid, col_e, row_of(2));
    begin_cell_edit(app.grid);
    // The caret is set to 5, and the second call with `true` extends the selection from 5 to 10
    // inside the formula bar text.
    set_editor_caret(app.grid, 5, false);
    set_editor_caret(app.grid, 10, true);
}

void commandpalette_scene(ZellixApp& app, automerge::Document& document)
{
    open_command_palette(app.chrome, app.view, app.grid, document);
}

// A drag of the fill handle of the range to the cell, then its release.
void fill_with_handle(ZellixApp& app, automerge::Document& document, std::uint32_t c0, std::uint32_t r0,
                      std::uint32_t c1, std::uint32_t r1, std::uint32_t last_row)
{
    // The whole seed range is selected first, because the fill handle belongs to the selection.
    select_range(app.grid, c0, r0, c1, r1);
    fill_to_cell(app.grid, c1, last_row);
    DocumentChanges changes{app, document};
    // The release writes the filled cells through `changes`.
    fill_selection(app.grid, app.view, changes);
}

void fillseries_scene(ZellixApp& app, automerge::Document& document)
{
    // Headers go in row 15 and seeds in rows 16 and 17: two numbers for Count, and single cells
    // for Weekday and Task.
    const std::vector<PendingCellEdit> cells{
        {"Fill demo", col_a, row_of(15)}, {"Count", col_b, row_of(15)}, {"Weekday", col_c, row_of(15)},
        {"Task", col_d, row_of(15)},      {"1", col_b, row_of(16)},     {"2", col_b, row_of(17)},
        {"Mon", col_c, row_of(16)},       {"Task 1", col_d, row_of(16)},
    };
    DocumentChanges changes{app, document};
    commit_cell_writes(app.view, changes, cells);
    // Column B is filled from a two-cell seed, and columns C and D from one cell each, all down to
    // row 21.
    fill_with_handle(app, document, col_b, row_of(16), col_b, row_of(17), row_of(21));
    fill_with_handle(app, document, col_c, row_of(16), col_c, row_of(16), row_of(21));
    fill_with_handle(app, document, col_d, row_of(16), col_d, row_of(16), row_of(21));
    // The shot ends with B16:B21 selected, so the filled Count column is highlighted.
    select_range(app.grid, col_b, row_of(16), col_b, row_of(21));
}

void scrollbars_scene(ZellixApp& app, automerge::Document&) { scroll_by(app.grid, 540, 260); }

void pasteformula_scene(ZellixApp& app, automerge::Document& document)
{
    select_cell(app.grid, col_e, row_of(2));
    // Copies E2's formula into the in-process clipboard that compose_shot forced, not the user's.
    copy_selection(app.grid, app.clipboard, app.persistence.status_message, false);
    select_cell(app.grid, col_f, row_of(2));
    DocumentChanges changes{app, document};
    // Pastes into F2, so the copied formula lands one column to the right.
    paste_clipboard(app.grid, app.view, app.clipboard, changes);
    select_cell(app.grid, col_f, row_of(2));
    // Reads the pasted cell into the caches before the frame is composed.
    refresh_after_change(app, document);
}

void loading_scene(ZellixApp& app, automerge::Document&) { app.status.loading_shown = true; }

void error_scene(ZellixApp& app, automerge::Document&)
{
    status_in_pill(app, "Excel import failed: the workbook is password protected");
}

void conflict_scene(ZellixApp& app, automerge::Document&)
{
    status_in_pill(app, "Budget was updated by a collaborator; showing the latest value");
}

void reducedmotion_scene(ZellixApp& app, automerge::Document&)
{
    app.set_reduced_motion(true);
    status_in_pill(app, "Changes saved");
}

void annotations_scene(ZellixApp& app, automerge::Document& document)
{
    DocumentChanges changes{app, document};
    add_sample_annotations(app.view, app.status, changes);
}

struct NamedScene {
    std::string_view name;
    SceneFunction apply;
};

// The count 17 must match the entries. "charts" and "comments" both run the same annotations
// scene.
constexpr std::array<NamedScene, 17> scenes{{
    {"docsettings", docsettings_scene},
    {"editing", editing_scene},
    {"pointmode", pointmode_scene},
    {"summary", summary_scene},
    {"multiselect", multiselect_scene},
    {"tabmenu", tabmenu_scene},
    {"fbarselect", fbarselect_scene},
    {"commandpalette", commandpalette_scene},
    {"fillseries", fillseries_scene},
    {"scrollbars", scrollbars_scene},
    {"pasteformula", pasteformula_scene},
    {"loading", loading_scene},
    {"error", error_scene},
    {"conflict", conflict_scene},
    {"reducedmotion", reducedmotion_scene},
    {"charts", annotations_scene},
    {"comments", annotations_scene},
}};

// The scene of that exact name: a toolbar menu open, or one of the others;
// none for no name or an unknown one.
Scene scene_named(const std::optional<std::string>& name)
{
    if (!name) {
        // No scene name means the freshly opened workbook is drawn as it is.
        return nullptr;
    }
    // Toolbar menus are tried before the table, so a toolbar scene name wins over a table entry of
    // the same name.
    for (const ToolbarMenu menu : toolbar_menus) {
        if (toolbar_menu_table(menu).scene == *name) {
            // The menu is captured by value, because the loop variable ends with the loop.
            return [menu](ZellixApp& app, automerge::Document&) { open_toolbar_menu(app, menu); };
        }
    }
    for (const NamedScene& scene : scenes) {
        if (scene.name == *name) {
            return scene.apply;
        }
    }
    return nullptr;
}

bool env_is(const char* name, std::initializer_list<std::string_view> values)
{
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return false;
    }
    for (const std::string_view candidate : values) {
        // The comparison is exact and case-sensitive. Example: "TRUE" does not match "true".
        if (candidate == value) {
            return true;
        }
    }
    return false;
}

} // namespace

varo_ui::theme::Theme shot_theme_from_environment()
{
    if (env_is("VARO_SHOTS_THEME", {"light"})) {
        return varo_ui::theme::Theme::light();
    }
    if (env_is("VARO_SHOTS_THEME", {"high-contrast"})) {
        return varo_ui::theme::Theme::high_contrast();
    }
    // Dark is used when the variable is unset or holds any other value.
    return varo_ui::theme::Theme::dark();
}

bool shot_reduced_motion_from_environment() { return env_is("VARO_SHOTS_REDUCE_MOTION", {"1", "true", "yes"}); }

ShotFrame compose_shot(const varo_ui::shot::ShotRequest& request, const varo_ui::text_render::TextRenderer* text)
{
    ShotFrame frame;
    // The request's size wins, and default_shot_size applies only when it has none.
    frame.size = request.size.value_or(default_shot_size);
    // Scenes copy and paste: never through the user's clipboard, and never
    // with what an earlier shot of this process left there.
    varo_ui::text_selection::force_in_process_clipboard(true);
    // Empties the in-process clipboard, so a scene that pastes sees nothing from an earlier shot
    // in this process.
    varo_ui::text_selection::clipboard_copy("");

    frame.app = std::make_unique<ZellixApp>();
    ZellixApp& app = *frame.app;
    // Set before anything else. It also makes before_exit return at once, so a shot never saves a
    // workbook.
    app.persistence.screenshot_mode = true;
    const Scene scene = scene_named(request.scene);
    frame.theme = shot_theme_from_environment();
    if (request.text_scale) {
        // The text scale multiplies the theme's sizes, and it is applied after the environment's
        // theme is chosen.
        frame.theme = frame.theme.with_text_scale(static_cast<double>(*request.text_scale));
    }
    app.set_reduced_motion(shot_reduced_motion_from_environment());
    const varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();
    const varo_ui::permissions::PermissionContext permissions = varo_ui::permissions::PermissionContext::permissive();
    (void)permissions; // the scenes ask for nothing a permission guards
    // Used only when the caller passes no text renderer.
    const varo_ui::text_render::TextRenderer platform_text = varo_ui::text_render::make_text_renderer();
    frame.state = std::make_unique<varo_ui::state::State>();
    automerge::Document& document = frame.state->document;

    // The sample workbook opens before the first update, so that the update
    // does not read the user's locale setting while it waits for a workbook:
    // a shot looks the same on every machine.
    app.persistence.load_started = true;
    // Called with no file, so the fresh document opens the sample workbook.
    finish_document_open(app.persistence, app.view, app.grid, document, std::nullopt);
    // Polled once, so the view reads the opened workbook before the scene touches it.
    app.poll(document);
    if (scene != nullptr) {
        // The scene runs after the open, so its selections and edits apply to the sample sheets.
        scene(app, document);
    }
    // What the next update would do first: the status line follows the
    // scene's selection and message (the active cell's format among them).
    update_status_line(app.view, app.grid, app.persistence.status_message, app.status);
    const varo_ui::Size logical{static_cast<double>(frame.size.width), static_cast<double>(frame.size.height)};
    // The logical size is drawn at scale factor 1.0, so the picture's pixels equal the requested
    // size.
    varo_ui::frame::compose(app, varo_ui::frame::FrameInputs{logical, 1.0f, frame.theme, text != nullptr ? *text : platform_text, presence, {}},
                            frame.scene);
    return frame;
}

varo_ui::shot::ShotResult render_shot(const varo_ui::shot::ShotRequest& request)
{
    if (!request.output) {
        return varo_ui::shot::NoOutput{};
    }
    // The app and document live in `frame` until this function returns, after the picture is
    // written.
    const ShotFrame frame = compose_shot(request);

    std::error_code ignored; // the write below reports a folder it cannot create
    std::filesystem::create_directories(request.output->parent_path(), ignored);
    varo_ui::offscreen::OffscreenRenderer renderer(frame.size.width, frame.size.height);
    renderer.render_resilient(frame.scene, frame.theme.colors.canvas);
    const std::vector<std::uint8_t> png = renderer.encode_png();
    // An empty buffer counts as an encoding failure, and no file is written.
    if (png.empty()) {
        return varo_ui::shot::ShotFailed{"the picture could not be encoded as PNG"};
    }
    // The file is written whole or not at all, and its error message becomes the failure's text.
    if (const atomic_file::Status written = atomic_file::write_creating_parent(*request.output, png); !written) {
        return varo_ui::shot::ShotFailed{written.error().message};
    }
    std::printf("zellix: wrote shot to %s\n", request.output->string().c_str());
    std::fflush(stdout);
    return varo_ui::shot::Written{};
}

} // namespace zellix
