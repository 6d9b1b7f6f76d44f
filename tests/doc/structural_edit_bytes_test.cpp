// The saved workbook after rows and columns are inserted and deleted at the
// top of a small sheet must stay byte for byte what it was when the golden
// was written: faster ways of moving cells must write the very same
// operations in the same order. The document has fixed actors and change
// times; a peer's concurrent writes are merged in first, so keys hold more
// than one value. Run with ZELLIX_UPDATE_GOLDENS=1 to rewrite the golden
// (only when a change of the saved file is intended).

#include "apply_test_support.hpp"

#include "test_support/golden.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zellix {
namespace {

using A = ZellixAction;
using test::uuid;

const std::string golden_path = ZELLIX_SOURCE_DIR "/tests/doc/golden/structural_edits.automerge";
const std::string sheet_id = uuid(1);
const std::string other_sheet_id = uuid(2);

automerge::ActorId actor(char digit) { return *automerge::ActorId::from_hex(std::string(32, digit)); }

// Applies the action as the executor does, with a fixed change time.
void apply_at(automerge::Document& doc, const ZellixAction& action, std::int64_t time)
{
    auto tx = doc.transaction();
    ASSERT_TRUE(tx.has_value());
    const auto applied = apply_action(action, *tx);
    ASSERT_TRUE(applied.ok()) << applied.error().display_text();
    tx->commit({.message = std::string(action_variant_name(action)), .time = time});
}

// 40 cells in 8 columns and 5 rows: numbers, words, formulas over cells
// above, below, on both sides of the edits and on the other sheet, absolute
// and ranged references, and number formats, some on empty cells.
std::vector<CellWrite> fixture_cells()
{
    std::vector<CellWrite> cells;
    for (std::uint32_t row = 0; row < 5; ++row) {
        for (std::uint32_t col = 0; col < 8; ++col) {
            const std::uint32_t i = row * 8 + col;
            std::string raw;
            switch (i % 6) {
            case 0: raw = std::to_string(i * 37 % 101); break;
            case 1: raw = "word " + std::to_string(i); break;
            case 2: raw = "=A1+B" + std::to_string(row + 2); break;
            case 3: raw = "=SUM($A$1:C" + std::to_string(row + 1) + ")*2"; break;
            case 4: raw = i % 4 == 0 ? "" : "=Other!B2+H5"; break;
            default: raw = "0.25"; break;
            }
            std::optional<std::string> fmt;
            if (i % 5 == 0) {
                fmt = "number";
            } else if (i % 7 == 0) {
                fmt = "percent";
            }
            cells.push_back({col, row, raw, fmt});
        }
    }
    return cells;
}

automerge::Document fixture_workbook()
{
    automerge::Document doc(actor('a'));
    std::int64_t time = 1'700'000'000;
    apply_at(doc, A::AddSheet{"Data", sheet_id}, ++time);
    apply_at(doc, A::AddSheet{"Other", other_sheet_id}, ++time);
    apply_at(doc, A::SetCells{.sheet_id = sheet_id, .cells = fixture_cells()}, ++time);
    apply_at(doc, A::SetCells{.sheet = 1, .sheet_id = other_sheet_id, .cells = {{1, 1, "=Data!C3*2", {}}}}, ++time);
    apply_at(doc, A::PutChart{.sheet_id = sheet_id, .chart_id = uuid(10), .title = "Sales", .kind = "column",
                              .c0 = 1, .r0 = 6, .c1 = 4, .r1 = 9},
             ++time);
    apply_at(doc, A::PutComment{.sheet_id = sheet_id, .comment_id = uuid(20), .c0 = 2, .r0 = 3, .c1 = 2, .r1 = 3,
                                .author = "Ann", .body = "Check this"},
             ++time);
    apply_at(doc, A::ReplyComment{.sheet_id = sheet_id, .comment_id = uuid(20), .reply_id = uuid(21),
                                  .author = "Bo", .body = "Done"},
             ++time);

    // A peer writes some of the same cells at the same time.
    automerge::Document peer = doc.fork(actor('b'));
    apply_at(peer, A::SetCells{.sheet_id = sheet_id, .cells = {{0, 0, "peer", {}}, {3, 2, "=D1", "number"}}},
             ++time);
    apply_at(doc, A::SetCells{.sheet_id = sheet_id, .cells = {{0, 0, "mine", {}}, {6, 4, "7", {}}}}, ++time);
    EXPECT_TRUE(doc.merge(peer).has_value());
    return doc;
}

TEST(StructuralEditBytes, SavedWorkbookAfterEditsAtTheTopIsPinned)
{
    automerge::Document doc = fixture_workbook();
    std::int64_t time = 1'700'001'000;
    // Each edit after the first meets the cell maps the earlier ones left.
    const ZellixAction edits[] = {
        A::InsertRow{.sheet_id = sheet_id, .at = 0},    A::DeleteRow{.sheet_id = sheet_id, .at = 0},
        A::InsertColumn{.sheet_id = sheet_id, .at = 0}, A::InsertRow{.sheet_id = sheet_id, .at = 0},
        A::DeleteColumn{.sheet_id = sheet_id, .at = 0}, A::InsertRow{.sheet_id = sheet_id, .at = 2},
    };
    for (const ZellixAction& edit : edits) {
        apply_at(doc, edit, ++time);
    }
    const std::vector<std::uint8_t> saved = doc.save();
    const std::string bytes(saved.begin(), saved.end());
    test_support::update_golden(golden_path, bytes);

    std::ifstream in(golden_path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden " << golden_path;
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), golden.begin(), golden.end());
    EXPECT_TRUE(bytes == golden) << "saved " << bytes.size() << " bytes, golden " << golden.size()
                                 << ", first difference at byte " << (differ.first - bytes.begin());
}

// An import writes fresh sheets without reading them back: its saved bytes
// must stay those of writing each cell as an edit would, empty texts and
// formats on empty cells included.
TEST(StructuralEditBytes, SavedWorkbookAfterAnImportIsPinned)
{
    automerge::Document doc(actor('c'));
    std::vector<CellWrite> second = {{0, 0, "x", {}}, {2, 5, "", "percent"}, {1, 3, "=A1", "number"}, {4, 4, "", {}}};
    apply_at(doc,
             A::ImportSheets{{{.name = "Data", .sheet_id = sheet_id, .cells = fixture_cells()},
                              {.name = "Other", .sheet_id = other_sheet_id, .cells = std::move(second)}}},
             1'700'002'000);
    const std::vector<std::uint8_t> saved = doc.save();
    test_support::expect_golden(ZELLIX_SOURCE_DIR "/tests/doc/golden/import_sheets.automerge",
                                std::string(saved.begin(), saved.end()));
}

} // namespace
} // namespace zellix
