/*
 * Checks the command list that build_action_specs derives from the view and the grid: which verbs
 * appear, their order and labels, and the actions they encode. OneSheet writes a one-sheet
 * workbook from A1 and raw-text pairs, marks it open and refreshes the application's caches. Its
 * action() rebuilds the list on every call, invokes the named spec with no arguments and decodes
 * the payload back into a ZellixAction, so each comparison sees the current selection. The later
 * tests cover AutoSum's walk up a column, fills, format commands over overlapping ranges, a
 * size-bounded action that the executor refuses, a missing active sheet and the palette's
 * ordering.
 */
#include "app/command_list.hpp"

#include "actions/action_json.hpp"
#include "actions/action_specs.hpp"
#include "actions/fresh_uuid.hpp"
#include "app/resource_listing.hpp"
#include "app_test_support.hpp"
#include "doc/doc_settings.hpp"
#include "doc/document_action.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "grid/grid_selection.hpp"
#include "varo_actions/executor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zellix {
namespace {

using namespace app_test;

using Cells = std::vector<std::pair<std::string, std::string>>;

// An open application over one sheet whose cells are given in A1 form.
struct OneSheet {
    ZellixApp app;
    automerge::Document doc;
    // A fresh identity per instance, which the expected actions compare against.
    std::string sheet_id = fresh_uuid();

    explicit OneSheet(const Cells& cells = {})
    {
        edit(doc, [&](automerge::Transaction& tx) {
            written(doc_add_sheet(tx, "Sheet1", sheet_id));
            for (const auto& [a1, raw] : cells) {
                written(set_cell_by_a1(tx, 0, a1, raw));
            }
        });
        // Marked open and refreshed so the view and the grid read the sheet just written.
        app.persistence.workbook_open = true;
        refresh_after_change(app, doc);
    }

    // The first spec with this verb, or null.
    const ActionSpec* command(const CommandContext& context, const std::string& verb) const
    {
        const auto found = std::find_if(context.commands.begin(), context.commands.end(),
                                        [&](const ActionSpec& spec) { return spec.verb == verb; });
        return found != context.commands.end() ? &*found : nullptr;
    }

    // Rebuilds the list each time, so the action follows the current selection; a missing verb
    // records a failure and gives a default action.
    ZellixAction action(const std::string& verb) const
    {
        const CommandContext context = build_action_specs(app.view, app.grid);
        const ActionSpec* spec = command(context, verb);
        EXPECT_NE(spec, nullptr) << verb;
        if (spec == nullptr) {
            return {};
        }
        const HandlerResult encoded = spec->invoke({});
        EXPECT_TRUE(encoded.ok());
        return *deserialize_action(varo_actions::action::payload_text(encoded.value()));
    }
};

std::vector<std::string> verbs_of(const std::vector<ActionSpec>& specs)
{
    std::vector<std::string> verbs;
    for (const ActionSpec& spec : specs) {
        verbs.push_back(spec.verb);
    }
    return verbs;
}

TEST(CommandList, CommandsInOrderWithTheirLabels)
{
    OneSheet s(Cells{{"C3", "4"}});
    // Columns 1 to 2 and rows 1 to 3 select B2:C4.
    select_range(s.app.grid, 1, 1, 2, 3); // B2:C4, active C4 under a number
    const CommandContext context = build_action_specs(s.app.view, s.app.grid);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"insert-column-chart", "Create column chart from selection"},
        {"insert-line-chart", "Create line chart from selection"},
        {"comment-selection", "Comment on selection"},
        {"sum-selection", "Sum selection"},
        {"insert-row-active", "Insert row above"},
        {"delete-row-active", "Delete row"},
        {"insert-column-active", "Insert column left"},
        {"delete-column-active", "Delete column"},
        {"format-currency", "Format as currency"},
        {"format-percent", "Format as percent"},
        {"clear-format", "Clear formatting"},
        {"fill-down", "Fill down"},
        {"fill-right", "Fill right"},
        {"autosum-active", "AutoSum column"},
        {"go-to-cell", "Go to cell\xe2\x80\xa6"},
        {"toggle-formula-view", "Show formulas"},
    };
    ASSERT_EQ(context.commands.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(context.commands[i].verb, expected[i].first) << i;
        EXPECT_EQ(context.commands[i].label, expected[i].second) << i;
        // Only the two delete commands are marked destructive.
        EXPECT_EQ(context.commands[i].is_destructive,
                  expected[i].first == "delete-row-active" || expected[i].first == "delete-column-active")
            << i;
    }
    ASSERT_TRUE(context.active);
    EXPECT_EQ(context.active->sheet_id, s.sheet_id);
    EXPECT_EQ(context.active->selection, "B2:C4");
    std::vector<std::string> range = verbs_of(context.commands);
    // Range commands are all commands except the last two, go-to-cell and toggle-formula-view.
    range.resize(range.size() - 2);
    EXPECT_EQ(verbs_of(context.active->range_commands), range);

    // Sums go in the row under the range, row index 4 (row 5): B5 and C5.
    EXPECT_EQ(s.action("sum-selection"),
              ZellixAction(ZellixAction::SetCells{0, s.sheet_id,
                                                  {{1, 4, "=SUM(B2:B4)", std::nullopt}, {2, 4, "=SUM(C2:C4)", std::nullopt}}}));
    // Row index 3 and column index 2 are those of the active cell, C4.
    EXPECT_EQ(s.action("insert-row-active"), ZellixAction(ZellixAction::InsertRow{0, s.sheet_id, 3}));
    EXPECT_EQ(s.action("delete-column-active"), ZellixAction(ZellixAction::DeleteColumn{0, s.sheet_id, 2}));
    const auto chart = std::get<ZellixAction::PutChart>(s.action("insert-line-chart").value);
    // The chart covers the selection's bounds, B2:C4 as 1, 1 to 2, 3.
    EXPECT_EQ((std::vector<std::uint32_t>{chart.c0, chart.r0, chart.c1, chart.r1}),
              (std::vector<std::uint32_t>{1, 1, 2, 3}));
    EXPECT_EQ(chart.kind, "line");
    EXPECT_EQ(chart.title, "Selection chart");
    // Fresh identities at every build.
    EXPECT_NE(std::get<ZellixAction::PutChart>(s.action("insert-line-chart").value).chart_id, chart.chart_id);

    s.app.grid.formula_view = true;
    EXPECT_EQ(build_action_specs(s.app.view, s.app.grid).commands.back().label, "Hide formulas");
}

TEST(CommandList, AutoSumWalksUpOverNumbersAndFormulas)
{
    // Numbers may carry spaces or an exponent (" 1e3 "), a leading dot or sign ("-.5"); "inf",
    // "NaN" and "1,000" are texts.
    OneSheet s(Cells{{"A1", "5"}, {"A2", "=A1*2"}, {"A4", "7"}, {"A5", "x"}, {"B1", " 1e3 "}, {"B2", "inf"},
                {"B3", "NaN"}, {"B4", "-.5"}, {"C1", "1,000"}, {"C2", "3"}});
    const struct {
        std::string active;
        std::optional<std::string> formula;
    } cases[] = {
        {"A3", "=SUM(A1:A2)"}, {"A5", "=SUM(A4:A4)"}, {"A6", std::nullopt}, {"A1", std::nullopt},
        // The words inf and nan are texts, as formulas read them.
        {"B5", "=SUM(B4:B4)"}, {"B2", "=SUM(B1:B1)"}, {"B4", std::nullopt}, {"C3", "=SUM(C2:C2)"},
        {"D2", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto cell = parse_a1(c.active);
        select_cell(s.app.grid, cell->col, cell->row);
        const CommandContext context = build_action_specs(s.app.view, s.app.grid);
        const ActionSpec* spec = s.command(context, "autosum-active");
        ASSERT_EQ(spec != nullptr, c.formula.has_value()) << c.active;
        if (spec != nullptr) {
            EXPECT_EQ(s.action("autosum-active"),
                      ZellixAction(ZellixAction::SetCell{0, s.sheet_id, cell->col, cell->row, *c.formula, std::nullopt}))
                << c.active;
        }
    }
}

TEST(CommandList, FillsCopyTheFirstCellsWithTheirFormats)
{
    OneSheet s(Cells{{"A1", "=B1"}, {"B1", "x"}});
    // A1 gets percent format, which each filled cell copies.
    edit(s.doc, [](automerge::Transaction& tx) { written(set_format_by_a1(tx, 0, "A1", NumberFormatKind::Percent)); });
    refresh_after_change(s.app, s.doc);
    select_range(s.app.grid, 0, 0, 0, 2);
    // Filling A1 down A1:A3 shifts its reference row by row, =B2 and =B3; fill-right over a single
    // column writes no cells.
    EXPECT_EQ(s.action("fill-down"), ZellixAction(ZellixAction::SetCells{
                                         0, s.sheet_id, {{0, 1, "=B2", "percent"}, {0, 2, "=B3", "percent"}}}));
    EXPECT_EQ(s.action("fill-right"), ZellixAction(ZellixAction::SetCells{0, s.sheet_id, {}}));
    select_range(s.app.grid, 0, 0, 2, 0);
    EXPECT_EQ(s.action("fill-down"), ZellixAction(ZellixAction::SetCells{0, s.sheet_id, {}}));
    EXPECT_EQ(s.action("fill-right"), ZellixAction(ZellixAction::SetCells{
                                          0, s.sheet_id, {{1, 0, "=C1", "percent"}, {2, 0, "=D1", "percent"}}}));
}

TEST(CommandList, FormatCommandsCoverEverySelectedCellOnce)
{
    OneSheet s;
    edit(s.doc, [](automerge::Transaction& tx) {
        written(doc_write_settings(tx, make_doc_settings(Currency::EUR, std::nullopt, std::nullopt)));
    });
    refresh_after_change(s.app, s.doc);
    select_range(s.app.grid, 0, 0, 1, 0);
    // B1 is in both ranges yet appears once in each action, and currency takes the document's
    // euro.
    add_selection_range(s.app.grid, 1, 0, 1, 1);
    EXPECT_EQ(s.action("format-currency"),
              ZellixAction(ZellixAction::SetFormats{
                  0, s.sheet_id, {{0, 0, "currency:EUR"}, {1, 0, "currency:EUR"}, {1, 1, "currency:EUR"}}}));
    EXPECT_EQ(s.action("clear-format"),
              ZellixAction(ZellixAction::SetFormats{0, s.sheet_id, {{0, 0, "general"}, {1, 0, "general"}, {1, 1, "general"}}}));
}

// A selection larger than one action may write lists a bounded action that
// validation refuses.
TEST(CommandList, AHugeSelectionGivesARefusedActionOfBoundedSize)
{
    OneSheet s(Cells{{"A1", "1"}});
    // The whole sheet, 16384 columns by 1048576 rows.
    select_range(s.app.grid, 0, 0, 16383, 1048575);
    const CommandContext context = build_action_specs(s.app.view, s.app.grid);
    EXPECT_EQ(context.active->selection, "A1:XFD1048576");
    varo_actions::action::ActionRegistry registry;
    register_action_decoder(registry);
    for (const std::string verb : {"format-percent", "fill-down", "fill-right"}) {
        const HandlerResult encoded = s.command(context, verb)->invoke({});
        ASSERT_TRUE(encoded.ok());
        // The encoded action stays under 4 MiB (4 << 20 bytes) however large the selection.
        EXPECT_LT(encoded.value().payload.size(), std::size_t{4} << 20) << verb;
        varo_actions::executor::LocalTransport transport;
        const auto report = varo_actions::executor::dispatch_encoded(registry, s.doc, encoded.value(), transport, {});
        ASSERT_FALSE(report.ok()) << verb;
        // The executor refuses it, leaving the document unchanged.
        EXPECT_EQ(report.error().display_text(), "too many cells in one action") << verb;
    }
}

TEST(CommandList, WithoutAnActiveSheetTheListHasNoActivePart)
{
    OneSheet s;
    // No sheet has index 5, so the list has no active part; commands still encode, with an empty
    // sheet id.
    s.app.view.active_sheet = 5;
    const CommandContext context = build_action_specs(s.app.view, s.app.grid);
    EXPECT_FALSE(context.active);
    EXPECT_EQ(std::get<ZellixAction::InsertRow>(s.action("insert-row-active").value).sheet_id, "");
}

TEST(CommandList, ThePaletteOrderPutsGoToCellFirst)
{
    OneSheet s;
    std::vector<FlatAction> flat = varo_actions::resource::flatten(collect_resources(s.app.view, s.app.grid, s.doc));
    std::vector<std::string> before;
    for (const FlatAction& action : flat) {
        if (action.verb != "go-to-cell") {
            before.push_back(action.resource_id + " " + action.verb);
        }
    }
    // A stable sort keeps equal keys in their order, so only go-to-cell moves, to the front, and
    // the rest match their order before the sort.
    std::stable_sort(flat.begin(), flat.end(),
                     [](const FlatAction& a, const FlatAction& b) { return command_order_key(a) < command_order_key(b); });
    EXPECT_EQ(flat[0].verb, "go-to-cell");
    std::vector<std::string> after;
    for (std::size_t i = 1; i < flat.size(); ++i) {
        after.push_back(flat[i].resource_id + " " + flat[i].verb);
    }
    EXPECT_EQ(after, before);
    // The sheet resource has no edit action, so the lookup finds none.
    const FlatAction* edit_chart = find_edit_flat_action(flat, "zellix.sheet:" + s.sheet_id);
    EXPECT_EQ(edit_chart, nullptr);
}

} // namespace
} // namespace zellix
