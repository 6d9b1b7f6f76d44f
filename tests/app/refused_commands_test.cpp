// Commands the document refuses: the status line shows the refusal's own
// text and nothing else moves (document, active sheet, selection, clipboard,
// editor, menus, caches). Refusals come from real limits (the grid's last
// column, a cell's byte limit, names and colours the document rejects,
// chart and comment ids a peer wrote) or from a peer's change merged but not
// yet read (the application still shows a sheet the peer deleted).

#include "event_window.hpp"

#include "app/annotation_commands.hpp"
#include "app/cell_commands.hpp"
#include "app/clipboard_commands.hpp"
#include "app/menu_commands.hpp"
#include "app/sheet_tabs.hpp"
#include "base/a1.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/sheet_list.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "tests/doc/doc_test_support.hpp"
#include "varo_clipboard/clipboard.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zellix {
namespace {

using Window = app_test::EventWindow;
using varo_ui::events::NamedKey;
namespace act = annotation_action;
namespace clip = varo_ui::text_selection;

// Everything a refused command must leave as it was.
struct Observed {
    Heads heads;
    std::uint64_t active_sheet = 0;
    SelectionRange range;
    std::vector<SelectionRange> saved_ranges;
    std::optional<std::string> clipboard_text;
    bool clipboard_cut = false;
    std::optional<std::string> editor_text;
    std::vector<std::string> sheet_names;
    std::vector<std::optional<std::uint32_t>> sheet_colors;
    bool tab_menu_open = false;
    std::optional<ToolbarMenu> open_menu;
    std::size_t charts = 0;
    std::size_t comments = 0;

    bool operator==(const Observed&) const = default;
};

Observed observe(const Window& w)
{
    const ZellixApp& app = w.app;
    Observed seen;
    seen.heads = w.doc.heads();
    seen.active_sheet = app.view.active_sheet;
    seen.range = app.grid.current_range;
    seen.saved_ranges = app.grid.saved_ranges;
    if (app.clipboard) {
        seen.clipboard_text = app.clipboard->text;
        seen.clipboard_cut = app.clipboard->cut;
    }
    if (app.grid.editor) {
        seen.editor_text = app.grid.editor->text;
    }
    seen.sheet_names = app.view.sheet_names;
    seen.sheet_colors = app.view.sheet_colors;
    seen.tab_menu_open = (app.chrome.tab_menu() != nullptr);
    seen.open_menu = app.chrome.open_menu();
    seen.charts = app.view.charts.size();
    seen.comments = app.view.comments.size();
    return seen;
}

void write_cell(Window& w, std::uint64_t sheet, const char* a1, const std::string& raw)
{
    test::edit(w.doc, [&](automerge::Transaction& tx) { test::written(set_cell_by_a1(tx, sheet, a1, raw)); });
    refresh_after_change(w.app, w.doc);
}

void select_a1(Window& w, const char* first, const char* last = nullptr)
{
    const A1Address a = *parse_a1(first);
    const A1Address b = *parse_a1(last != nullptr ? last : first);
    select_range(w.app.grid, a.col, a.row, b.col, b.row);
}

// A formula of exactly the most bytes a cell holds whose reference grows by
// one character when filled down (Z9 to Z10) or right (Z9 to AA9).
std::string formula_at_the_limit()
{
    std::string formula = "=Z9&\"";
    formula.append(32768 - formula.size() - 1, 'x');
    formula += '"';
    return formula;
}

// Three sheets (Budget, Sales, Sheet3) with Sheet3 active; then a peer's
// deletion of Sheet3 is merged and not yet read, so the application still
// shows it.
void sheet3_deleted_by_a_peer(Window& w)
{
    add_sheet(w.app.grid, w.app.view, w.changes);
    ASSERT_EQ(w.app.view.active_sheet, 2u);
    automerge::Document peer = w.doc.fork();
    test::edit(peer, [](automerge::Transaction& tx) { test::written(doc_delete_sheet(tx, 2)); });
    ASSERT_TRUE(w.doc.merge(peer));
    ASSERT_EQ(w.app.view.sheet_names.size(), 3u);
}

// A chart and a comment thread a peer wrote with ids that are not UUIDs.
void annotations_with_foreign_ids(Window& w)
{
    test::edit(w.doc, [](automerge::Transaction& tx) {
        test::written(doc_put_chart(tx, 0, Chart{"c:1", "Peer", ChartKind::Column, 0, 0, 1, 2}));
        test::written(doc_put_comment(tx, 0, CommentThread{"t:1", "Ann", "Check", 1, 2, 1, 2, false, {}}));
    });
    refresh_after_change(w.app, w.doc);
}

struct RefusedCase {
    const char* name;
    std::function<void(Window&)> setup;
    std::function<void(Window&)> run;
    std::string status;
};

TEST(RefusedCommands, ShowTheRefusalAndChangeNothingElse)
{
    const std::string too_large = "cell input is too large";
    const std::string off_grid = "cell coordinate is outside the workbook grid";
    const std::string gone = "sheet identity is missing";
    const std::vector<RefusedCase> cases = {
        {"cut pasted past the last column",
         [](Window& w) {
             select_a1(w, "A1", "B1");
             copy_selection(w.app.grid, w.app.clipboard, w.app.persistence.status_message, true);
             select_a1(w, "XFD1");
         },
         [](Window& w) { paste_clipboard(w.app.grid, w.app.view, w.app.clipboard, w.changes); }, off_grid},
        {"text pasted past the last column",
         [](Window& w) {
             clip::clipboard_copy("a\tb");
             select_a1(w, "XFD3");
         },
         [](Window& w) { paste_clipboard(w.app.grid, w.app.view, w.app.clipboard, w.changes); }, off_grid},
        {"fill down past a cell's limit",
         [](Window& w) {
             write_cell(w, 0, "T30", formula_at_the_limit());
             select_a1(w, "T30", "T31");
         },
         [](Window& w) { fill_down(w.app.grid, w.app.view, w.changes); }, too_large},
        {"fill right past a cell's limit",
         [](Window& w) {
             write_cell(w, 0, "T30", formula_at_the_limit());
             select_a1(w, "T30", "U30");
         },
         [](Window& w) { fill_right(w.app.grid, w.app.view, w.changes); }, too_large},
        {"fill handle past a cell's limit",
         [](Window& w) {
             write_cell(w, 0, "T30", formula_at_the_limit());
             select_a1(w, "T30");
         },
         [](Window& w) {
             // As the release of the drag leaves it: source and target selected.
             w.app.grid.pending_fill = PendingFill{CellRange{19, 29, 19, 29}, CellRange{19, 30, 19, 31}};
             select_a1(w, "T30", "T32");
             fill_selection(w.app.grid, w.app.view, w.changes);
         },
         too_large},
        {"rename to an over-long name",
         [](Window& w) { w.tab_command(1, TabCommand::rename, 0); },
         [](Window& w) {
             w.type(std::string(101, 'n'));
             w.named(NamedKey::enter);
         },
         "sheet name is empty, too long, or contains control characters"},
        {"a colour the tabs do not have",
         [](Window&) {}, [](Window& w) { w.tab_command(0, TabCommand::set_colour, 9); },
         "sheet color is invalid"},
        {"typed cell on a sheet a peer deleted",
         [](Window& w) {
             select_a1(w, "B2");
             sheet3_deleted_by_a_peer(w);
             begin_cell_edit(w.app.grid, std::string("5"));
         },
         [](Window& w) { w.named(NamedKey::enter); }, gone},
        {"format on a sheet a peer deleted",
         [](Window& w) {
             sheet3_deleted_by_a_peer(w);
             select_a1(w, "B2", "C3");
         },
         [](Window& w) { run_menu_command(w.app, w.doc, menu_command::ApplyFormat{NumberFormat::percent()}); }, gone},
        {"clear format on a sheet a peer deleted",
         [](Window& w) { sheet3_deleted_by_a_peer(w); },
         [](Window& w) { run_menu_command(w.app, w.doc, menu_command::ClearFormat{}); }, gone},
        {"duplicate a sheet a peer deleted",
         [](Window& w) { sheet3_deleted_by_a_peer(w); },
         [](Window& w) { w.tab_command(2, TabCommand::duplicate, 0); }, gone},
        {"delete a sheet a peer deleted",
         [](Window& w) { sheet3_deleted_by_a_peer(w); },
         [](Window& w) { w.tab_command(2, TabCommand::remove, 0); }, gone},
        {"move next to a sheet a peer deleted",
         [](Window& w) { sheet3_deleted_by_a_peer(w); },
         [](Window& w) { w.tab_command(0, TabCommand::move_right, 0); },
         "sheet insertion anchor no longer matches"},
        {"insert next to a sheet a peer deleted",
         [](Window& w) { sheet3_deleted_by_a_peer(w); },
         [](Window& w) { w.tab_command(1, TabCommand::insert_after, 0); },
         "sheet insertion anchor no longer matches"},
        {"delete a chart with a foreign id", annotations_with_foreign_ids,
         [](Window& w) {
             handle_annotation_action(w.app.grid, w.app.view, w.app.chrome, w.changes, act::DeleteChart{"c:1"});
         },
         "chart identity is invalid"},
        {"reply to a thread with a foreign id", annotations_with_foreign_ids,
         [](Window& w) {
             handle_annotation_action(w.app.grid, w.app.view, w.app.chrome, w.changes, act::ReplyComment{"t:1"});
         },
         "comment reply payload is invalid"},
        {"resolve a thread with a foreign id", annotations_with_foreign_ids,
         [](Window& w) {
             handle_annotation_action(w.app.grid, w.app.view, w.app.chrome, w.changes, act::SetResolved{"t:1", true});
         },
         "comment identity is invalid"},
        {"delete a thread with a foreign id", annotations_with_foreign_ids,
         [](Window& w) {
             handle_annotation_action(w.app.grid, w.app.view, w.app.chrome, w.changes, act::DeleteComment{"t:1"});
         },
         "comment identity is invalid"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        clip::clipboard_copy("");
        Window w;
        c.setup(w);
        w.app.persistence.status_message = "Ready";
        const Observed before = observe(w);
        c.run(w);
        EXPECT_EQ(w.app.persistence.status_message, c.status);
        EXPECT_TRUE(observe(w) == before);
    }
}

} // namespace
} // namespace zellix
