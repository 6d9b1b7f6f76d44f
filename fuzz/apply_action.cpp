// Applies actions read from arbitrary text, one JSON action per line, to a
// small workbook. A refused action must leave nothing pending; after every
// accepted one, every stored cell key and every chart and comment anchor
// must still lie inside the grid, and the workbook must keep a sheet.
#include "actions/action_json.hpp"
#include "automerge/document.hpp"
#include "doc/apply_action.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using zellix::ZellixAction;

// Aborts on a failed condition, which libFuzzer reports as a crash and keeps the input.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Used only to build the fixture, so any read or apply failure stops the process instead of
// leaving a partial fixture; the commit result is discarded.
void apply_or_abort(automerge::Document& doc, const char* json)
{
    const auto action = zellix::deserialize_action(json);
    check(action.has_value());
    auto tx = doc.transaction();
    check(tx.has_value() && zellix::apply_action(*action, *tx).ok());
    (void)tx->commit();
}

// Two sheets with cells, formats, a chart and a thread with a reply.
const automerge::Document& fixture()
{
    // A static local is built once, on the first call, so every input starts from the same state
    // without paying for the build again.
    static const automerge::Document doc = [] {
        // A fixed actor id keeps the fixture's history the same from run to run.
        automerge::Document built(automerge::ActorId::from_hex("0123456789abcdef0123456789abcdef").value());
        apply_or_abort(built, R"J({"AddSheet":{"name":"One","new_sheet_id":"00000000-0000-4000-8000-000000000001"}})J");
        apply_or_abort(built, R"J({"AddSheet":{"name":"Two","new_sheet_id":"00000000-0000-4000-8000-000000000002"}})J");
        // Covers a plain number, a formula with a format, a range formula and an empty raw text
        // with the text format.
        apply_or_abort(built, R"J({"SetCells":{"sheet":0,"sheet_id":"00000000-0000-4000-8000-000000000001","cells":[
            {"col":0,"row":0,"raw":"1","fmt":null},{"col":0,"row":1,"raw":"=A1*2","fmt":"percent"},
            {"col":1,"row":2,"raw":"=SUM(A1:A2)","fmt":null},{"col":2,"row":0,"raw":"","fmt":"text"}]}})J");
        // The chart spans columns 0 to 1 and rows 0 to 2, inside the grid.
        apply_or_abort(built, R"J({"PutChart":{"sheet":0,"sheet_id":"00000000-0000-4000-8000-000000000001",
            "chart_id":"00000000-0000-4000-8000-000000000003","title":"T","kind":"line",
            "c0":0,"r0":0,"c1":1,"r1":2}})J");
        // The comment spans columns 1 to 2 and rows 1 to 3; the reply below refers to the same
        // comment_id.
        apply_or_abort(built, R"J({"PutComment":{"sheet":0,"sheet_id":"00000000-0000-4000-8000-000000000001",
            "comment_id":"00000000-0000-4000-8000-000000000004","c0":1,"r0":1,"c1":2,"r1":3,
            "author":"A","body":"B"}})J");
        apply_or_abort(built, R"J({"ReplyComment":{"sheet":0,"sheet_id":"00000000-0000-4000-8000-000000000001",
            "comment_id":"00000000-0000-4000-8000-000000000004","reply_id":"00000000-0000-4000-8000-000000000005",
            "author":"C","body":"D"}})J");
        return built;
    }();
    return doc;
}

// Needs ordered corners with the far corner inside the grid: c0 = 0 and c1 = 1 passes, c0 = 2 and
// c1 = 1 fails.
bool inside_grid(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1)
{
    return c0 <= c1 && r0 <= r1 && c1 < zellix::grid_column_count && r1 < zellix::grid_row_count;
}

void check_workbook(const automerge::Document& doc)
{
    // At least one sheet must remain after any accepted action, including deletions.
    const auto sheets = zellix::doc_existing_sheets_list(doc);
    check(sheets.has_value() && doc.length(*sheets) >= 1);
    for (std::uint64_t i = 0; i < doc.length(*sheets); ++i) {
        const auto sheet = zellix::doc_get_object(doc, *sheets, i, automerge::ObjType::map);
        check(sheet.has_value());
        // A sheet without a cells map is allowed and is skipped; each stored key must parse as a
        // cell key.
        if (const auto cells = zellix::doc_get_object(doc, *sheet, "cells", automerge::ObjType::map)) {
            for (const std::string& key : doc.keys(*cells)) {
                check(zellix::parse_cell_key(key).has_value());
            }
        }
        for (const zellix::Chart& chart : zellix::read_sheet_charts(doc, *sheet)) {
            check(inside_grid(chart.c0, chart.r0, chart.c1, chart.r1));
        }
        for (const zellix::CommentThread& thread : zellix::read_sheet_comments(doc, *sheet)) {
            check(inside_grid(thread.c0, thread.r0, thread.c1, thread.r1));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Caps the actions per input, which bounds the time each input takes.
    constexpr int max_actions = 8;
    // Forks, so an input never changes the shared fixture.
    automerge::Document doc = fixture().fork();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < max_actions && !rest.empty(); ++n) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Without a newline the rest becomes empty, so text after the last newline is the last
        // action and the loop then ends.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto action = zellix::deserialize_action(line);
        // An unreadable line is skipped, so the following lines still apply.
        if (!action) {
            continue;
        }
        auto tx = doc.transaction();
        check(tx.has_value());
        if (!zellix::apply_action(*action, *tx).ok()) {
            // A refused action must have left no operations pending; rollback then drops the
            // transaction.
            check(tx->pending_ops() == 0);
            tx->rollback();
            continue;
        }
        (void)tx->commit();
        // The workbook is checked only after a commit, in the state that later actions build on.
        check_workbook(doc);
    }
    return 0;
}
