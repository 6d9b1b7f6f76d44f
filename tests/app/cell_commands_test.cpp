/*
 * Drives the cell-writing and fill commands against a live ZellixApp and document, then reads back
 * what the document stores. Each test builds an Open, whose DocumentChanges joins the app and the
 * document. Commands write through those changes: raw() and format() reread the first sheet from
 * the document on every call, while app.grid holds the caches the commands refresh. Comparing the
 * document's heads before and after a command tells whether it wrote anything at all.
 */
#include "app/cell_commands.hpp"
#include "app/zellix_app.hpp"
#include "base/a1.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

// An open application over the sample workbook, without files or threads.
// Its first sheet fills A1:G12; the tests write from column J on.
struct Open {
    ZellixApp app;
    automerge::Document doc;
    // Declared after app and doc: members are built in declaration order, so both exist before
    // changes is built.
    DocumentChanges changes{app, doc};

    Open()
    {
        app.persistence.screenshot_mode = true;
        app.poll(doc);
        app.poll(doc);
    }

    // Rereads the whole first sheet on every call, so each read sees every write so far.
    SheetContents sheet() const { return read_sheet_contents(doc, *doc_existing_sheet_map(doc, 0), 0); }
    // An empty string means nothing is stored, so a cleared cell reads the same as one never
    // written.
    std::string raw(const std::string& a1) const
    {
        const auto at = parse_a1(a1);
        const SheetContents contents = sheet();
        const std::string* found = contents.raw.find({at->col, at->row});
        return found != nullptr ? *found : std::string();
    }
    std::optional<NumberFormat> format(const std::string& a1) const
    {
        const auto at = parse_a1(a1);
        const SheetContents contents = sheet();
        const NumberFormat* found = contents.formats.find({at->col, at->row});
        return found != nullptr ? std::optional<NumberFormat>(*found) : std::nullopt;
    }
    // All pairs go to one commit_cell_writes call, so the whole batch is stored or refused
    // together.
    void type(const std::vector<std::pair<std::string, std::string>>& cells)
    {
        std::vector<PendingCellEdit> pending;
        for (const auto& [a1, text] : cells) {
            const auto at = parse_a1(a1);
            pending.push_back({text, at->col, at->row});
        }
        commit_cell_writes(app.view, changes, pending);
    }
};

TEST(CommitCellWrites, TypedInputIsStoredWithTheFormatItImplies)
{
    Open o;
    const struct {
        const char* typed;
        const char* raw;
        std::optional<NumberFormat> format;
    } cases[] = {
        {"12", "12", std::nullopt},
        {"12%", "0.12", NumberFormat::percent()},
        {"hello", "hello", NumberFormat::text()},
        {"=J1*2", "=J1*2", std::nullopt},
        {"2024-01-31", "45322", NumberFormat::date(DateFormat::ISO)},
        {"$1,200", "1200", NumberFormat::currency(Currency::USD)},
        {"€5", "5", NumberFormat::currency(Currency::EUR)},
    };
    std::vector<std::pair<std::string, std::string>> typed;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Case i goes to column J, row i, so "=J1*2" lands in J4 and reads J1's 12.
        typed.emplace_back(format_a1(9, static_cast<std::uint32_t>(i)), cases[i].typed);
    }
    // Heads that change after the commit show that it wrote to the document.
    const auto before = o.doc.heads();
    o.type(typed);
    EXPECT_NE(o.doc.heads(), before);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string a1 = format_a1(9, static_cast<std::uint32_t>(i));
        EXPECT_EQ(o.raw(a1), cases[i].raw) << cases[i].typed;
        EXPECT_EQ(o.format(a1), cases[i].format) << cases[i].typed;
    }
    // Refreshed in the same call: the grid shows the formula's value.
    EXPECT_EQ(cell_value_at(o.app.grid, 9, 3), CellValue::number(24));
}

TEST(CommitCellWrites, NothingToCommitDispatchesNothingAndEmptyTextsClear)
{
    Open o;
    const auto before = o.doc.heads();
    // An empty batch leaves the heads as they were, so no empty change is recorded.
    commit_cell_writes(o.app.view, o.changes, {});
    EXPECT_EQ(o.doc.heads(), before);

    o.type({{"J1", "1"}, {"J2", "2"}, {"J3", "3"}});
    // An empty text removes both the stored raw input and the grid's value.
    o.type({{"J1", ""}, {"J2", ""}, {"J3", ""}});
    EXPECT_EQ(o.raw("J1") + o.raw("J2") + o.raw("J3"), "");
    EXPECT_FALSE(cell_value_at(o.app.grid, 9, 0).has_value());
}

TEST(CommitCellWrites, ARefusedCommitChangesNeitherTheDocumentNorTheCaches)
{
    Open o;
    o.type({{"J1", "kept"}});
    const auto before = o.doc.heads();
    const auto values = o.app.grid.values;
    const auto raw = o.app.grid.raw_inputs;
    o.type({{"J1", std::string(32769, 'x')}, {"J2", "also refused"}}); // a text over 32768 bytes
    // The 32769-byte text refuses the whole batch, J2 included. The heads, both grid caches and
    // J1's earlier text stay unchanged.
    EXPECT_EQ(o.doc.heads(), before);
    EXPECT_EQ(o.app.grid.values, values);
    EXPECT_EQ(o.app.grid.raw_inputs, raw);
    EXPECT_EQ(o.raw("J1"), "kept");
}

TEST(FillCommands, FillDownMovesReferencesAndCarriesTheTopFormat)
{
    Open o;
    o.type({{"J1", "=J5+1"}, {"L1", "7%"}});
    select_range(o.app.grid, 9, 0, 11, 3); // J1:L4, K1 empty
    fill_down(o.app.grid, o.app.view, o.changes);
    // J1's reference to J5 moves down one row for each row filled: J6, J7, J8.
    EXPECT_EQ(o.raw("J2"), "=J6+1");
    EXPECT_EQ(o.raw("J3"), "=J7+1");
    EXPECT_EQ(o.raw("J4"), "=J8+1");
    // K1 is empty, so the K cells below it are left empty as well.
    EXPECT_EQ(o.raw("K3"), "");
    EXPECT_EQ(o.raw("L4"), "0.07");
    // "7%" was stored as 0.07 with a percent format, and both the value and the format go down to
    // L4.
    EXPECT_EQ(o.format("L4"), NumberFormat::percent());
    EXPECT_EQ(o.app.persistence.status_message, "Filled down J1:L4");
    EXPECT_EQ(o.app.grid.current_range, (SelectionRange{9, 0, 11, 3}));

    o.type({{"J10", "a"}, {"J11", "b"}});
    select_range(o.app.grid, 9, 9, 10, 10); // J10:K11
    // Column J is copied into K, row by row.
    fill_right(o.app.grid, o.app.view, o.changes);
    EXPECT_EQ(o.raw("K10"), "a");
    EXPECT_EQ(o.raw("K11"), "b");
    EXPECT_EQ(o.app.persistence.status_message, "Filled right J10:K11");
}

TEST(FillCommands, OneRowOrColumnOrTooManyCellsWriteNothing)
{
    Open o;
    const auto before = o.doc.heads();
    // J1:M1 is a single row, so there is nothing below to fill.
    select_range(o.app.grid, 9, 0, 12, 0);
    fill_down(o.app.grid, o.app.view, o.changes);
    EXPECT_EQ(o.app.persistence.status_message, "Select two or more rows to fill down");
    select_range(o.app.grid, 9, 0, 9, 5);
    fill_right(o.app.grid, o.app.view, o.changes);
    EXPECT_EQ(o.app.persistence.status_message, "Select two or more columns to fill right");
    select_range(o.app.grid, 9, 0, 9, 40000); // a column far beyond one action
    fill_down(o.app.grid, o.app.view, o.changes);
    // 40000 cells exceed the 16384 an edit may hold. Across all three refusals, the heads do not
    // change.
    EXPECT_EQ(o.app.persistence.status_message, "Fill down too large: 40000 cells (one edit holds at most 16384)");
    EXPECT_EQ(o.doc.heads(), before);
}

// The fill handle: series of numbers, dates, month names and numbered texts,
// dragged down and right.
TEST(FillCommands, FillHandleExtendsSeriesDownAndRight)
{
    const struct {
        std::vector<std::string> typed;
        std::vector<std::string> filled;
    } series[] = {
        {{"1", "2"}, {"3", "4", "5"}},
        {{"2024-01-31"}, {"45323", "45324", "45325"}},
        {{"Jan", "Mar"}, {"May", "Jul", "Sep"}},
        {{"Item 1"}, {"Item 2", "Item 3", "Item 4"}},
    };
    // Each series runs down column J and also right along row 1. "Jan", "Mar" steps two months,
    // the date's serial steps by one, and "Item 1" counts up.
    for (const bool down : {true, false}) {
        for (const auto& s : series) {
            SCOPED_TRACE(s.typed.front() + (down ? " down" : " right"));
            Open o;
            const auto cell = [&](std::size_t i) {
                const auto at = static_cast<std::uint32_t>(i);
                return down ? format_a1(9, at) : format_a1(9 + at, 0);
            };
            std::vector<std::pair<std::string, std::string>> typed;
            for (std::size_t i = 0; i < s.typed.size(); ++i) {
                typed.emplace_back(cell(i), s.typed[i]);
            }
            o.type(typed);
            const std::size_t n = s.typed.size();
            const auto last = static_cast<std::uint32_t>(n - 1);
            // Selects the typed source cells: n rows down from J1, or n columns right.
            select_range(o.app.grid, 9, 0, down ? 9 : 9 + last, down ? last : 0);
            const auto end = static_cast<std::uint32_t>(n + s.filled.size() - 1);
            // Marks the drag end n + filled - 1 cells from J1. For "1", "2", that is index 4: J5
            // going down, or N1 going right.
            fill_to_cell(o.app.grid, down ? 9 : 9 + end, down ? end : 0);
            fill_selection(o.app.grid, o.app.view, o.changes);
            for (std::size_t i = 0; i < s.filled.size(); ++i) {
                EXPECT_EQ(o.raw(cell(n + i)), s.filled[i]) << i;
            }
            EXPECT_EQ(o.app.persistence.status_message, "Filled J1:" + cell(n + s.filled.size() - 1));
            EXPECT_FALSE(o.app.grid.pending_fill.has_value());
        }
    }
}

TEST(FillCommands, AHandleDragRightFillsEachSourceRowApart)
{
    Open o;
    o.type({{"J1", "1"}, {"K1", "2"}, {"J2", "10"}, {"K2", "20"}});
    // The source is J1:K2 and the target L1:M2. Each row goes on with its own pair: 1, 2 gives 3,
    // 4, and 10, 20 gives 30, 40.
    o.app.grid.pending_fill = PendingFill{{9, 0, 10, 1}, {11, 0, 12, 1}};
    fill_selection(o.app.grid, o.app.view, o.changes);
    EXPECT_EQ(o.raw("L1") + " " + o.raw("M1") + " " + o.raw("L2") + " " + o.raw("M2"), "3 4 30 40");
    // The selection grows to cover both the source and the target.
    EXPECT_EQ(o.app.grid.current_range, (SelectionRange{9, 0, 12, 1}));
}

} // namespace
} // namespace zellix
