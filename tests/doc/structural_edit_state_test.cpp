// A structural edit writes only what differs from what each cell key holds.
// Its result must be the document the plain steps leave: clear every old
// cell (empty raw, then format general), write every moved raw text and
// format, then write back or delete every chart and thread. These tests keep
// those plain steps as the reference and compare every key and value of the
// two documents on random sheets, concurrent values included.

#include "apply_test_support.hpp"
#include "doc_test_support.hpp"

#include "base/a1.hpp"
#include "doc/anchor_shift.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/structural_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zellix {
namespace {

using A = ZellixAction;
using automerge::ObjId;
using automerge::ObjType;
using test::written;

const std::string sheet_id = test::uuid(1);

// ------------------------------------------------------------ the reference

void literal_cell_steps(automerge::Transaction& tx, std::uint64_t index, const StructuralEdit& edit)
{
    const SheetContents contents = doc_read_sheet(tx, index, 0);
    if (contents.raw.empty() && contents.formats.empty()) {
        return;
    }
    const auto column_major = [](CellAddress a, CellAddress b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    };
    std::vector<std::pair<CellAddress, std::string>> raw;
    for (std::size_t i = 0; i < contents.raw.size(); ++i) {
        if (const auto cell = moved_cell(edit, contents.raw.key_at(i))) {
            raw.emplace_back(*cell, rewritten_raw(edit, contents.raw.value_at(i)));
        }
    }
    std::vector<std::pair<CellAddress, NumberFormat>> formats;
    for (std::size_t i = 0; i < contents.formats.size(); ++i) {
        if (const auto cell = moved_cell(edit, contents.formats.key_at(i))) {
            formats.emplace_back(*cell, contents.formats.value_at(i));
        }
    }
    std::ranges::sort(raw, column_major, &std::pair<CellAddress, std::string>::first);
    std::ranges::sort(formats, column_major, &std::pair<CellAddress, NumberFormat>::first);
    std::vector<CellAddress> old_keys(contents.raw.keys().begin(), contents.raw.keys().end());
    old_keys.insert(old_keys.end(), contents.formats.keys().begin(), contents.formats.keys().end());
    std::ranges::sort(old_keys, column_major);
    old_keys.erase(std::unique(old_keys.begin(), old_keys.end()), old_keys.end());

    const ObjId cells = *doc_cells_map(tx, index);
    for (const CellAddress key : old_keys) {
        written(set_cell_raw_in(tx, cells, key.col, key.row, {}));
        written(set_cell_format_in(tx, cells, key.col, key.row, NumberFormat::general()));
    }
    for (const auto& [cell, text] : raw) {
        written(set_cell_raw_in(tx, cells, cell.col, cell.row, text));
    }
    for (const auto& [cell, format] : formats) {
        written(set_cell_format_in(tx, cells, cell.col, cell.row, format));
    }
}

void literal_anchor_steps(automerge::Transaction& tx, std::uint64_t index, const StructuralEdit& edit)
{
    for (const Chart& chart : doc_read_charts(tx, index)) {
        if (const auto shifted = shifted_chart(edit, chart)) {
            written(doc_put_chart(tx, index, *shifted));
        } else {
            written(doc_delete_chart(tx, index, chart.id));
        }
    }
    for (const CommentThread& thread : doc_read_comments(tx, index)) {
        if (const auto shifted = shifted_thread(edit, thread)) {
            written(doc_put_comment(tx, index, *shifted));
        } else {
            written(doc_delete_comment(tx, index, thread.id));
        }
    }
}

void apply_literally(automerge::Document& doc, const StructuralEdit& edit)
{
    test::edit(doc, [&](automerge::Transaction& tx) {
        literal_cell_steps(tx, 0, edit);
        literal_anchor_steps(tx, 0, edit);
    });
}

ZellixAction action_for(const StructuralEdit& edit)
{
    if (edit.axis == GridAxis::Rows) {
        return edit.kind == EditKind::Insert ? ZellixAction(A::InsertRow{.sheet_id = sheet_id, .at = edit.at})
                                             : ZellixAction(A::DeleteRow{.sheet_id = sheet_id, .at = edit.at});
    }
    return edit.kind == EditKind::Insert ? ZellixAction(A::InsertColumn{.sheet_id = sheet_id, .at = edit.at})
                                         : ZellixAction(A::DeleteColumn{.sheet_id = sheet_id, .at = edit.at});
}

// ------------------------------------------------------------ the state

void describe_object(const automerge::Document& doc, const ObjId& obj, std::string& out);

void describe_scalar(const automerge::ScalarValue& value, std::string& out)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                out += '"' + v + '"';
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += "int " + std::to_string(v);
            } else if constexpr (std::is_same_v<T, automerge::Uint>) {
                out += "uint " + std::to_string(v.value);
            } else if constexpr (std::is_same_v<T, double>) {
                out += "float " + std::to_string(static_cast<std::int64_t>(v * 1000));
            } else {
                out += "other";
            }
        },
        value);
}

// Every current value of the key, objects written out in full (their ids
// left out: the two ways of editing create different objects).
void describe_values(const automerge::Document& doc, const ObjId& obj, automerge::Prop prop, std::string& out)
{
    const auto values = doc.get_all(obj, prop);
    if (values.size() > 1) {
        out += "<" + std::to_string(values.size()) + " values> ";
    }
    for (const auto& entry : values) {
        if (const auto* object = entry.value.object()) {
            describe_object(doc, object->id, out);
        } else {
            describe_scalar(*entry.value.scalar(), out);
        }
        out += ' ';
    }
}

void describe_object(const automerge::Document& doc, const ObjId& obj, std::string& out)
{
    if (doc.object_type(obj) == ObjType::list) {
        out += "[";
        for (std::size_t i = 0; i < doc.length(obj); ++i) {
            describe_values(doc, obj, i, out);
            out += ", ";
        }
        out += "]";
        return;
    }
    out += "{";
    for (const std::string& key : doc.keys(obj)) {
        out += key + ": ";
        describe_values(doc, obj, key, out);
        out += "; ";
    }
    out += "}";
}

// The whole document, key by key, with every concurrent value.
std::string document_state(const automerge::Document& doc)
{
    std::string out;
    describe_object(doc, ObjId::root(), out);
    return out;
}

// ------------------------------------------------------------ random sheets

// A random sheet in a small area, so that moved cells land on keys that
// hold content, leftovers of earlier edits, or values of other kinds.
class SheetMaker {
public:
    explicit SheetMaker(std::uint32_t seed) : random_(seed) {}

    std::uint32_t below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random_); }
    bool chance(std::uint32_t percent) { return below(100) < percent; }

    CellAddress cell() { return {below(6), below(8)}; }

    std::string raw()
    {
        const auto ref = [this] {
            const CellAddress c = cell();
            return std::string(chance(20) ? "$" : "") + column_letters(c.col) + (chance(20) ? "$" : "")
                   + std::to_string(c.row + 1);
        };
        switch (below(4)) {
        case 0: return std::to_string(below(1000));
        case 1: return "word " + std::to_string(below(5));
        case 2: return "=" + ref() + "+" + ref();
        default: return "=SUM(" + ref() + ":" + ref() + ")*2";
        }
    }

    NumberFormat format()
    {
        const NumberFormat formats[] = {NumberFormat::general(), NumberFormat::number(),
                                        NumberFormat::currency(Currency::EUR), {NumberFormatKind::Percent, 0},
                                        {NumberFormatKind::Text, 0}};
        return formats[below(5)];
    }

    // One write of a peer: cells as the program writes them, and the odd
    // entries other peers or older files may hold.
    void write_cell(automerge::Transaction& tx, const ObjId& cells)
    {
        const CellAddress c = cell();
        const std::string key = cell_key(c.col, c.row);
        const auto map = doc_get_object(tx.document(), cells, key, ObjType::map);
        switch (below(12)) {
        case 0: written(set_cell_raw_in(tx, cells, c.col, c.row, {})); break;
        case 1: written(set_cell_format_in(tx, cells, c.col, c.row, format())); break;
        case 2: // a map with an empty "raw" alone, or a raw of another kind
            test::put(tx, map ? *map : test::put_map(tx, cells, key), "raw",
                      chance(50) ? automerge::ScalarValue(std::string()) : automerge::ScalarValue(std::int64_t{7}));
            break;
        case 3: test::put(tx, map ? *map : test::put_map(tx, cells, key), "note", std::string("kept?")); break;
        case 4: test::put(tx, map ? *map : test::put_map(tx, cells, key), "fmt", std::string("no such format")); break;
        case 5: test::put(tx, cells, key, std::string("not a map")); break;
        default:
            written(set_cell_raw_in(tx, cells, c.col, c.row, raw()));
            if (chance(30)) {
                written(set_cell_format_in(tx, cells, c.col, c.row, format()));
            }
        }
    }

    void write_anchor(automerge::Transaction& tx, const ObjId& sheet)
    {
        const CellAddress a = cell();
        const CellAddress b = chance(40) ? a : cell();
        const std::uint32_t n = below(6);
        if (chance(50)) {
            written(
                doc_put_chart(tx, 0, Chart{test::uuid(100 + n), "Chart", ChartKind::Line, a.col, a.row, b.col, b.row}));
        } else {
            CommentThread thread{test::uuid(200 + n), "Ann", "Note", a.col, a.row, b.col, b.row, chance(30), {}};
            for (std::uint32_t r = below(3); r > 0; --r) {
                thread.replies.push_back({test::uuid(300 + below(20)), "Bo", "Reply"});
            }
            written(doc_put_comment(tx, 0, thread));
        }
        // Corners of other numeric kinds, a reply kept inside its thread, and
        // a "resolved" that is not a boolean.
        const auto charts = doc_get_object(tx.document(), sheet, "charts", ObjType::map);
        const auto comments = doc_get_object(tx.document(), sheet, "comments", ObjType::map);
        if (charts && chance(20)) {
            if (const auto chart = doc_get_object(tx.document(), *charts, test::uuid(100 + n), ObjType::map)) {
                test::put(tx, *chart, "r1", chance(50) ? automerge::ScalarValue(automerge::Uint{b.row})
                                                        : automerge::ScalarValue(b.row + 0.5));
            }
        }
        if (comments && chance(20)) {
            if (const auto thread = doc_get_object(tx.document(), *comments, test::uuid(200 + n), ObjType::map)) {
                const ObjId replies = test::put_map(tx, *thread, "replies");
                const ObjId reply = test::put_map(tx, replies, test::uuid(400 + n));
                test::put(tx, reply, "author", std::string("Cy"));
                test::put(tx, reply, "body", std::string("Inside"));
                test::put(tx, *thread, "resolved", std::int64_t{1});
            }
        }
    }

    void write_some(automerge::Document& doc, std::uint32_t cells_count, std::uint32_t anchors_count)
    {
        test::edit(doc, [&](automerge::Transaction& tx) {
            const ObjId cells = *doc_cells_map(tx, 0);
            for (std::uint32_t i = 0; i < cells_count; ++i) {
                write_cell(tx, cells);
            }
            const ObjId sheet = *doc_sheet_map(tx, 0);
            for (std::uint32_t i = 0; i < anchors_count; ++i) {
                write_anchor(tx, sheet);
            }
        });
    }

    StructuralEdit edit()
    {
        return {below(2) == 0 ? GridAxis::Rows : GridAxis::Columns,
                below(2) == 0 ? EditKind::Insert : EditKind::Delete, below(8)};
    }

private:
    std::mt19937 random_;
};

// A sheet written by one peer, then by two peers at once and merged, so that
// keys and fields hold concurrent values.
automerge::Document random_sheet(SheetMaker& maker)
{
    automerge::Document doc;
    test::apply_ok(doc, A::AddSheet{"Data", sheet_id});
    maker.write_some(doc, 30, 6);
    if (maker.chance(60)) {
        automerge::Document peer = doc.fork();
        maker.write_some(doc, 10, 2);
        maker.write_some(peer, 10, 2);
        if (maker.chance(30)) {
            // Both peers put a "charts" container: two of them after the merge.
            for (automerge::Document* d : {&doc, &peer}) {
                test::edit(*d, [&](automerge::Transaction& tx) {
                    const ObjId charts = test::put_map(tx, *doc_sheet_map(tx, 0), "charts");
                    const ObjId chart = test::put_map(tx, charts, test::uuid(105));
                    test::put(tx, chart, "title", std::string("Twin"));
                    test::put(tx, chart, "kind", std::string("column"));
                    for (const char* corner : {"c0", "r0", "c1", "r1"}) {
                        test::put(tx, chart, corner, std::int64_t{maker.below(8)});
                    }
                });
            }
        }
        EXPECT_TRUE(doc.merge(peer).has_value());
    }
    return doc;
}

TEST(StructuralEditState, EveryKeyAsThePlainStepsLeaveIt)
{
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SheetMaker maker(seed);
        const automerge::Document base = random_sheet(maker);
        const std::vector<std::uint8_t> saved = base.save();
        // Two edits in a row: the second meets the leftovers of the first.
        automerge::Document literal = *automerge::Document::load(saved);
        automerge::Document edited = *automerge::Document::load(saved);
        for (int round = 0; round < 2; ++round) {
            const StructuralEdit edit = maker.edit();
            SCOPED_TRACE("seed " + std::to_string(seed) + ", edit " + std::to_string(round) + " at "
                         + std::to_string(edit.at));
            apply_literally(literal, edit);
            const auto result = test::dispatch(edited, action_for(edit));
            ASSERT_TRUE(result.ok()) << test::refusal_of(result);
            ASSERT_EQ(document_state(edited), document_state(literal));
        }
    }
}

// Once every old key holds a "fmt", an edit that moves no cell and rewrites
// no formula writes nothing at all.
TEST(StructuralEditState, UnmovedCellsWriteNothing)
{
    automerge::Document doc = test::one_sheet_document("Data", sheet_id);
    test::apply_ok(doc, A::SetCells{.sheet_id = sheet_id,
                                    .cells = {{0, 0, "1", {}}, {0, 1, "2", "number"}, {5, 5, "=A1", {}}}});
    // The first edit brings every old key to "fmt" = "general" or its format.
    test::apply_ok(doc, A::InsertRow{.sheet_id = sheet_id, .at = 9});
    const std::size_t written = test::ops_written_by(doc, [](automerge::Transaction& tx) {
        ASSERT_TRUE(apply_action(A::InsertRow{.sheet_id = sheet_id, .at = 9}, tx).ok());
    });
    EXPECT_EQ(written, 0u);
}

} // namespace
} // namespace zellix
