/*
 * Tests the action builders and fresh_uuid. It checks that fresh_uuid gives distinct lowercase
 * version-4 UUID texts, even when several threads draw at the same time. It checks that every
 * builder that creates a sheet, chart, comment or reply draws its own identity, and that all other
 * fields are copied exactly as given, with no trimming or checking. Generated id fields are
 * cleared before comparison so whole structs can be matched against literals. NumberFormat values
 * are checked against the stored texts they become, and a "none" format is stored as no format at
 * all.
 */
#include "actions/action_builders.hpp"
#include "actions/fresh_uuid.hpp"

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using A = ZellixAction;

// Accepts only the 36-character 8-4-4-4-12 hyphenated layout with digits 0-9 and a-f. Upper-case
// hex fails the digit test, so every caller also asserts lowercase output. Index 14 is the first
// digit of the third group and index 19 the first digit of the fourth.
bool is_v4_uuid_text(const std::string& text)
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // The version digit, and the variant bits 10xx in the first digit of the
    // fourth group.
    return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

// Eight threads each draw 2000 ids, so 16000 ids in all must be well formed and pairwise distinct.
TEST(FreshUuid, VersionFourLowerCaseTextsUniqueAcrossThreads)
{
    constexpr int threads = 8;
    constexpr int per_thread = 2000;
    // Each thread gets its own inner vector, sized before any thread starts, so the workers never
    // write to shared storage and only fresh_uuid itself runs concurrently.
    std::vector<std::vector<std::string>> drawn(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&drawn, t] {
            for (int i = 0; i < per_thread; ++i) {
                drawn[t].push_back(fresh_uuid());
            }
        });
    }
    // Every worker must finish before the results are read; reading earlier would race with the
    // push_back calls.
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::set<std::string> unique;
    for (const auto& list : drawn) {
        for (const std::string& id : list) {
            ASSERT_TRUE(is_v4_uuid_text(id)) << id;
            unique.insert(id);
        }
    }
    // The set drops duplicates, so a size of exactly 8 * 2000 = 16000 proves no id repeated within
    // a thread or across threads.
    EXPECT_EQ(unique.size(), std::size_t{threads * per_thread});
}

// Two identical AddSheet calls must still differ in id. The identity fields from six different
// builders must all be v4 texts and be distinct from one another.
TEST(ActionBuilders, FreshIdentitiesAreDrawnForEveryNewThing)
{
    const auto first = std::get<A::AddSheet>(make_add_sheet_action("Sheet2").value);
    const auto second = std::get<A::AddSheet>(make_add_sheet_action("Sheet2").value);
    EXPECT_EQ(first.name, "Sheet2");
    EXPECT_NE(first.new_sheet_id, second.new_sheet_id);

    const std::vector<std::string> ids{
        first.new_sheet_id,
        std::get<A::InsertSheet>(make_insert_sheet_action(1, "b", std::nullopt, "N").value).new_sheet_id,
        std::get<A::DuplicateSheet>(make_duplicate_sheet_action(0, "s").value).new_sheet_id,
        std::get<A::PutChart>(make_put_chart_action(0, "s", "T", false, 0, 0, 1, 1).value).chart_id,
        std::get<A::PutComment>(make_put_comment_action(0, "s", 0, 0, 0, 0, "a", "b").value).comment_id,
        std::get<A::ReplyComment>(make_reply_comment_action(0, "s", "m", "a", "b").value).reply_id,
    };
    for (const std::string& id : ids) {
        EXPECT_TRUE(is_v4_uuid_text(id)) << id;
    }
    // Collapsing into a set and comparing sizes detects any duplicate among the six ids.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(ActionBuilders, FieldsAreCopiedUncheckedAndUntrimmed)
{
    const A built[] = {
        make_rename_sheet_action(2, "s", "  Q1 "),
        make_edit_comment_action(1, "s", "m", ""),
        make_put_chart_action(1, "s", "", true, 9, 8, 1, 2),
        make_insert_sheet_action(5, "before", "after", ""),
        make_reply_comment_action(1, "s", "m", "Ann", "ok"),
        make_put_comment_action(1, "s", 4, 3, 2, 1, "Ann", " hi "),
    };
    // The surrounding spaces in "  Q1 " and the empty comment body pass through untouched; any
    // validation happens elsewhere.
    EXPECT_EQ(built[0], A(A::RenameSheet{2, "s", "  Q1 "}));
    EXPECT_EQ(built[1], A(A::EditComment{1, "s", "m", ""}));

    // The boolean argument picks the chart kind: true gives "line" here and false gives "column"
    // in the last check. The empty title is kept as it is.
    auto chart = std::get<A::PutChart>(built[2].value);
    EXPECT_EQ(chart.kind, "line");
    // The chart id is random, so it is blanked out to let the rest be compared against a literal
    // that holds "" in that slot.
    chart.chart_id.clear();
    EXPECT_EQ(chart, (A::PutChart{1, "s", "", "", "line", 9, 8, 1, 2}));

    auto insert = std::get<A::InsertSheet>(built[3].value);
    insert.new_sheet_id.clear();
    // The empty name stays empty; the builder does not invent a sheet name.
    EXPECT_EQ(insert, (A::InsertSheet{5, "before", "after", "", ""}));

    auto reply = std::get<A::ReplyComment>(built[4].value);
    reply.reply_id.clear();
    EXPECT_EQ(reply, (A::ReplyComment{1, "s", "m", "", "Ann", "ok"}));

    auto comment = std::get<A::PutComment>(built[5].value);
    comment.comment_id.clear();
    // The body " hi " keeps its spaces.
    EXPECT_EQ(comment, (A::PutComment{1, "s", "", 4, 3, 2, 1, "Ann", " hi "}));

    EXPECT_EQ(std::get<A::PutChart>(make_put_chart_action(0, "s", "t", false, 0, 0, 0, 0).value).kind, "column");
}

TEST(ActionBuilders, FormatsBecomeTheirStoredTexts)
{
    // Passing no format and passing NumberFormat::none() both store std::nullopt, while general()
    // is stored as the text "general".
    EXPECT_EQ(make_set_cell_action(0, "s", 1, 2, "x", std::nullopt), A(A::SetCell{0, "s", 1, 2, "x", std::nullopt}));
    EXPECT_EQ(make_set_cell_action(0, "s", 1, 2, "x", NumberFormat::none()),
              A(A::SetCell{0, "s", 1, 2, "x", std::nullopt}));
    EXPECT_EQ(make_set_cell_action(0, "s", 1, 2, "x", NumberFormat::general()),
              A(A::SetCell{0, "s", 1, 2, "x", "general"}));

    // A CellEdit lists its raw text before the column and row, but the resulting CellWrite lists
    // the position first. For example, CellEdit{"5", 0, 1, currency(EUR)} becomes CellWrite{0, 1,
    // "5", "currency:EUR"}.
    const A cells = make_set_cells_action(
        3, "s",
        {CellEdit{"0.12", 0, 0, NumberFormat::percent()}, CellEdit{"=A1", 1, 0, std::nullopt},
         CellEdit{"5", 0, 1, NumberFormat::currency(Currency::EUR)}});
    EXPECT_EQ(cells, A(A::SetCells{3,
                                   "s",
                                   {CellWrite{0, 0, "0.12", "percent"}, CellWrite{1, 0, "=A1", std::nullopt},
                                    CellWrite{0, 1, "5", "currency:EUR"}}}));

    // Format texts combine a kind with a qualifier where there is one, so date(DateFormat::US)
    // becomes "date:US".
    const A formats = make_set_formats_action(
        3, "s", {FormatTarget{2, 2, NumberFormat::general()}, FormatTarget{0, 0, NumberFormat::date(DateFormat::US)}});
    EXPECT_EQ(formats,
              A(A::SetFormats{3, "s", {FormatWrite{2, 2, "general"}, FormatWrite{0, 0, "date:US"}}}));

    // The same sheet passed twice is kept twice; the import builder does not remove duplicates.
    const ImportedSheet sheet{"Data", "id", {CellWrite{0, 0, "1", std::nullopt}}};
    EXPECT_EQ(make_import_action({sheet, sheet}), A(A::ImportSheets{{sheet, sheet}}));
}

} // namespace
} // namespace zellix
