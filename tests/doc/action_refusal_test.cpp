// Every refusal an action can meet, in one table: the text that wins, and a
// document left exactly as it was (nothing pending in the transaction, the
// same heads after a dispatch). Then the limits accepted at their boundary.

#include "apply_test_support.hpp"

#include "doc/action_limits.hpp"
#include "doc/write_action.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zellix {
namespace {

using A = ZellixAction;
using test::uuid;

const std::string alpha = uuid(1);
const std::string beta = uuid(2);
const std::string gamma_id = uuid(3);
const std::string thread_id = uuid(100);

// Three sheets; Alpha holds a comment thread; Gamma holds a cell in the
// grid's last row and a chart in its last column.
automerge::Document workbook()
{
    automerge::Document doc;
    test::apply_ok(doc, A::AddSheet{"Alpha", alpha});
    test::apply_ok(doc, A::AddSheet{"Beta", beta});
    test::apply_ok(doc, A::AddSheet{"Gamma", gamma_id});
    test::apply_ok(doc, A::PutComment{.sheet_id = alpha, .comment_id = thread_id, .author = "Ann", .body = "Check"});
    test::apply_ok(doc, A::SetCell{.sheet_id = gamma_id, .col = 0, .row = grid_row_count - 1, .raw = "edge"});
    test::apply_ok(doc, A::PutChart{.sheet_id = gamma_id,
                                    .chart_id = uuid(200),
                                    .title = "Edge",
                                    .kind = "line",
                                    .c0 = grid_column_count - 1,
                                    .c1 = grid_column_count - 1,
                                    .r1 = 3});
    return doc;
}

// `count` distinct cells in a block 100 columns wide, each with `raw`.
std::vector<CellWrite> cells(std::size_t count, const std::string& raw = "1")
{
    std::vector<CellWrite> writes;
    writes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        writes.push_back({static_cast<std::uint32_t>(i % 100), static_cast<std::uint32_t>(i / 100), raw, {}});
    }
    return writes;
}

std::vector<FormatWrite> formats(std::size_t count)
{
    std::vector<FormatWrite> writes;
    for (const CellWrite& cell : cells(count)) {
        writes.push_back({cell.col, cell.row, "percent"});
    }
    return writes;
}

// An import of `sheet_count` sheets of `cells_each` cells with fresh identities.
A::ImportSheets import_of(std::size_t sheet_count, std::size_t cells_each, const std::string& raw = "1")
{
    A::ImportSheets import;
    for (std::size_t i = 0; i < sheet_count; ++i) {
        import.sheets.push_back({"Imported " + std::to_string(i), uuid(static_cast<std::uint32_t>(1000 + i)),
                                 cells(cells_each, raw)});
    }
    return import;
}

A::ImportSheets import_with(CellWrite cell)
{
    A::ImportSheets import = import_of(1, 3);
    import.sheets[0].cells.push_back(std::move(cell));
    return import;
}

A::SetCells cells_with(std::size_t at, CellWrite cell, std::size_t count = 10)
{
    std::vector<CellWrite> writes = cells(count);
    writes[at] = std::move(cell);
    return A::SetCells{.sheet_id = alpha, .cells = std::move(writes)};
}

std::string repeated(std::size_t count, char c = 'x')
{
    return std::string(count, c);
}

enum class Start { Workbook, Empty };
// Refusals of the write phase's own lookups: within one apply, validation
// refuses such actions first, so they are reached through write_action.
enum class Phase { Apply, WriteOnly };

struct Refusal {
    std::string label;
    ZellixAction action;
    std::string text;
    Start start = Start::Workbook;
    Phase phase = Phase::Apply;
};

std::vector<Refusal> refusals()
{
    const std::string big = repeated(action_limits::cell_input_bytes);
    std::vector<Refusal> r;
    // ImportSheets
    r.push_back({"import of no sheet", A::ImportSheets{}, "an import must contain between one and 64 sheets"});
    r.push_back({"import of 65 sheets", import_of(65, 1), "an import must contain between one and 64 sheets"});
    {
        A::ImportSheets blank = import_of(2, 1);
        blank.sheets[1].name = " \t";
        r.push_back({"imported sheet name blank", blank,
                     "imported sheet name is empty, too long, or contains control characters"});
    }
    {
        A::ImportSheets plain = import_of(1, 1);
        plain.sheets[0].sheet_id = "Sheet-1";
        r.push_back({"imported identity not a UUID", plain, "new sheet identity is not a UUID"});
    }
    {
        A::ImportSheets taken = import_of(1, 1);
        taken.sheets[0].sheet_id = beta;
        r.push_back({"imported identity taken", taken, "new sheet identity already exists"});
    }
    {
        A::ImportSheets twice = import_of(2, 1);
        twice.sheets[1].sheet_id = twice.sheets[0].sheet_id;
        r.push_back({"import reuses an identity", twice, "an import reuses a sheet identity"});
    }
    r.push_back({"import of 2 x 40000 cells", import_of(2, 40000), "an import has too many populated cells"});
    r.push_back({"import of 65537 cells", import_of(1, 65537), "an import has too many populated cells"});
    r.push_back({"import of 8 MiB and one cell more", import_of(1, 257, big), "imported cell input is too large"});
    r.push_back({"imported cell in column 16384", import_with({grid_column_count, 0, "x", {}}),
                 "imported cell is outside the workbook bounds"});
    r.push_back({"imported cell of 32769 bytes", import_with({0, 50, big + "x", {}}),
                 "imported cell A51 of sheet 'Imported 0' holds more than 32768 bytes, the most a cell can hold"});
    r.push_back({"imported cell format", import_with({0, 50, "x", "Number"}), "imported cell format is invalid"});
    r.push_back({"imported cell twice", import_with({1, 0, "again", {}}),
                 "an imported sheet contains the same cell more than once"});
    // SetCell, SetFormat
    r.push_back({"set cell without identity", A::SetCell{.raw = "1"}, "sheet identity is missing"});
    r.push_back({"set cell on unknown sheet", A::SetCell{.sheet_id = uuid(9), .raw = "1"},
                 "sheet target no longer matches its identity"});
    r.push_back({"set cell on an empty document", A::SetCell{.sheet_id = alpha, .raw = "1"},
                 "sheet target no longer matches its identity", Start::Empty});
    r.push_back({"set cell in column 16384", A::SetCell{.sheet_id = alpha, .col = grid_column_count},
                 "cell coordinate is outside the workbook grid"});
    r.push_back({"set cell in row 1048576", A::SetCell{.sheet_id = alpha, .row = grid_row_count},
                 "cell coordinate is outside the workbook grid"});
    r.push_back({"set cell of 32769 bytes", A::SetCell{.sheet_id = alpha, .raw = big + "x"},
                 "cell input is too large"});
    r.push_back({"set cell format currency", A::SetCell{.sheet_id = alpha, .raw = "1", .fmt = "currency"},
                 "cell format is invalid"});
    r.push_back({"set cell format Number", A::SetCell{.sheet_id = alpha, .raw = "1", .fmt = "Number"},
                 "cell format is invalid"});
    r.push_back({"set cell empty format", A::SetCell{.sheet_id = alpha, .raw = "1", .fmt = ""},
                 "cell format is invalid"});
    r.push_back({"set format outside", A::SetFormat{.sheet_id = alpha, .row = grid_row_count, .fmt = "bad"},
                 "cell coordinate is outside the workbook grid"});
    r.push_back({"set format currency:usd", A::SetFormat{.sheet_id = alpha, .fmt = "currency:usd"},
                 "cell format is invalid"});
    // SetCells, SetFormats
    r.push_back({"set 16385 cells", A::SetCells{.sheet_id = alpha, .cells = cells(16385)},
                 "too many cells in one action"});
    r.push_back({"bad 3rd cell among 20000", cells_with(2, {0, grid_row_count, "x", {}}, 20000),
                 "cell coordinate is outside the workbook grid"});
    r.push_back({"set cells input too large", cells_with(4, {50, 50, big + "x", {}}), "cell input is too large"});
    r.push_back({"set cells format", cells_with(4, {50, 50, "x", "date:iso"}), "cell format is invalid"});
    r.push_back({"set cells twice", cells_with(5, {3, 0, "again", {}}),
                 "the same cell appears more than once in one action"});
    r.push_back({"set formats on unknown sheet", A::SetFormats{.sheet_id = uuid(9), .cells = formats(1)},
                 "sheet target no longer matches its identity"});
    r.push_back({"set 16385 formats", A::SetFormats{.sheet_id = alpha, .cells = formats(16385)},
                 "too many cells in one action"});
    r.push_back({"set formats invalid", A::SetFormats{.sheet_id = alpha, .cells = {{0, 0, "percent"}, {1, 0,
                                                                                                       "Percent"}}},
                 "cell format is invalid"});
    r.push_back({"set formats twice", A::SetFormats{.sheet_id = alpha, .cells = {{0, 0, "percent"}, {0, 0, "text"}}},
                 "the same cell appears more than once in one action"});
    // Sheets
    const std::string sheet_name_text = "sheet name is empty, too long, or contains control characters";
    r.push_back({"add sheet named with spaces", A::AddSheet{"   ", uuid(10)}, sheet_name_text, Start::Empty});
    r.push_back({"add sheet named 101 characters", A::AddSheet{repeated(101), uuid(10)}, sheet_name_text});
    r.push_back({"add sheet name with a tab", A::AddSheet{"Q1\tQ2", uuid(10)}, sheet_name_text});
    r.push_back({"add sheet name with U+0085", A::AddSheet{"Q1\u0085", uuid(10)}, sheet_name_text});
    r.push_back({"add sheet 98 + 2 + 2 spaces", A::AddSheet{"  " + repeated(98) + "  ", uuid(10)}, sheet_name_text});
    r.push_back({"add sheet identity not a UUID", A::AddSheet{"New", "6f1c2a3b-0d4e-4f50-8a61-00000000001"},
                 "new sheet identity is not a UUID", Start::Empty});
    r.push_back({"add sheet identity taken", A::AddSheet{"New", beta}, "new sheet identity already exists"});
    r.push_back({"insert sheet anchors apart",
                 A::InsertSheet{.before_sheet_id = gamma_id, .after_sheet_id = alpha, .name = "New",
                                .new_sheet_id = uuid(10)},
                 "sheet insertion anchor no longer matches"});
    r.push_back({"insert sheet before the first with an after",
                 A::InsertSheet{.before_sheet_id = alpha, .after_sheet_id = gamma_id, .name = "New",
                                .new_sheet_id = uuid(10)},
                 "sheet insertion anchor no longer matches"});
    r.push_back({"insert sheet without anchors", A::InsertSheet{.name = "New", .new_sheet_id = uuid(10)},
                 "sheet insertion anchor no longer matches"});
    r.push_back({"insert sheet after unknown", A::InsertSheet{.after_sheet_id = uuid(9), .name = "New",
                                                              .new_sheet_id = uuid(10)},
                 "sheet insertion anchor no longer matches"});
    r.push_back({"delete unknown sheet", A::DeleteSheet{.sheet_id = uuid(9)},
                 "sheet target no longer matches its identity"});
    r.push_back({"rename with control character", A::RenameSheet{.sheet_id = uuid(9), .name = "a\x7f"},
                 sheet_name_text});
    r.push_back({"rename unknown sheet", A::RenameSheet{.sheet_id = uuid(9), .name = "Fine"},
                 "sheet target no longer matches its identity"});
    r.push_back({"move anchored on itself", A::MoveSheet{.sheet_id = alpha, .before_sheet_id = alpha},
                 "sheet insertion anchor no longer matches"});
    r.push_back({"move after itself", A::MoveSheet{.sheet_id = beta, .after_sheet_id = beta},
                 "sheet insertion anchor no longer matches"});
    r.push_back({"duplicate onto a taken identity", A::DuplicateSheet{.sheet_id = alpha, .new_sheet_id = alpha},
                 "new sheet identity already exists"});
    r.push_back({"duplicate without identity", A::DuplicateSheet{.sheet_id = "", .new_sheet_id = "x"},
                 "sheet identity is missing"});
    r.push_back({"colour 6", A::SetSheetColor{.sheet_id = alpha, .color = 6u}, "sheet color is invalid"});
    // Rows and columns
    r.push_back({"insert row at 1048575", A::InsertRow{.sheet_id = alpha, .at = grid_row_count - 1},
                 "row insertion position is outside the workbook grid"});
    r.push_back({"delete row 1048576", A::DeleteRow{.sheet_id = alpha, .at = grid_row_count},
                 "row is outside the workbook grid"});
    r.push_back({"insert column at 16383", A::InsertColumn{.sheet_id = alpha, .at = grid_column_count - 1},
                 "column insertion position is outside the workbook grid"});
    r.push_back({"delete column 16384", A::DeleteColumn{.sheet_id = alpha, .at = grid_column_count},
                 "column is outside the workbook grid"});
    r.push_back({"insert row under content in the last row", A::InsertRow{.sheet_id = gamma_id, .at = 5},
                 "the last row holds content that would be pushed off the grid"});
    r.push_back({"insert column under a chart in the last column", A::InsertColumn{.sheet_id = gamma_id, .at = 0},
                 "the last column holds content that would be pushed off the grid"});
    r.push_back({"delete row on unknown sheet", A::DeleteRow{.sheet_id = uuid(9)},
                 "sheet target no longer matches its identity"});
    // Charts
    const A::PutChart chart{.sheet_id = alpha, .chart_id = uuid(300), .title = "Sales", .kind = "column", .c1 = 2,
                            .r1 = 9};
    auto chart_with = [&](auto change) {
        A::PutChart changed = chart;
        change(changed);
        return changed;
    };
    r.push_back({"chart on unknown sheet", chart_with([](A::PutChart& c) { c.sheet_id = uuid(9); }),
                 "sheet target no longer matches its identity"});
    r.push_back({"chart title blank", chart_with([](A::PutChart& c) { c.title = " "; }), "chart payload is invalid"});
    r.push_back({"chart title 4097 bytes", chart_with([](A::PutChart& c) { c.title = repeated(4097); }),
                 "chart payload is invalid"});
    r.push_back({"chart kind bar", chart_with([](A::PutChart& c) { c.kind = "bar"; }), "chart payload is invalid"});
    r.push_back({"chart kind Column", chart_with([](A::PutChart& c) { c.kind = "Column"; }),
                 "chart payload is invalid"});
    r.push_back({"chart columns reversed", chart_with([](A::PutChart& c) { c.c0 = 5; c.c1 = 3; }),
                 "chart payload is invalid"});
    r.push_back({"chart past the last row", chart_with([](A::PutChart& c) { c.r1 = grid_row_count; }),
                 "chart payload is invalid"});
    r.push_back({"chart id not a UUID", chart_with([](A::PutChart& c) { c.chart_id = "chart-1"; }),
                 "chart payload is invalid"});
    r.push_back({"delete chart id not a UUID", A::DeleteChart{.sheet_id = alpha, .chart_id = "chart-1"},
                 "chart identity is invalid"});
    // Comments
    const A::PutComment comment{.sheet_id = alpha, .comment_id = uuid(400), .c1 = 1, .r1 = 1, .author = "Ann",
                                .body = "Hi"};
    auto comment_with = [&](auto change) {
        A::PutComment changed = comment;
        change(changed);
        return changed;
    };
    r.push_back({"comment body blank", comment_with([](A::PutComment& c) { c.body = "\u3000"; }),
                 "comment payload is invalid"});
    r.push_back({"comment author 4097 bytes", comment_with([](A::PutComment& c) { c.author = repeated(4097); }),
                 "comment payload is invalid"});
    r.push_back({"comment body with a line feed", comment_with([](A::PutComment& c) { c.body = "two\nlines"; }),
                 "comment payload is invalid"});
    r.push_back({"comment rows reversed", comment_with([](A::PutComment& c) { c.r0 = 2; }),
                 "comment payload is invalid"});
    r.push_back({"comment id not a UUID", comment_with([](A::PutComment& c) { c.comment_id = ""; }),
                 "comment payload is invalid"});
    r.push_back({"reply id not a UUID",
                 A::ReplyComment{.sheet_id = alpha, .comment_id = thread_id, .reply_id = "r1", .author = "Bo",
                                 .body = "Yes"},
                 "comment reply payload is invalid"});
    r.push_back({"reply body blank",
                 A::ReplyComment{.sheet_id = alpha, .comment_id = thread_id, .reply_id = uuid(500), .author = "Bo",
                                 .body = ""},
                 "comment reply payload is invalid"});
    r.push_back({"reply to an unknown thread",
                 A::ReplyComment{.sheet_id = alpha, .comment_id = uuid(9), .reply_id = uuid(500), .author = "Bo",
                                 .body = "Yes"},
                 "comment thread no longer exists"});
    r.push_back({"edit with a control character",
                 A::EditComment{.sheet_id = alpha, .comment_id = thread_id,
                                .body = "bell\a"}, "comment edit payload is invalid"});
    r.push_back({"edit an unknown thread", A::EditComment{.sheet_id = alpha, .comment_id = uuid(9), .body = "New"},
                 "comment thread no longer exists"});
    r.push_back({"delete comment id not a UUID", A::DeleteComment{.sheet_id = alpha, .comment_id = "c"},
                 "comment identity is invalid"});
    r.push_back({"delete an unknown thread", A::DeleteComment{.sheet_id = alpha, .comment_id = uuid(9)},
                 "comment thread no longer exists"});
    r.push_back({"thread on another sheet", A::DeleteComment{.sheet_id = beta, .comment_id = thread_id},
                 "comment thread no longer exists"});
    r.push_back({"resolve id not a UUID", A::SetCommentResolved{.sheet_id = alpha, .comment_id = "c", .resolved = true},
                 "comment identity is invalid"});
    r.push_back({"resolve an unknown thread",
                 A::SetCommentResolved{.sheet_id = alpha, .comment_id = uuid(9), .resolved = true},
                 "comment thread no longer exists"});
    // The write phase alone
    r.push_back({"write to an unknown sheet", A::SetCell{.sheet_id = uuid(9), .raw = "1"},
                 "sheet target no longer exists", Start::Workbook, Phase::WriteOnly});
    r.push_back({"structural edit of an unknown sheet", A::InsertRow{.sheet_id = uuid(9)},
                 "sheet target no longer exists", Start::Workbook, Phase::WriteOnly});
    r.push_back({"move after an unknown sheet", A::MoveSheet{.sheet_id = alpha, .after_sheet_id = uuid(9)},
                 "sheet insertion anchor no longer matches", Start::Workbook, Phase::WriteOnly});
    r.push_back({"edit an unknown thread, write phase", A::EditComment{.sheet_id = alpha, .comment_id = uuid(9)},
                 "comment thread no longer exists", Start::Workbook, Phase::WriteOnly});
    return r;
}

TEST(ActionRefusal, EachRefusalWinsAndLeavesTheDocumentAsItWas)
{
    const automerge::Document built = workbook();
    for (Refusal& refusal : refusals()) {
        SCOPED_TRACE(refusal.label);
        automerge::Document doc = refusal.start == Start::Empty ? automerge::Document() : built.fork();
        const auto heads = doc.heads();
        {
            auto tx = doc.transaction();
            ASSERT_TRUE(tx);
            const auto result = refusal.phase == Phase::Apply ? apply_action(refusal.action, *tx)
                                                              : write_action(*tx, refusal.action);
            EXPECT_EQ(test::refusal_of(result), refusal.text);
            EXPECT_EQ(tx->pending_ops(), 0u) << "a refused action wrote into the document";
            tx->rollback();
        }
        if (refusal.phase == Phase::Apply) {
            EXPECT_EQ(test::refusal_of(test::dispatch(doc, refusal.action)), refusal.text);
        }
        EXPECT_EQ(doc.heads(), heads);
    }
}

struct Accepted {
    std::string label;
    ZellixAction action;
    std::function<void(const automerge::Document&)> check;
};

std::size_t stored_cells(const automerge::Document& doc, const std::string& sheet_id)
{
    return test::sheet_contents(doc, sheet_id).raw.size();
}

TEST(ActionRefusal, LimitsAreInclusive)
{
    const std::string big = repeated(action_limits::cell_input_bytes);
    const std::vector<Accepted> cases = {
        {"16384 cells", A::SetCells{.sheet_id = alpha, .cells = cells(16384)},
         [](const auto& doc) { EXPECT_EQ(stored_cells(doc, alpha), 16384u); }},
        {"16384 formats", A::SetFormats{.sheet_id = alpha, .cells = formats(16384)},
         [](const auto& doc) { EXPECT_EQ(test::sheet_contents(doc, alpha).formats.size(), 16384u); }},
        {"32768 bytes", A::SetCell{.sheet_id = alpha, .raw = big, .fmt = "currency:EUR"},
         [&](const auto& doc) { EXPECT_EQ(*test::sheet_contents(doc, alpha).raw.find({0, 0}), big); }},
        {"64 sheets", import_of(64, 1), [](const auto& doc) { EXPECT_EQ(doc_sheet_count_existing(doc), 3u + 64u); }},
        {"65536 cells", import_of(2, 32768),
         [](const auto& doc) { EXPECT_EQ(stored_cells(doc, uuid(1000)) + stored_cells(doc, uuid(1001)), 65536u); }},
        {"8 MiB of input", import_of(1, 256, big), [](const auto& doc) { EXPECT_EQ(stored_cells(doc, uuid(1000)),
                                                                                   256u); }},
        {"name of 98 characters and a space each side", A::AddSheet{" " + repeated(98) + " ", uuid(10)},
         [](const auto& doc) { EXPECT_TRUE(doc_find_sheet_by_id(doc, uuid(10))); }},
        {"name of 100 two-byte characters", A::AddSheet{[] {
                                                             std::string name;
                                                             for (int i = 0; i < 100; ++i) {
                                                                 name += "\u00e9";
                                                             }
                                                             return name;
                                                         }(),
                                                         uuid(10)},
         [](const auto& doc) { EXPECT_TRUE(doc_find_sheet_by_id(doc, uuid(10))); }},
        {"upper-case identity", A::AddSheet{"Upper", "6F1C2A3B-0D4E-4F50-8A61-0000000000AA"},
         [](const auto& doc) { EXPECT_TRUE(doc_find_sheet_by_id(doc, "6F1C2A3B-0D4E-4F50-8A61-0000000000AA")); }},
        {"braced identity", A::AddSheet{"Braced", "{" + uuid(11) + "}"},
         [](const auto& doc) { EXPECT_TRUE(doc_find_sheet_by_id(doc, "{" + uuid(11) + "}")); }},
        {"insert row at 1048574", A::InsertRow{.sheet_id = alpha, .at = grid_row_count - 2}, nullptr},
        {"delete row 1048575", A::DeleteRow{.sheet_id = alpha, .at = grid_row_count - 1}, nullptr},
        {"insert column at 16382", A::InsertColumn{.sheet_id = alpha, .at = grid_column_count - 2}, nullptr},
        {"delete column 16383", A::DeleteColumn{.sheet_id = gamma_id, .at = grid_column_count - 1}, nullptr},
        {"colour 5", A::SetSheetColor{.sheet_id = alpha, .color = 5u}, nullptr},
        {"no colour", A::SetSheetColor{.sheet_id = alpha}, nullptr},
        {"comment texts of 4096 bytes",
         A::PutComment{.sheet_id = alpha, .comment_id = uuid(400), .author = repeated(4096), .body = repeated(4096)},
         nullptr},
        {"chart title with a control character",
         A::PutChart{.sheet_id = alpha, .chart_id = uuid(300), .title = "a\tb", .kind = "line"}, nullptr},
    };
    const automerge::Document built = workbook();
    for (const Accepted& accepted : cases) {
        SCOPED_TRACE(accepted.label);
        automerge::Document doc = built.fork();
        test::apply_ok(doc, accepted.action);
        if (accepted.check) {
            accepted.check(doc);
        }
    }
}

} // namespace
} // namespace zellix
