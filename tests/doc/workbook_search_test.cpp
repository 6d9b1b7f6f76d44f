/*
 * Tests workbook search: sheet snapshots become a catalog through create_search_catalog, a
 * ZellixSearchProvider answers queries from it, and update_search_entries changes that catalog in
 * place. A provider built once keeps seeing each later update, so each test builds it early and
 * checks it after updating. The tests cover how a cell's title, subtitle and indexed text are
 * built, result groups and action addresses, and resolving an address back to a listed cell. They
 * also cover removal on update, an unchanged generation when nothing changed, two sheets sharing
 * one id, result caps, and searching during concurrent refreshes.
 */
#include "doc/workbook_search.hpp"

#include "actions/resource_ids.hpp"
#include "doc/sheet_cells.hpp"
#include "doc_test_support.hpp"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using varo_ui::search::provider::SearchResult;

SheetSnapshot sheet(std::string id, std::string name, std::vector<CellDisplayEntry> cells)
{
    return SheetSnapshot{std::move(id), std::move(name), std::move(cells)};
}

// Keeps result order, so a test that compares title lists checks ranking as well as membership.
std::vector<std::string> titles(const std::vector<SearchResult>& results)
{
    std::vector<std::string> out;
    for (const SearchResult& result : results) {
        out.push_back(result.title);
    }
    return out;
}

// Budget: A1 12, B3 =A1*2 showing 84; Data: C7 hello.
std::vector<SheetSnapshot> two_sheets()
{
    // Each cell entry reads raw, display, zero-based column, then zero-based row, so {"=A1*2",
    // "84", 1, 2} is column B, row 3.
    return {sheet("s1", "Budget", {{"12", "12", 0, 0}, {"=A1*2", "84", 1, 2}}),
            sheet("s2", "Data", {{"hello", "hello", 2, 6}})};
}

TEST(SearchEntries, CellTextsShowDisplayAndRaw)
{
    const CellSearchTexts formula = cell_search_texts("Budget", {"=A1*2", "84", 1, 2});
    // The title joins the sheet name and the A1 name of column 1, row 2.
    EXPECT_EQ(formula.title, "Budget!B3");
    EXPECT_EQ(formula.subtitle, "84 \xc2\xb7 =A1*2");
    // The indexed text holds the A1 name, the title, the raw text and the display text, with NULs
    // between them. The explicit length is needed because a literal would stop at the first NUL: 2
    // + 1 + 9 + 1 + 5 + 1 + 2 = 21.
    EXPECT_EQ(formula.indexed, std::string("B3\0Budget!B3\0=A1*2\0" "84", 21));
    // When display equals raw, the subtitle shows the text once, with no separator.
    EXPECT_EQ(cell_search_texts("S", {"12", "12", 0, 0}).subtitle, "12");
    // An empty display leaves only the raw text in the subtitle.
    EXPECT_EQ(cell_search_texts("S", {"=1/0", "", 0, 0}).subtitle, "=1/0");
}

TEST(SearchEntries, FindSheetsAndCellsByNameA1NameRawAndDisplayText)
{
    const SearchCatalogHandles handles = create_search_catalog(two_sheets());
    const ZellixSearchProvider provider(handles);
    // The sheet named Data ranks before its cell, whose title also contains Data.
    EXPECT_EQ(titles(provider.search("Data")), (std::vector<std::string>{"Data", "Data!C7"}));
    // A lower-case A1 name still finds B3, and no other entry matches.
    EXPECT_EQ(titles(provider.search("b3")), std::vector<std::string>{"Budget!B3"});
    EXPECT_EQ(titles(provider.search("=A1*2")).at(0), "Budget!B3");
    // Display text alone is searchable: "84" occurs only as B3's shown value.
    EXPECT_EQ(titles(provider.search("84")), std::vector<std::string>{"Budget!B3"});
    EXPECT_EQ(titles(provider.search("hello")), std::vector<std::string>{"Data!C7"});

    const std::vector<SearchResult> sheet_hit = provider.search("Budget");
    ASSERT_FALSE(sheet_hit.empty());
    EXPECT_EQ(sheet_hit[0].group, "Zellix");
    EXPECT_EQ(sheet_hit[0].subtitle, std::nullopt);
    EXPECT_EQ(sheet_hit[0].action_address(), open_sheet_address("s1"));
    const std::vector<SearchResult> cell_hit = provider.search("hello");
    EXPECT_EQ(cell_hit[0].group, "Sheet cells");
    EXPECT_EQ(cell_hit[0].action_address(), open_cell_address("s2", 2, 6));
    EXPECT_EQ(provider.name(), "Zellix");
    EXPECT_EQ(provider.icon_name(), std::nullopt);
    // Two sheet entries plus three cell entries make 5.
    EXPECT_EQ(provider.stats(), 5u);
}

TEST(SearchEntries, ResolvingGivesTheListedCellsOpenResourceOnly)
{
    const SearchCatalogHandles handles = create_search_catalog(two_sheets());
    const ZellixSearchProvider provider(handles);
    // Resolving builds the cell id as sheet, column, row, and labels the cell with its A1 name
    // only.
    const auto resolved = provider.resolve_hit(open_cell_address("s1", 1, 2));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->id, "zellix.cell:s1:1:2");
    EXPECT_EQ(resolved->label, "B3");
    EXPECT_EQ(resolved->actions.at(0).verb, "open");

    // A sheet address, a verb other than open, a signed number, an unlisted position (B4) and an
    // unknown sheet each resolve to nothing.
    EXPECT_FALSE(provider.resolve_hit(open_sheet_address("s1")));
    EXPECT_FALSE(provider.resolve_hit({"zellix.cell:s1:1:2", "edit"}));
    EXPECT_FALSE(provider.resolve_hit({"zellix.cell:s1:+1:2", "open"}));
    EXPECT_FALSE(provider.resolve_hit(open_cell_address("s1", 1, 3)));
    EXPECT_FALSE(provider.resolve_hit(open_cell_address("s9", 1, 2)));
}

TEST(SearchEntries, AnUpdateRemovesWhatIsNoLongerListed)
{
    const SearchCatalogHandles handles = create_search_catalog(two_sheets());
    const ZellixSearchProvider provider(handles);

    // B3 deleted and Data deleted; Budget renamed.
    update_search_entries(handles, {sheet("s1", "Costs", {{"12", "12", 0, 0}})});
    // After the update, the deleted B3, the deleted Data sheet and its cell are no longer found by
    // search or by resolving.
    EXPECT_TRUE(provider.search("84").empty());
    EXPECT_TRUE(provider.search("hello").empty());
    EXPECT_TRUE(provider.search("Data").empty());
    EXPECT_FALSE(provider.resolve_hit(open_cell_address("s1", 1, 2)));
    EXPECT_FALSE(provider.resolve_hit(open_cell_address("s2", 2, 6)));
    // The kept A1 is retitled with the sheet's new name.
    EXPECT_EQ(titles(provider.search("12")), std::vector<std::string>{"Costs!A1"});
    // One sheet plus one cell.
    EXPECT_EQ(provider.stats(), 2u);

    // A cell changed in place.
    update_search_entries(handles, {sheet("s1", "Costs", {{"13", "13", 0, 0}})});
    // Changing a cell's text in place drops the old text from the index.
    EXPECT_TRUE(provider.search("12").empty());
    EXPECT_EQ(titles(provider.search("13")), std::vector<std::string>{"Costs!A1"});
}

TEST(SearchEntries, AnUnchangedWorkbookCostsNoIndexWork)
{
    const SearchCatalogHandles handles = create_search_catalog(two_sheets());
    const auto before = handles.catalog->stats();
    // Several entries match Budget, so a page of one leaves a next cursor.
    const auto page = handles.catalog->query_page("Budget", std::nullopt, 1);
    ASSERT_TRUE(page.next);
    update_search_entries(handles, two_sheets());
    // Feeding the same snapshot again does not advance the generation, so the cursor from before
    // stays valid.
    EXPECT_EQ(handles.catalog->stats().generation, before.generation);
    EXPECT_TRUE(ZellixSearchProvider(handles).cursor_is_current(*page.next));

    // One cell changed: one entry replaced.
    std::vector<SheetSnapshot> changed = two_sheets();
    changed[1].cells[0].display = "bye";
    update_search_entries(handles, changed);
    // A single changed cell replaces one entry and advances the generation by exactly one.
    EXPECT_EQ(handles.catalog->stats().generation, before.generation + 1);
}

// Two sheets that hold one identity (a peer's concurrent edit): the later
// sheet's entries win, the earlier's other cells stay listed.
TEST(SearchEntries, ASharedIdentityListsTheLaterSheetsCells)
{
    // Entries are keyed by sheet id and cell position: Second's A1 takes the key s:0:0 from
    // First's apple, while First's B1 has no rival and stays listed.
    const SearchCatalogHandles handles = create_search_catalog(
        {sheet("s", "First", {{"apple", "apple", 0, 0}, {"banana", "banana", 1, 0}}),
         sheet("s", "Second", {{"cherry", "cherry", 0, 0}})});
    const ZellixSearchProvider provider(handles);
    EXPECT_EQ(titles(provider.search("cherry")), std::vector<std::string>{"Second!A1"});
    EXPECT_EQ(titles(provider.search("banana")), std::vector<std::string>{"First!B1"});
    EXPECT_TRUE(provider.search("apple").empty());
    EXPECT_EQ(find_search_hit(handles, "zellix.cell:s:0:0")->cell.raw, "cherry");

    // Once only First holds the id, its A1 is listed again and Second's cell is gone.
    update_search_entries(handles, {sheet("s", "First", {{"apple", "apple", 0, 0}, {"banana", "banana", 1, 0}})});
    EXPECT_EQ(titles(provider.search("apple")), std::vector<std::string>{"First!A1"});
    EXPECT_TRUE(provider.search("cherry").empty());
    EXPECT_EQ(find_search_hit(handles, "zellix.cell:s:0:0")->cell.raw, "apple");
}

TEST(SearchEntries, TheDefaultSearchAnswersAtMost256Results)
{
    std::vector<CellDisplayEntry> cells;
    // Three hundred matching cells in one column, so the result count shows the cap.
    for (std::uint32_t row = 0; row < 300; ++row) {
        cells.push_back({"item", "item", 0, row});
    }
    const ZellixSearchProvider provider(create_search_catalog({sheet("s", "S", cells)}));
    // The plain search stops at 256, search_limited takes a larger limit, and query_page returns
    // one page of the size asked.
    EXPECT_EQ(provider.search("item").size(), 256u);
    EXPECT_EQ(provider.search_limited("item", 300).size(), 300u);
    EXPECT_EQ(provider.query_page("item", std::nullopt, 100).results.size(), 100u);
}

// Searches and resolutions on another thread while edits are made and the
// entries refreshed from the edited document, as the refresh does: each
// search sees one update whole. Run under ThreadSanitizer by hand.
TEST(SearchEntries, SearchesRunWhileEditsRefreshTheEntries)
{
    automerge::Document doc;
    test::edit(doc, [](automerge::Transaction& tx) { test::written(doc_add_sheet(tx, "Sheet1", "s")); });
    const SearchCatalogHandles handles = create_search_catalog({});
    const auto provider = std::make_shared<ZellixSearchProvider>(handles);
    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0};
    // The reader counts any result outside the cell group or from another sheet, and any resolved
    // A1 with a different label; a search that saw a partly applied update would show up here.
    std::thread reader([&] {
        while (!done.load()) {
            for (const SearchResult& result : provider->search("value")) {
                if (result.group != "Sheet cells" || !result.title.starts_with("Sheet1!")) {
                    ++inconsistent;
                }
            }
            if (const auto cell = provider->resolve_hit(open_cell_address("s", 0, 0))) {
                if (cell->label != "A1") {
                    ++inconsistent;
                }
            }
            (void)provider->stats();
            (void)provider->query_page("value", std::nullopt, 5);
        }
    });
    // Each round writes position round % 20 and clears position (round + 7) % 20; round 13, for
    // example, writes position 13 and clears position 0.
    for (std::uint32_t round = 0; round < 150; ++round) {
        test::edit(doc, [&](automerge::Transaction& tx) {
            test::written(doc_set_cell_raw(tx, 0, 0, round % 20, "value " + std::to_string(round)));
            test::written(doc_set_cell_raw(tx, 0, 0, (round + 7) % 20, ""));
        });
        // The whole sheet is snapshotted after each edit and pushed as one update, as the refresh
        // does.
        update_search_entries(handles, {*sheet_snapshot(doc, 0, 0)});
    }
    // The flag is set only after the last update, and the reader is joined before its counter is
    // read.
    done = true;
    reader.join();
    EXPECT_EQ(inconsistent.load(), 0);
    // Round 149 writes position 9 and clears position 16, so matching cells remain.
    EXPECT_FALSE(provider->search("value").empty());
}

} // namespace
} // namespace zellix
