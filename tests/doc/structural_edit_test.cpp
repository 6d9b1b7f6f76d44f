// Inserting and deleting rows and columns: where cells and anchors go, and a
// whole sheet after each edit compared with the same content entered
// directly in its new place.

#include "apply_test_support.hpp"

#include "doc/anchor_shift.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/structural_edit.hpp"
#include "formula/evaluator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zellix {
namespace {

using A = ZellixAction;
using test::uuid;

// Each helper names one edit by axis, kind and zero-based index, so insert_row(1) inserts at index
// 1 and pushes the old second row down; that is the case labelled "insert row 2" below.
constexpr StructuralEdit insert_row(std::uint32_t at) { return {GridAxis::Rows, EditKind::Insert, at}; }
constexpr StructuralEdit delete_row(std::uint32_t at) { return {GridAxis::Rows, EditKind::Delete, at}; }
constexpr StructuralEdit insert_column(std::uint32_t at) { return {GridAxis::Columns, EditKind::Insert, at}; }
constexpr StructuralEdit delete_column(std::uint32_t at) { return {GridAxis::Columns, EditKind::Delete, at}; }

// The two corner cells of an anchor, kept in the order given rather than sorted, so a case can
// feed reversed corners. The defaulted equality lets EXPECT_EQ compare whole results.
struct Corners {
    std::uint32_t c0, r0, c1, r1;
    friend bool operator==(const Corners&, const Corners&) = default;
};

// Wraps the corners in a chart whose id, title and kind are fixed fillers, runs shifted_chart on
// it and keeps only the new corners; nullopt means the edit removed the chart.
std::optional<Corners> chart_after(const StructuralEdit& edit, Corners c)
{
    const auto shifted = shifted_chart(edit, Chart{"id", "t", ChartKind::Column, c.c0, c.r0, c.c1, c.r1});
    return shifted ? std::optional<Corners>({shifted->c0, shifted->r0, shifted->c1, shifted->r1}) : std::nullopt;
}

// Works like chart_after for a comment thread, whose other fields are fillers; nullopt means the
// edit removed the thread.
std::optional<Corners> thread_after(const StructuralEdit& edit, Corners c)
{
    const auto shifted = shifted_thread(edit, CommentThread{"id", "a", "b", c.c0, c.r0, c.c1, c.r1, true, {}});
    return shifted ? std::optional<Corners>({shifted->c0, shifted->r0, shifted->c1, shifted->r1}) : std::nullopt;
}

TEST(StructuralEdit, CellsMoveOrDrop)
{
    struct Case {
        StructuralEdit edit;
        CellAddress cell;
        std::optional<CellAddress> expected;
    };
    // Cells are {column, row}. insert_row(3) leaves row 2 alone and moves row 3, the row at the
    // index itself, down to 4. delete_row(3) drops row 3, pulls row 4 up to 3 and leaves row 2
    // alone. Column edits do the same on the first coordinate.
    const Case cases[] = {
        {insert_row(3), {5, 2}, CellAddress{5, 2}},  {insert_row(3), {5, 3}, CellAddress{5, 4}},
        {delete_row(3), {5, 3}, std::nullopt},       {delete_row(3), {5, 4}, CellAddress{5, 3}},
        {delete_row(3), {5, 2}, CellAddress{5, 2}},  {insert_column(0), {0, 9}, CellAddress{1, 9}},
        {delete_column(2), {2, 0}, std::nullopt},    {delete_column(2), {7, 1}, CellAddress{6, 1}},
    };
    for (const Case& c : cases) {
        // The streamed address tells which case failed, since all cases run in one test.
        EXPECT_EQ(moved_cell(c.edit, c.cell), c.expected) << c.cell.col << "," << c.cell.row;
    }
}

TEST(StructuralEdit, ChartAnchors)
{
    struct Case {
        StructuralEdit edit;
        Corners before;
        std::optional<Corners> after;
    };
    // A chart moves each corner like a cell and is dropped when either corner lies on a deleted
    // line: delete_row(4) on rows 4..9 gives nullopt, while rows 2..9 shrink to 2..8.
    // insert_row(3) on rows 0..5 moves only the far corner, giving 0..6. After delete_column(0),
    // columns 3 and 1 come back ordered as 0..2.
    const Case cases[] = {
        {insert_row(0), {1, 0, 2, 5}, Corners{1, 1, 2, 6}},
        {insert_row(3), {1, 0, 2, 5}, Corners{1, 0, 2, 6}},
        {insert_row(3), {1, 5, 2, 1}, Corners{1, 1, 2, 6}}, // corners come back ordered
        {delete_row(4), {0, 4, 3, 9}, std::nullopt},
        {delete_row(4), {0, 9, 3, 4}, std::nullopt},
        {delete_row(4), {0, 2, 3, 9}, Corners{0, 2, 3, 8}},
        {delete_row(4), {0, 9, 3, 2}, Corners{0, 2, 3, 8}},
        {delete_column(0), {0, 0, 0, 3}, std::nullopt},
        {delete_column(0), {3, 0, 1, 3}, Corners{0, 0, 2, 3}},
        {insert_column(2), {2, 0, 2, 0}, Corners{3, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chart_after(c.edit, c.before), c.after) << c.before.c0 << " " << c.before.r0;
    }
}

TEST(StructuralEdit, ThreadAnchors)
{
    struct Case {
        StructuralEdit edit;
        Corners before;
        std::optional<Corners> after;
    };
    // Unlike a chart, a thread survives losing one corner and collapses onto the other corner,
    // moved as a cell. B5:D9 after delete_row(4) loses (1,4) and keeps (3,8), which becomes (3,7).
    // A thread is dropped only when both corners are deleted, as with B5:D5, or column B alone.
    // With neither corner deleted it shrinks like a chart, so B3:D9 becomes B3:D8.
    const Case cases[] = {
        {delete_row(4), {1, 4, 3, 4}, std::nullopt},        // B5:D5
        {delete_row(4), {1, 4, 3, 8}, Corners{3, 7, 3, 7}}, // B5:D9 becomes D8
        {delete_row(4), {1, 2, 3, 4}, Corners{1, 2, 1, 2}}, // B3:D5 becomes B3
        {delete_row(4), {1, 8, 3, 4}, Corners{1, 7, 1, 7}}, // stored reversed: the corner left is B9, now B8
        {delete_row(4), {1, 2, 3, 8}, Corners{1, 2, 3, 7}},
        {delete_column(1), {1, 0, 1, 5}, std::nullopt},
        {delete_column(1), {1, 0, 4, 5}, Corners{3, 5, 3, 5}},
        {delete_column(1), {0, 0, 1, 5}, Corners{0, 0, 0, 0}},
        {insert_column(1), {0, 0, 1, 5}, Corners{0, 0, 2, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thread_after(c.edit, c.before), c.after) << c.before.c0 << " " << c.before.r0;
    }
}

// ---------------------------------------------------------------- documents

const std::string sheet_id = uuid(1);
// Fixed ids, so a sheet built directly can match an edited one field for field.
const std::string chart_a = uuid(20);
const std::string chart_b = uuid(21);
const std::string thread_a = uuid(30);
const std::string thread_b = uuid(31);
// Id of the only reply, which sheet_with adds under thread_b alone.
const std::string reply_b = uuid(32);

// Everything sheet_with enters: the cells in one SetCells action, then each chart and each thread
// as its own action.
struct Content {
    std::vector<CellWrite> cells;
    std::vector<A::PutChart> charts;
    std::vector<A::PutComment> threads;
};

// Title and kind are fixed, so two charts differ only in id and corners.
A::PutChart chart(const std::string& id, Corners c)
{
    return {.sheet_id = sheet_id, .chart_id = id, .title = "Chart", .kind = "column", .c0 = c.c0, .r0 = c.r0,
            .c1 = c.c1, .r1 = c.r1};
}

// Author and body are fixed, so two threads differ only in id and corners.
A::PutComment thread(const std::string& id, Corners c)
{
    return {.sheet_id = sheet_id, .comment_id = id, .c0 = c.c0, .r0 = c.r0, .c1 = c.c1, .r1 = c.r1, .author = "Ann",
            .body = "Note"};
}

// A sheet holding `content`, entered directly with one action per part.
automerge::Document sheet_with(const Content& content)
{
    automerge::Document doc;
    test::apply_ok(doc, A::AddSheet{"Data", sheet_id});
    test::apply_ok(doc, A::SetCells{.sheet_id = sheet_id, .cells = content.cells});
    for (const auto& c : content.charts) {
        test::apply_ok(doc, c);
    }
    for (const auto& t : content.threads) {
        test::apply_ok(doc, t);
        // The original sheet and every expected sheet that keeps thread_b hold the same reply
        // under it.
        if (t.comment_id == thread_b) {
            test::apply_ok(doc, A::ReplyComment{.sheet_id = sheet_id, .comment_id = thread_b, .reply_id = reply_b,
                                                .author = "Bo", .body = "Agreed"});
        }
    }
    return doc;
}

// The parts of a sheet the edit tests compare, each as read back from the document.
struct SheetState {
    SheetContents contents;
    std::vector<Chart> charts;
    std::vector<CommentThread> threads;
};

SheetState state_of(const automerge::Document& doc)
{
    // Reads the first sheet of the existing list; the optionals are dereferenced without a check,
    // so the document must already hold a sheet.
    const auto sheet = doc_get_object(doc, *doc_existing_sheets_list(doc), 0, automerge::ObjType::map);
    return {read_sheet_contents(doc, *sheet, 0), read_sheet_charts(doc, *sheet), read_sheet_comments(doc, *sheet)};
}

template <typename T>
void expect_same_cells(const CellMap<T>& actual, const CellMap<T>& expected, const char* what)
{
    // Keys and values are compared as ordered sequences, so equal maps must also list their cells
    // in the same order; `what` names the part that differed.
    EXPECT_TRUE(std::ranges::equal(actual.keys(), expected.keys())) << what << ": different cells";
    EXPECT_TRUE(std::ranges::equal(actual.values(), expected.values())) << what << ": different values";
}

// A1 10, A2 20, A3 =A1+A2, A4 =SUM(A1:A3), B1 =$A$2*2, B2 5 (percent),
// C3 =B2+A4 (number), D1 label (text), C1 only a format; a chart on A1:B4
// and one on C3:D3; a thread on A2 and one with a reply on B1:C3.
const Content original = {
    {{0, 0, "10", {}},
     {0, 1, "20", {}},
     {0, 2, "=A1+A2", {}},
     {0, 3, "=SUM(A1:A3)", {}},
     {1, 0, "=$A$2*2", {}},
     {1, 1, "5", "percent"},
     {2, 2, "=B2+A4", "number"},
     {3, 0, "label", "text"},
     {2, 0, "", "currency:EUR"}},
    {chart(chart_a, {0, 0, 1, 3}), chart(chart_b, {2, 2, 3, 2})},
    {thread(thread_a, {0, 1, 0, 1}), thread(thread_b, {1, 0, 2, 2})},
};

// One edit: a label for SCOPED_TRACE, the action applied to the original, and the content the
// edited sheet must equal.
struct EditCase {
    const char* label;
    ZellixAction action;
    Content expected;
};

std::vector<EditCase> edit_cases()
{
    // Traces from `original`. Inserting at row 1 moves A2 to A3, rewrites =A1+A2 to =A1+A3, widens
    // A1:A3 to A1:A4 and moves even the absolute $A$2. Deleting row 1 turns references to the
    // removed row into #REF!, but a range only loses that row, so SUM(A1:A3) becomes SUM(A1:A2);
    // thread_a on A2 goes and chart_a shrinks. Deleting column A drops chart_a, whose corner A1
    // lay there, and shifts the rest one column left.
    return {
        {"insert row 2",
         A::InsertRow{.sheet_id = sheet_id, .at = 1},
         {{{0, 0, "10", {}},
           {0, 2, "20", {}},
           {0, 3, "=A1+A3", {}},
           {0, 4, "=SUM(A1:A4)", {}},
           {1, 0, "=$A$3*2", {}},
           {1, 2, "5", "percent"},
           {2, 3, "=B3+A5", "number"},
           {3, 0, "label", "text"},
           {2, 0, "", "currency:EUR"}},
          {chart(chart_a, {0, 0, 1, 4}), chart(chart_b, {2, 3, 3, 3})},
          {thread(thread_a, {0, 2, 0, 2}), thread(thread_b, {1, 0, 2, 3})}}},
        {"delete row 2",
         A::DeleteRow{.sheet_id = sheet_id, .at = 1},
         {{{0, 0, "10", {}},
           {0, 1, "=A1+#REF!", {}},
           {0, 2, "=SUM(A1:A2)", {}},
           {1, 0, "=#REF!*2", {}},
           {2, 1, "=#REF!+A3", "number"},
           {3, 0, "label", "text"},
           {2, 0, "", "currency:EUR"}},
          {chart(chart_a, {0, 0, 1, 2}), chart(chart_b, {2, 1, 3, 1})},
          {thread(thread_b, {1, 0, 2, 1})}}},
        {"insert column B",
         A::InsertColumn{.sheet_id = sheet_id, .at = 1},
         {{{0, 0, "10", {}},
           {0, 1, "20", {}},
           {0, 2, "=A1+A2", {}},
           {0, 3, "=SUM(A1:A3)", {}},
           {2, 0, "=$A$2*2", {}},
           {2, 1, "5", "percent"},
           {3, 2, "=C2+A4", "number"},
           {4, 0, "label", "text"},
           {3, 0, "", "currency:EUR"}},
          {chart(chart_a, {0, 0, 2, 3}), chart(chart_b, {3, 2, 4, 2})},
          {thread(thread_a, {0, 1, 0, 1}), thread(thread_b, {2, 0, 3, 2})}}},
        {"delete column A",
         A::DeleteColumn{.sheet_id = sheet_id, .at = 0},
         {{{0, 0, "=#REF!*2", {}},
           {0, 1, "5", "percent"},
           {1, 2, "=A2+#REF!", "number"},
           {2, 0, "label", "text"},
           {1, 0, "", "currency:EUR"}},
          {chart(chart_b, {1, 2, 2, 2})},
          {thread(thread_b, {0, 0, 1, 2})}}},
    };
}

TEST(StructuralEdit, SheetMatchesTheSameContentEnteredInItsNewPlace)
{
    // Built once; every case forks from it, so each edit starts from the untouched original.
    const automerge::Document base = sheet_with(original);
    const SheetState before = state_of(base);
    // Values before any edit, used below to check that a row insertion carries each value along
    // intact.
    const SheetValues values_before = evaluate_sheet_values(before.contents.raw);
    for (const EditCase& c : edit_cases()) {
        SCOPED_TRACE(c.label);
        automerge::Document edited = base.fork();
        test::apply_ok(edited, c.action);
        const SheetState actual = state_of(edited);
        // The expected sheet is entered from scratch, so differences in stored form show up, not
        // only differences in values.
        const SheetState expected = state_of(sheet_with(c.expected));
        expect_same_cells(actual.contents.raw, expected.contents.raw, "raw");
        expect_same_cells(actual.contents.formats, expected.contents.formats, "formats");
        EXPECT_EQ(actual.charts, expected.charts);
        EXPECT_EQ(actual.threads, expected.threads);

        const SheetValues values = evaluate_sheet_values(actual.contents.raw);
        // Evaluating both sheets checks that the rewritten formulas compute what the directly
        // entered ones do.
        expect_same_cells(values, evaluate_sheet_values(expected.contents.raw), "values");
        // An insertion keeps every value, each at its cell's new place.
        const auto* insert_row_action = std::get_if<A::InsertRow>(&c.action.value);
        if (insert_row_action != nullptr) {
            for (std::size_t i = 0; i < values_before.size(); ++i) {
                const auto moved = moved_cell(insert_row(insert_row_action->at), values_before.key_at(i));
                // Each old address goes through the same insertion; this ASSERT ends the case
                // before the dereferences if the moved cell or its value is missing.
                ASSERT_TRUE(moved && values.find(*moved));
                EXPECT_EQ(*values.find(*moved), values_before.value_at(i));
            }
        }
    }
}

// The old key of a moved cell keeps an entry that readers ignore: "fmt" =
// "general" and nothing else.
TEST(StructuralEdit, DeleteRowLeavesOldKeysHoldingOnlyGeneral)
{
    // A1 refers to A3; deleting row 2 (index 1) moves A3 to A2 and rewrites the reference to =A2.
    automerge::Document doc = sheet_with({{{0, 0, "=A3", {}}, {0, 2, "three", {}}}, {}, {}});
    test::apply_ok(doc, A::DeleteRow{.sheet_id = sheet_id, .at = 1});
    const SheetContents contents = state_of(doc).contents;
    EXPECT_EQ(*contents.raw.find({0, 0}), "=A2");
    EXPECT_EQ(*contents.raw.find({0, 1}), "three");
    // The old A3 key still exists in the document but is not read as a cell, so only two cells
    // count.
    EXPECT_EQ(contents.raw.size(), 2u);

    const auto sheet = doc_get_object(doc, *doc_existing_sheets_list(doc), 0, automerge::ObjType::map);
    const auto cells = doc_get_object(doc, *sheet, "cells", automerge::ObjType::map);
    // cell_key(0, 2) is the key A3 had before the edit, and it must still name a map.
    const auto old_key = doc_get_object(doc, *cells, cell_key(0, 2), automerge::ObjType::map);
    ASSERT_TRUE(old_key);
    EXPECT_EQ(doc.keys(*old_key), std::vector<std::string>{"fmt"});
    EXPECT_EQ(doc_get_text(doc, *old_key, "fmt"), "general");
}

// Content on the grid's last line blocks an insertion; on the line before
// it, the content moves onto the last line.
TEST(StructuralEdit, InsertionStopsAtTheGridsEdge)
{
    // Zero-based index of the grid's last row.
    const std::uint32_t last_row = grid_row_count - 1;
    // The formula starts one row above the last; one insertion at the top puts it on the last row,
    // and its reference A1 follows to A2.
    automerge::Document doc = sheet_with({{{0, last_row - 1, "=A1", {}}}, {}, {}});
    test::apply_ok(doc, A::InsertRow{.sheet_id = sheet_id, .at = 0});
    EXPECT_EQ(*state_of(doc).contents.raw.find({0, last_row}), "=A2");
    // A second insertion would push that cell off the grid, so the action is refused with this
    // text instead of applied.
    EXPECT_EQ(test::refusal_of(test::dispatch(doc, A::InsertRow{.sheet_id = sheet_id, .at = 0})),
              "the last row holds content that would be pushed off the grid");

    // A format alone and a comment anchor count as content too.
    automerge::Document formatted = sheet_with({{{grid_column_count - 1, 0, "", "percent"}}, {}, {}});
    EXPECT_EQ(test::refusal_of(test::dispatch(formatted, A::InsertColumn{.sheet_id = sheet_id, .at = 3})),
              "the last column holds content that would be pushed off the grid");
    // A thread whose second corner is on the last row blocks a row insertion even when the sheet
    // has no cells.
    automerge::Document commented = sheet_with({{}, {}, {thread(thread_a, {0, 0, 0, last_row})}});
    EXPECT_EQ(test::refusal_of(test::dispatch(commented, A::InsertRow{.sheet_id = sheet_id, .at = 3})),
              "the last row holds content that would be pushed off the grid");
    // Deleting the last row then makes room again.
    test::apply_ok(commented, A::DeleteRow{.sheet_id = sheet_id, .at = last_row});
    test::apply_ok(commented, A::InsertRow{.sheet_id = sheet_id, .at = 3});
}

} // namespace
} // namespace zellix
