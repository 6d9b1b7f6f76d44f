// An action one of whose writes the document store refuses fails with the
// platform's Automerge error, and nothing of it stays in the document.
//
// The store refuses every op past the 32-bit op counter. The sample
// samples/op-ceiling.automerge (made by the npm package, see
// samples/regen.sh) is a workbook whose counter stands two ops below that
// limit: one sheet (identity uuid(1), "Plan") with A1:A3 = "1", "2", "3",
// and "currency" = "EUR" in its settings.

#include "apply_test_support.hpp"

#include "doc/doc_settings.hpp"
#include "doc/sheet_list.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace zellix {
namespace {

using A = ZellixAction;
using varo_actions::action::ActionError;

automerge::Document op_ceiling_workbook()
{
    const auto path = std::filesystem::path(ZELLIX_SOURCE_DIR) / "tests/doc/samples/op-ceiling.automerge";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing test fixture " << path;
        return {};
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto loaded = automerge::Document::load(bytes);
    if (!loaded) {
        ADD_FAILURE() << "unreadable test fixture " << path << ": " << loaded.error().message;
        return {};
    }
    return std::move(loaded).value();
}

// What a reader sees of the workbook: the sheets' names, the cells of the
// first sheet and the settings.
struct Visible {
    std::vector<std::string> names;
    std::vector<std::pair<CellAddress, std::string>> cells;
    DocSettings settings;

    friend bool operator==(const Visible&, const Visible&) = default;
};

Visible visible(automerge::Document& doc)
{
    auto tx = doc.transaction();
    Visible seen{doc_sheet_names(*tx), {}, doc_read_settings(*tx)};
    const SheetContents contents = doc_read_sheet(*tx, 0, 0);
    for (std::size_t i = 0; i < contents.raw.size(); ++i) {
        seen.cells.emplace_back(contents.raw.key_at(i), contents.raw.value_at(i));
    }
    EXPECT_EQ(tx->pending_ops(), 0u) << "the sample holds every structure the readers need";
    tx->rollback();
    return seen;
}

TEST(StoreFailure, TheSampleLeavesRoomForTwoOps)
{
    automerge::Document doc = op_ceiling_workbook();
    const Visible before = visible(doc);
    EXPECT_EQ(before.names, std::vector<std::string>{"Plan"});
    EXPECT_EQ(before.cells.size(), 3u);
    EXPECT_EQ(settings_currency(before.settings), Currency::EUR);

    // Two writes still go in; one more is refused by the store itself.
    test::apply_ok(doc, A::SetCell{.sheet_id = test::uuid(1), .col = 0, .row = 0, .raw = "10", .fmt = "percent"});
    const SheetContents after = test::sheet_contents(doc, test::uuid(1));
    ASSERT_NE(after.raw.find({0, 0}), nullptr);
    EXPECT_EQ(*after.raw.find({0, 0}), "10");
    auto tx = doc.transaction();
    EXPECT_FALSE(tx->put(automerge::ObjId::root(), "one more", std::int64_t{1}));
    tx->rollback();
}

struct RefusedWrite {
    const char* label;
    ZellixAction action;
};

void PrintTo(const RefusedWrite& write, std::ostream* out)
{
    *out << write.label;
}

class StoreFailure : public ::testing::TestWithParam<RefusedWrite> {};

TEST_P(StoreFailure, EndsTheActionAndRollsItsWritesBack)
{
    automerge::Document doc = op_ceiling_workbook();
    const Visible before = visible(doc);
    const auto heads = doc.heads();

    const varo_actions::Result<void> result = test::dispatch(doc, GetParam().action);

    ASSERT_FALSE(result.ok()) << "a refused write must not be reported as applied";
    const auto* store = result.error().get_if<ActionError::Automerge>();
    ASSERT_NE(store, nullptr) << result.error().display_text();
    EXPECT_EQ(store->message, "op counter would exceed 32 bits");
    EXPECT_EQ(doc.heads(), heads);
    EXPECT_EQ(visible(doc), before) << "the writes made before the refused one are gone";
}

// Each action makes two writes the store takes, then one it refuses.
INSTANTIATE_TEST_SUITE_P(
    ThirdOp, StoreFailure,
    ::testing::Values(
        RefusedWrite{"cells", A::SetCells{.sheet_id = test::uuid(1),
                                          .cells = {{0, 0, "a", {}}, {0, 1, "b", {}}, {0, 2, "c", {}}}}},
        RefusedWrite{"cleared_cells", A::SetCells{.sheet_id = test::uuid(1),
                                                  .cells = {{0, 0, "", {}}, {0, 1, "", {}}, {0, 2, "", {}}}}},
        RefusedWrite{"settings", A::SetDocSettings{.currency = Currency::USD,
                                                   .date_format = DateFormat::US,
                                                   .time_format = TimeFormat::H12}},
        RefusedWrite{"new_sheet", A::AddSheet{.name = "Next", .new_sheet_id = test::uuid(2)}},
        RefusedWrite{"comment", A::PutComment{.sheet_id = test::uuid(1),
                                              .comment_id = test::uuid(3),
                                              .c0 = 0, .r0 = 0, .c1 = 0, .r1 = 0,
                                              .author = "Ann",
                                              .body = "Check"}},
        RefusedWrite{"deleted_row", A::DeleteRow{.sheet_id = test::uuid(1), .at = 0}}),
    [](const ::testing::TestParamInfo<RefusedWrite>& info) { return std::string(info.param.label); });

} // namespace
} // namespace zellix
