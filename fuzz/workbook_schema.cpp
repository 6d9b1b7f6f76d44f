// Fuzzes the workbook readers and writers over documents of any shape. The
// input is a script: each step either puts a value of some kind (or an
// object) at a key of the layout's vocabulary in an object made so far, or
// runs one of the program's writers. Afterwards every reader runs; readers
// must not crash, must keep cells inside the grid, and once they have put
// missing structure in place, reading again must write nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automerge/document.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_settings.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

namespace {

using automerge::ObjId;
using automerge::ObjType;
using automerge::Transaction;
using namespace zellix;

// The writers read every object they write into, so the store never refuses
// them here: a refusal is a fault.
template <typename Outcome>
void written(const Outcome& outcome)
{
    if (!outcome) {
        std::abort();
    }
}

constexpr const char* keys[] = {
    "wb",     "sheets", "settings", "active", "resource_id", "name",     "color",    "cells",  "raw",
    "fmt",    "charts", "comments", "comment_replies", "replies", "parent_id", "author", "body", "title",
    "kind",   "c0",     "r0",       "c1",     "r1",          "resolved", "currency", "date_format", "time_format",
    "0,0",    "1,0",    "01,0",     "0,1048576", "a",        "b",        "t",        "column", "currency:EUR",
};
constexpr std::size_t key_count = sizeof(keys) / sizeof(keys[0]);

struct Script {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    const char* key() { return keys[byte() % key_count]; }
};

automerge::ScalarValue scalar(Script& s)
{
    switch (s.byte() % 9) {
    case 0: return std::int64_t{static_cast<std::int8_t>(s.byte())};
    case 1: return automerge::Uint{std::uint64_t{s.byte()} << (s.byte() % 64)};
    case 2: return static_cast<double>(static_cast<std::int8_t>(s.byte())) * 0.75;
    case 3: return automerge::Counter{s.byte()};
    case 4: return automerge::Timestamp{s.byte()};
    case 5: return s.byte() % 2 == 0;
    case 6: return automerge::Null{};
    case 7: return std::string(s.key());
    default: return std::string();
    }
}

void step(Script& s, Transaction& tx, std::vector<ObjId>& objects)
{
    const ObjId& obj = objects[s.byte() % objects.size()];
    const std::uint64_t sheet = s.byte() % 3;
    switch (s.byte() % 12) {
    case 0:
        (void)tx.put(obj, s.key(), scalar(s));
        break;
    case 1:
    case 2: {
        const ObjType type = s.byte() % 3 == 0 ? ObjType::list : ObjType::map;
        auto made = tx.put_object(obj, s.key(), type);
        if (made) {
            objects.push_back(*made);
        }
        break;
    }
    case 3: {
        auto made = tx.insert_object(obj, s.byte() % 3, ObjType::map);
        if (made) {
            objects.push_back(*made);
        }
        break;
    }
    case 4:
        (void)tx.remove(obj, s.key());
        break;
    case 5:
        written(doc_add_sheet(tx, s.key(), s.byte() % 2 ? "" : s.key()));
        break;
    case 6:
        written(doc_move_sheet(tx, sheet, s.byte() % 3));
        break;
    case 7:
        written(doc_duplicate_sheet(tx, sheet, s.key()));
        break;
    case 8:
        written(doc_set_cell_raw(tx, sheet, s.byte() % 3, s.byte() % 3, s.byte() % 2 ? "" : s.key()));
        written(doc_set_cell_format(tx, sheet, s.byte() % 3, s.byte() % 3, parse_number_format_text(s.key())));
        break;
    case 9:
        written(
            doc_put_chart(tx, sheet, Chart{s.key(), s.key(), ChartKind::Line, s.byte(), s.byte(), s.byte(), s.byte()}));
        break;
    case 10:
        written(doc_put_comment(tx, sheet, CommentThread{s.key(), "x", "y", 0, 0, 1, 1, true, {{s.key(), "r", "s"}}}));
        written(doc_reply_comment(tx, sheet, s.key(), CommentReply{s.key(), "p", "q"}));
        break;
    default:
        written(doc_delete_comment(tx, sheet, s.key()));
        written(doc_delete_chart(tx, sheet, s.key()));
        written(doc_delete_sheet(tx, sheet));
        written(doc_write_settings(tx, DocSettings{s.byte(), s.byte(), s.byte()}));
        break;
    }
}

void read_everything(Transaction& tx)
{
    doc_sheet_names(tx);
    doc_sheet_colors(tx);
    doc_read_settings(tx);
    const std::uint64_t active = doc_active_sheet(tx);
    const std::uint64_t count = doc_sheet_count(tx);
    if (count > 0 && active >= count) {
        std::abort();
    }
    for (std::uint64_t i = 0; i <= count; ++i) {
        const SheetContents contents = doc_read_sheet(tx, i, 1);
        for (const CellAddress cell : contents.raw.keys()) {
            if (cell.col >= grid_column_count || cell.row >= grid_row_count) {
                std::abort();
            }
        }
        doc_read_charts(tx, i);
        doc_read_comments(tx, i);
        const auto identity = doc_sheet_resource_id(tx.document(), i);
        if (identity && doc_find_sheet_by_id(tx.document(), *identity) > i) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    automerge::Document doc(*automerge::ActorId::from_hex("0123456789abcdef"));
    {
        auto tx = doc.transaction();
        Script script{data, size};
        std::vector<ObjId> objects{ObjId::root()};
        for (int steps = 0; !script.done() && steps < 64; ++steps) {
            step(script, *tx, objects);
        }
        read_everything(*tx);
        (void)tx->commit();
    }
    auto again = doc.transaction();
    read_everything(*again);
    if (again->pending_ops() != 0) {
        std::abort(); // the structure was in place: reading must not write
    }
    return 0;
}
