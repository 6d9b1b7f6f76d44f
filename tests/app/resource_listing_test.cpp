#include "app/resource_listing.hpp"

#include "actions/fresh_uuid.hpp"
#include "actions/resource_ids.hpp"
#include "app_test_support.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "varo_search/search_provider.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zellix {
namespace {

using namespace app_test;
using varo_actions::resource::Resource;

// An open application over two sheets, "Budget" (a chart and a comment
// thread, cells A1 12 and B3 =A1*2) and "Notes" (C7 hello), the second
// with an identity that holds ":".
struct TwoSheets {
    ZellixApp app;
    automerge::Document doc;
    std::string budget = fresh_uuid();
    std::string notes = "peer:sheet";
    std::string chart = fresh_uuid();
    std::string thread = fresh_uuid();

    TwoSheets()
    {
        edit(doc, [&](automerge::Transaction& tx) {
            written(doc_add_sheet(tx, "Budget", budget));
            written(doc_add_sheet(tx, "Notes", notes));
            written(set_cell_by_a1(tx, 0, "A1", "12"));
            written(set_cell_by_a1(tx, 0, "B3", "=A1*2"));
            written(set_cell_by_a1(tx, 1, "C7", "hello"));
            written(doc_put_chart(tx, 0, Chart{chart, "Spend", ChartKind::Column, 0, 0, 1, 2}));
            written(doc_put_chart(tx, 1, Chart{"c:1", "Colon", ChartKind::Line, 2, 2, 3, 3}));
            written(doc_put_comment(tx, 0, CommentThread{thread, "Ann", "Check", 1, 2, 1, 2, false, {}}));
        });
        app.persistence.workbook_open = true;
        refresh_after_change(app, doc);
    }

    std::optional<Resource> resolve(const std::string& id) { return resolve_resource_id(app.view, app.grid, doc, id); }
};

std::vector<std::string> verbs_of(const Resource& resource)
{
    std::vector<std::string> verbs;
    for (const auto& spec : resource.actions) {
        verbs.push_back(spec.verb);
    }
    return verbs;
}

TEST(ResolveResourceId, TheWorkbookSheetsAndTheirChildren)
{
    TwoSheets w;
    const auto workbook = w.resolve("zellix.workbook");
    ASSERT_TRUE(workbook);
    ASSERT_EQ(workbook->children.size(), 2u);
    EXPECT_EQ(workbook->children[1].id, "zellix.sheet:peer:sheet");

    const auto sheet = w.resolve("zellix.sheet:" + w.budget);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->label, "Budget");
    // The active sheet's copy carries its range.
    ASSERT_EQ(sheet->children.size(), 3u);
    EXPECT_EQ(sheet->children[0].id, "zellix.range:" + w.budget + ":A1");
    EXPECT_TRUE(w.resolve("zellix.sheet:peer:sheet"));
    EXPECT_FALSE(w.resolve("zellix.sheet:peer"));
    EXPECT_FALSE(w.resolve("zellix.sheet:"));

    const auto chart = w.resolve(chart_resource_id(w.budget, w.chart));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->label, "Spend");
    EXPECT_EQ(verbs_of(*chart), (std::vector<std::string>{"open", "edit", "delete"}));
    const auto colon_chart = w.resolve("zellix.chart:peer:sheet:c:1");
    ASSERT_TRUE(colon_chart);
    EXPECT_EQ(colon_chart->label, "Colon");
    const auto thread = w.resolve(comment_resource_id(w.budget, w.thread));
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->label, "B3");
    EXPECT_FALSE(w.resolve(comment_resource_id(w.budget, w.chart)));
    EXPECT_FALSE(w.resolve(chart_resource_id("peer:sheet", w.chart)));
}

TEST(ResolveResourceId, TheRangeResolvesOnlyForTheCurrentSelection)
{
    TwoSheets w;
    w.app.grid.current_range = SelectionRange{1, 1, 3, 4};
    const std::string id = "zellix.range:" + w.budget + ":B2:D5";
    const auto range = w.resolve(id);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->label, "B2:D5");
    for (const auto& spec : range->actions) {
        EXPECT_NE(spec.verb, "go-to-cell");
        EXPECT_NE(spec.verb, "toggle-formula-view");
    }
    w.app.grid.current_range = SelectionRange::cell(2, 3);
    EXPECT_FALSE(w.resolve(id));
    EXPECT_TRUE(w.resolve("zellix.range:" + w.budget + ":C4"));
    EXPECT_FALSE(w.resolve("zellix.range:peer:sheet:C4"));
    EXPECT_FALSE(w.resolve("zellix.range:" + w.budget));
}

TEST(ResolveResourceId, CellIdsWithinTheGridOfAnExistingSheet)
{
    TwoSheets w;
    const auto corner = w.resolve("zellix.cell:" + w.budget + ":16383:1048575");
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->label, "XFD1048576");
    EXPECT_EQ(corner->actions.at(0).verb, "open");
    const auto colon = w.resolve("zellix.cell:peer:sheet:2:6");
    ASSERT_TRUE(colon);
    EXPECT_EQ(colon->label, "C7");
    for (const std::string& bad : std::vector<std::string>{
             "zellix.cell:" + w.budget + ":16384:0",
             "zellix.cell:" + w.budget + ":0:1048576",
             "zellix.cell:" + w.budget + ":-1:0",
             "zellix.cell:" + w.budget + ":0",
             "zellix.cell:" + w.budget + ":0:0:0",
             std::string("zellix.cell:nobody:0:0"),
             "zellix.row:" + w.budget + ":3",
             "zellix.column:" + w.budget + ":3",
             "zellix.cells:" + w.budget + ":0:0",
             std::string("zellix.workbook "),
         }) {
        EXPECT_FALSE(w.resolve(bad)) << bad;
    }
}

// The caches lag behind the document until the next refresh: a sheet a peer
// deleted resolves to nothing, one a peer moved still resolves with its
// own annotations.
TEST(ResolveResourceId, StaleIdsAfterAPeersDeleteAndMove)
{
    TwoSheets w;
    w.app.view.active_sheet = 1;
    refresh_after_change(w.app, w.doc);
    automerge::Document peer = w.doc.fork();
    edit(peer, [](automerge::Transaction& tx) { written(doc_move_sheet(tx, 1, 0)); });
    ASSERT_TRUE(w.doc.merge(peer));
    ASSERT_EQ(doc_find_sheet_by_id(w.doc, w.budget), 1u);
    const auto chart = w.resolve(chart_resource_id(w.budget, w.chart));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->label, "Spend");
    const auto sheet = w.resolve("zellix.sheet:" + w.budget);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->children.size(), 2u); // its chart and thread; the range is on Notes
    const auto tree = collect_resources(w.app.view, w.app.grid, w.doc);
    EXPECT_EQ(tree[0].children[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].children[0].label, "Spend");

    automerge::Document deleter = w.doc.fork();
    edit(deleter, [](automerge::Transaction& tx) { written(doc_delete_sheet(tx, 0)); });
    ASSERT_TRUE(w.doc.merge(deleter));
    EXPECT_FALSE(w.resolve("zellix.sheet:peer:sheet"));
    EXPECT_FALSE(w.resolve("zellix.cell:peer:sheet:0:0"));
    EXPECT_FALSE(w.resolve("zellix.range:peer:sheet:A1"));
    EXPECT_TRUE(w.resolve("zellix.sheet:" + w.budget));
}

TEST(ListResourcesPage, OnlyTheFirstPageHoldsTheWorkbook)
{
    TwoSheets w;
    const auto first = w.app.list_resources_page(std::nullopt, 1);
    ASSERT_EQ(first.resources.size(), 1u);
    EXPECT_EQ(first.resources[0].id, "zellix.workbook");
    EXPECT_TRUE(first.resources[0].children.empty());
    const auto verbs = verbs_of(first.resources[0]);
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), "commands"), verbs.end());
    EXPECT_FALSE(first.next_cursor);
    EXPECT_EQ(w.app.list_resources_page(std::nullopt, 500).resources.size(), 1u);

    struct Request {
        std::optional<std::string> cursor;
        std::size_t limit;
    };
    for (const Request& request : {Request{std::nullopt, 0}, Request{"", 10}, Request{"zellix.workbook", 1}}) {
        const auto page = w.app.list_resources_page(request.cursor, request.limit);
        EXPECT_TRUE(page.resources.empty()) << request.cursor.value_or("(none)") << " " << request.limit;
        EXPECT_FALSE(page.next_cursor);
    }
}

TEST(AppSearch, FindsSheetsAndCellsUntilTheyAreDeleted)
{
    TwoSheets w;
    const auto provider = w.app.search_provider();
    ASSERT_TRUE(provider);
    const auto found = provider->search("hello");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "Notes!C7");
    const auto b3 = provider->search("24");
    ASSERT_EQ(b3.size(), 1u);
    EXPECT_EQ(b3[0].subtitle, "24 \xc2\xb7 =A1*2");
    EXPECT_EQ(provider->search("Budget").at(0).title, "Budget");
    const auto cell = provider->resolve_hit(*found[0].action_address());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->id, "zellix.cell:peer:sheet:2:6");

    edit(w.doc, [](automerge::Transaction& tx) { written(doc_set_cell_raw(tx, 1, 2, 6, "")); });
    EXPECT_EQ(provider->search("hello").size(), 1u); // until the next refresh
    refresh_after_change(w.app, w.doc);
    EXPECT_TRUE(provider->search("hello").empty());
    EXPECT_FALSE(provider->resolve_hit(*found[0].action_address()));
}

} // namespace
} // namespace zellix
