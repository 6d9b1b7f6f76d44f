/*
 * Tests the command palette widget on actions flattened from a small resource tree. Entries are
 * built from flat actions, and typed text, keys, presses and wheel steps go in through
 * handle_event via the widget_test helpers. The list shown is read through rows(), which indexes
 * entries(). Activation leaves one PendingRequest to be taken, entries with an argument first open
 * a prompt, and while the palette is open its rows are exposed as control bindings for automation.
 */
#include "varo_ui_widgets/command_palette.hpp"

#include <string>
#include <vector>

#include "widget_events.hpp"

#include <gtest/gtest.h>

namespace varo_ui::widget::command_palette {
namespace {

using namespace widget_test;
namespace resource = varo_actions::resource;

// Action handler that encodes the value argument's text as bytes, or nothing when the argument is
// absent.
resource::HandlerResult encoded(const varo_actions::params::ActionArgs& args)
{
    const std::string text = args.text("value").value_or("");
    return varo_actions::action::EncodedAction{"test.action", std::vector<std::uint8_t>(text.begin(), text.end())};
}

// A workbook with a command list, two sheets and a chart, flattened the
// way the application fills its palette.
std::vector<resource::FlatAction> flat_actions()
{
    // The tests rely on the flattened order: go-to-cell at 0, sum-selection at 1,
    // delete-row-active at 2 and the chart's edit at 6, with the sheets' actions in the order
    // Budget, then Notes.
    resource::Resource workbook("wb", "workbook", "Workbook");
    // go-to-cell's input is required, while import-csv's is optional (the last field); the prompt
    // tests use both.
    workbook.with_action(resource::ActionSpec::operation("go-to-cell", "Go to cell\xE2\x80\xA6", {"test.op", 2}, encoded)
                             .with_input({"value", "Cell reference", "e.g. B12", true}));
    workbook.with_action(resource::ActionSpec::action("sum-selection", "Sum selection", encoded));
    workbook.with_action(resource::ActionSpec::action("delete-row-active", "Delete row", encoded).destructive());
    workbook.with_action(resource::ActionSpec::operation("import-csv", "Import CSV", {"test.op", 1}, encoded)
                             .with_input({"path", "Direct spreadsheet path", "path (omit to use the system file picker)", false}));
    resource::Resource budget("sheet:1", "sheet", "Budget");
    budget.with_action(resource::ActionSpec::action("rename", "Rename sheet", encoded).with_input({"value", "Name", "sheet name\xE2\x80\xA6", true}));
    budget.with_action(resource::ActionSpec::action("delete", "Delete sheet", encoded).destructive());
    // The chart is Budget's child, so its edit follows Budget's own actions.
    resource::Resource chart("chart:1", "chart", "R\xC3\xA9sum\xC3\xA9 chart");
    chart.with_action(resource::ActionSpec::action("edit", "Edit chart", encoded).with_input({"value", "Title", "Current: x", true}));
    budget.with_child(std::move(chart));
    resource::Resource notes("sheet:2", "sheet", "Notes");
    notes.with_action(resource::ActionSpec::action("rename", "Rename sheet", encoded).with_input({"value", "Name", "sheet name\xE2\x80\xA6", true}));
    notes.with_action(resource::ActionSpec::action("delete", "Delete sheet", encoded).destructive());
    workbook.with_child(std::move(budget)).with_child(std::move(notes));
    return resource::flatten({workbook});
}

CommandPalette filled_palette()
{
    CommandPalette palette = CommandPalette::commands();
    for (const resource::FlatAction& action : flat_actions()) {
        palette.push(CommandEntry::from_flat_action(action));
    }
    return palette;
}

std::vector<std::string> listed(const CommandPalette& palette)
{
    std::vector<std::string> out;
    // Each shown row is formatted as label @resource_label, in the order rows() lists them.
    for (std::size_t row : palette.rows()) {
        const CommandEntry& entry = palette.entries()[row];
        out.push_back(entry.label + " @" + entry.resource_label);
    }
    return out;
}

TEST(CommandEntry, CarriesTheResourceVerbAndArgumentOfItsAction)
{
    const std::vector<resource::FlatAction> actions = flat_actions();
    // actions[0] is go-to-cell. Its input becomes an ArgumentInput whose fourth field is empty.
    const CommandEntry go = CommandEntry::from_flat_action(actions[0]);
    EXPECT_EQ(go.resource_id, "wb");
    EXPECT_EQ(go.verb, "go-to-cell");
    EXPECT_EQ(go.label, "Go to cell\xE2\x80\xA6");
    ASSERT_TRUE(go.argument.has_value());
    EXPECT_EQ(*go.argument, (ArgumentInput{"value", "Cell reference", "e.g. B12", "", true}));
    const CommandEntry remove = CommandEntry::from_flat_action(actions[2]);
    EXPECT_TRUE(remove.destructive);
    EXPECT_FALSE(remove.argument.has_value());
}

// Entries written over the old ones are found by their own texts, and
// keep nothing of the entry they replace.
TEST(CommandPalette, RefilledEntriesReplaceTheOldOnesWholly)
{
    const std::vector<resource::FlatAction> actions = flat_actions();
    CommandPalette palette = filled_palette();
    palette.open();
    type_text(palette, "selection"); // the old entries' keys are made
    ASSERT_EQ(listed(palette), (std::vector<std::string>{"Sum selection @Workbook"}));

    // Fewer entries: a destructive one without an argument where go-to-cell
    // (with one) was, the chart's edit where "Sum selection" was.
    const std::vector<std::size_t> picked{2, 6};
    // refill resizes the list to the given count and hands each entry to the callback to overwrite
    // in place; here actions[2] and actions[6] end up at 0 and 1.
    palette.refill(picked.size(), [&](CommandEntry& entry, std::size_t i) {
        const resource::FlatAction& action = actions[picked[i]];
        entry.assign_action(resource::Resource(action.resource_id, action.resource_kind, action.resource_label), action.spec);
    });
    ASSERT_EQ(palette.entries().size(), 2u);
    for (std::size_t i = 0; i < picked.size(); ++i) {
        EXPECT_EQ(palette.entries()[i], CommandEntry::from_flat_action(actions[picked[i]])) << i;
    }
    // Neither Delete row nor Edit chart contains selection.
    EXPECT_EQ(listed(palette), std::vector<std::string>{}) << "the filter stays, over the new entries";
    // Ctrl+A selects the query, so the next typing replaces it.
    palette.handle_event(chord('a'), control);
    type_text(palette, "row");
    EXPECT_EQ(listed(palette), (std::vector<std::string>{"Delete row @Workbook"}));

    // More entries than before.
    palette.refill(actions.size(), [&](CommandEntry& entry, std::size_t i) {
        const resource::FlatAction& action = actions[i];
        entry.assign_action(resource::Resource(action.resource_id, action.resource_kind, action.resource_label), action.spec);
    });
    EXPECT_EQ(listed(palette), (std::vector<std::string>{"Delete row @Workbook"}));
    // Refilled from all actions, the entries equal those of a freshly filled palette.
    EXPECT_EQ(palette.entries(), filled_palette().entries());
}

TEST(CommandPalette, FiltersAsTheUserTypesWithTheBestMatchesFirst)
{
    CommandPalette palette = filled_palette();
    EXPECT_FALSE(palette.is_open());
    EXPECT_FALSE(palette.handle_event(typed("x"), none)) << "a closed palette takes nothing";
    palette.open();
    // An empty query lists every entry.
    EXPECT_EQ(palette.rows().size(), palette.entries().size());

    type_text(palette, "DEL");
    EXPECT_EQ(listed(palette), (std::vector<std::string>{"Delete row @Workbook", "Delete sheet @Budget", "Delete sheet @Notes"}));
    // The query is now DEL sh no. Only the Notes sheet's delete still matches, with its resource
    // label supplying no.
    type_text(palette, " sh no");
    EXPECT_EQ(listed(palette), (std::vector<std::string>{"Delete sheet @Notes"}));
    palette.handle_event(chord('a'), control);
    type_text(palette, "resume");
    EXPECT_EQ(listed(palette), (std::vector<std::string>{"Edit chart @R\xC3\xA9sum\xC3\xA9 chart"}))
        << "accents and case do not matter, and resource labels count";
    palette.handle_event(chord('a'), control);
    // Rename sheet and Delete sheet both have sheet as a later word, so they fall in the second
    // group and keep palette order: Budget's rename and delete come before Notes'.
    type_text(palette, "sheet");
    // Labels starting with the query, then labels with a word starting so,
    // then matches elsewhere; each group in the palette's order.
    EXPECT_EQ(listed(palette), (std::vector<std::string>{"Rename sheet @Budget", "Delete sheet @Budget",
                                                         "Rename sheet @Notes", "Delete sheet @Notes"}));
    palette.handle_event(chord('a'), control);
    type_text(palette, "chart");
    EXPECT_EQ(listed(palette).front(), "Edit chart @R\xC3\xA9sum\xC3\xA9 chart");
    // Appended to chart, zzz matches nothing, so there is no row to activate and no request.
    type_text(palette, "zzz");
    EXPECT_TRUE(palette.rows().empty());
    EXPECT_FALSE(palette.activate_selected());
    EXPECT_FALSE(palette.has_pending_request());

    // Backspacing widens the list again; reopening starts afresh.
    for (int i = 0; i < 3; ++i) {
        // Three backspaces take chartzzz back to chart, which lists only the chart's edit.
        palette.handle_event(key(NamedKey::backspace), none);
    }
    EXPECT_EQ(palette.rows().size(), 1u);
    palette.close();
    palette.open();
    EXPECT_EQ(palette.query(), "");
    EXPECT_EQ(palette.rows().size(), palette.entries().size());
}

TEST(CommandPalette, CursorMovesWrapsAndFindsRowsUnderThePointer)
{
    CommandPalette palette = filled_palette();
    const std::size_t count = palette.entries().size();
    ASSERT_GT(count, CommandPalette::visible_rows);
    palette.open();
    // The panel sits at (100, 50) at its desired size; the row_at checks below measure from there.
    palette.move_panel_rect(Rect::from_origin_size({100, 50}, palette.desired_size()));

    EXPECT_EQ(palette.cursor(), 0u);
    palette.handle_event(key(NamedKey::arrow_up), none);
    EXPECT_EQ(palette.cursor(), count - 1) << "up from the first row wraps to the last";
    // The list scrolls so that the wrapped cursor is shown on the last page.
    EXPECT_EQ(palette.first_visible_row(), count - CommandPalette::visible_rows);
    palette.handle_event(key(NamedKey::arrow_down), none);
    EXPECT_EQ(palette.cursor(), 0u);
    EXPECT_EQ(palette.first_visible_row(), 0u);
    palette.handle_event(key(NamedKey::page_down), none);
    // Page down moves the cursor by visible_rows.
    EXPECT_EQ(palette.cursor(), CommandPalette::visible_rows);
    palette.set_cursor(1000);
    // set_cursor clamps to the last row.
    EXPECT_EQ(palette.cursor(), count - 1);
    palette.set_cursor(0);

    // Rows are 36 high from 58 below the panel's top, inset 6 at the sides.
    EXPECT_EQ(palette.row_at({110, 50 + 58 + 1}), 0u);
    // y offset 58 + 72 + 35 is the last pixel line of row 2, which spans 72 to 107 below the rows'
    // top.
    EXPECT_EQ(palette.row_at({640, 50 + 58 + 36 * 2 + 35}), 2u);
    // x 103 lies in the 6-wide inset to the left of the rows.
    EXPECT_EQ(palette.row_at({103, 50 + 58 + 1}), std::nullopt) << "the panel's margin";
    EXPECT_EQ(palette.row_at({110, 50 + 20}), std::nullopt) << "the filter field";
    EXPECT_EQ(palette.row_at({110, 50 + 58 + 36 * 8 + 1}), std::nullopt) << "below the shown rows";
    // The wheel scrolls the list; rows under the pointer follow.
    palette.handle_event(WheelEvent{LineDelta{0, -3}, {}}, none);
    EXPECT_EQ(palette.first_visible_row(), count - CommandPalette::visible_rows);
    // Row hit tests follow the scroll: the top shown row is now entry count - visible_rows.
    EXPECT_EQ(palette.row_at({110, 50 + 58 + 1}), count - CommandPalette::visible_rows);
    // 400 pixels the other way scrolls back to the top.
    palette.handle_event(WheelEvent{PixelDelta{0, 400}, {}}, none);
    EXPECT_EQ(palette.first_visible_row(), 0u);

    palette.close();
    // A closed palette hits no rows.
    EXPECT_EQ(palette.row_at({110, 50 + 58 + 1}), std::nullopt);
}

TEST(CommandPalette, ActivationLeavesExactlyOneRequestAndCloses)
{
    CommandPalette palette = filled_palette();
    palette.open();
    type_text(palette, "sum");
    // Enter runs the selected row, which is the only match for sum.
    palette.handle_event(key(NamedKey::enter), none);
    EXPECT_FALSE(palette.is_open());
    const std::optional<app::PendingRequest> request = palette.take_pending_request();
    ASSERT_TRUE(request.has_value());
    // A request names the resource id, the verb, the arguments, and palette as its source.
    EXPECT_EQ(*request, (app::PendingRequest{"wb", "sum-selection", {}, "palette"}));
    // Taking the request clears it, so a second take finds none.
    EXPECT_FALSE(palette.take_pending_request().has_value());

    // A press on a row runs that row.
    palette.open();
    palette.move_panel_rect(Rect::from_origin_size({0, 0}, palette.desired_size()));
    // With the panel at the origin, y 58 + 72 + 10 falls in row 2 of the unfiltered list,
    // delete-row-active. A press runs that destructive entry straight away, like any other.
    EXPECT_TRUE(palette.handle_event(press(40, 58 + 36 * 2 + 10), none));
    EXPECT_EQ(palette.take_pending_request(), (app::PendingRequest{"wb", "delete-row-active", {}, "palette"}));
    EXPECT_FALSE(palette.is_open());

    // A press outside the panel closes it without a request; Escape too.
    palette.open();
    // (900, 900) lies outside the panel.
    palette.handle_event(press(900, 900), none);
    EXPECT_FALSE(palette.is_open());
    palette.open();
    palette.handle_event(key(NamedKey::escape), none);
    EXPECT_FALSE(palette.is_open());
    EXPECT_FALSE(palette.has_pending_request());
}

TEST(CommandPalette, EntriesWithAnArgumentAskForItFirst)
{
    CommandPalette palette = filled_palette();
    palette.open();
    type_text(palette, "go to");
    // Activating an entry with an argument opens its prompt and returns true, but leaves no
    // request yet. Automation bindings are withheld while the prompt is open.
    EXPECT_TRUE(palette.activate_selected());
    ASSERT_TRUE(palette.is_prompting());
    EXPECT_EQ(palette.prompt_entry()->verb, "go-to-cell");
    EXPECT_FALSE(palette.has_pending_request());
    EXPECT_TRUE(palette.control_action_bindings().empty());

    // A required argument left blank runs nothing; Escape goes back to the
    // list with the filter kept.
    EXPECT_FALSE(palette.activate_selected());
    palette.handle_event(key(NamedKey::escape), none);
    EXPECT_TRUE(palette.is_open());
    EXPECT_FALSE(palette.is_prompting());
    EXPECT_EQ(palette.query(), "go to");

    // Enter on the kept filter selects go-to-cell again and reopens the prompt; b12 then fills it.
    palette.handle_event(key(NamedKey::enter), none);
    type_text(palette, "b12");
    palette.handle_event(key(NamedKey::enter), none);
    EXPECT_FALSE(palette.is_open());
    app::PendingRequest expected{"wb", "go-to-cell", {{"value", "b12"}}, "palette"};
    EXPECT_EQ(palette.take_pending_request(), expected);

    // An optional argument may stay empty: the request then goes without it.
    palette.open();
    type_text(palette, "import");
    // The first activation opens the prompt, and the second submits it empty.
    palette.activate_selected();
    palette.activate_selected();
    EXPECT_EQ(palette.take_pending_request(), (app::PendingRequest{"wb", "import-csv", {}, "palette"}));
}

TEST(CommandPalette, OpensDirectlyOnAnArgumentPrompt)
{
    CommandPalette palette = filled_palette();
    const std::size_t entries = palette.entries().size();
    const std::vector<resource::FlatAction> actions = flat_actions();
    const auto edit = std::find_if(actions.begin(), actions.end(), [](const auto& a) { return a.verb == "edit"; });
    // actions[1] is sum-selection, which has no argument.
    EXPECT_FALSE(palette.open_action_argument(CommandEntry::from_flat_action(actions[1]), "x"))
        << "an entry without an argument cannot prompt";
    EXPECT_FALSE(palette.is_open());

    // The given text becomes the prompt's initial value.
    ASSERT_TRUE(palette.open_action_argument(CommandEntry::from_flat_action(*edit), "Q1 | line | A1:B3"));
    EXPECT_TRUE(palette.is_prompting());
    EXPECT_EQ(palette.entries().size(), entries) << "the list is left as it was";
    type_text(palette, "Sales"); // replaces the selected initial text
    palette.handle_event(key(NamedKey::enter), none);
    app::PendingRequest expected{"chart:1", "edit", {{"value", "Sales"}}, "palette"};
    EXPECT_EQ(palette.take_pending_request(), expected);

    palette.open_action_argument(CommandEntry::from_flat_action(*edit), "x");
    // Escape on a prompt opened from the list returns to the list, but on this one it closes the
    // palette.
    palette.handle_event(key(NamedKey::escape), none);
    EXPECT_FALSE(palette.is_open()) << "Escape closes a prompt opened directly";
}

TEST(CommandPalette, BindsTheListedRowsForAutomationWhileOpen)
{
    CommandPalette palette = filled_palette();
    EXPECT_TRUE(palette.control_action_bindings().empty());
    palette.open();
    type_text(palette, "sheet");
    // sheet lists four rows. Only the two deletes need no argument, so only they get bindings.
    const std::vector<app::ControlActionBinding> bindings = palette.control_action_bindings();
    // Renames need their argument; the deletes can run as they are.
    ASSERT_EQ(bindings.size(), 2u);
    // A control_id is varo.palette: followed by the resource id, # and the verb.
    EXPECT_EQ(bindings[0], (app::ControlActionBinding{"varo.palette:sheet:1#delete", "sheet:1", "delete"}));
    EXPECT_EQ(bindings[1].control_id, "varo.palette:sheet:2#delete");

    // clear empties the rows, so no bindings remain.
    palette.clear();
    EXPECT_TRUE(palette.rows().empty());
    EXPECT_TRUE(palette.control_action_bindings().empty());
}

TEST(CommandPalette, DesiredSizeFollowsWhatIsShown)
{
    CommandPalette palette = filled_palette();
    palette.open();
    // full shows visible_rows rows, since there are more entries than that; sum sel shows one.
    const Size full = palette.desired_size();
    type_text(palette, "sum sel");
    const Size one = palette.desired_size();
    type_text(palette, "zzz");
    EXPECT_EQ(palette.desired_size(), one) << "an empty list keeps a row for its message";
    EXPECT_EQ(full.width, one.width);
    // Rows are 36 high, so the difference is 36 for each shown row beyond the first.
    EXPECT_EQ(full.height - one.height, 36.0 * (CommandPalette::visible_rows - 1));
    palette.handle_event(chord('a'), control);
    type_text(palette, "go to");
    palette.activate_selected();
    // The argument prompt asks for less height than the full list.
    EXPECT_LT(palette.desired_size().height, full.height);
}

} // namespace
} // namespace varo_ui::widget::command_palette
