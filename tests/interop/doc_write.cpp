// doc_write: writes Automerge files with this store, for the package to read.
//   doc_write resave IN OUT     load IN and save it to OUT
//   doc_write workbook OUT      the program's layout: two peers, conflicts,
//                               deletes, concurrent containers, deflated columns
//   doc_write scalars OUT       every scalar type, counters, nested lists
//   doc_write replay NAME OUT   the edit script NAME of oracle/replay.mjs
#include "automerge/document.hpp"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

using namespace automerge;

namespace {

// Returns false if the file could not be opened or the write failed, since the stream state covers
// both; main turns false into exit status 1.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Ends the process with status 1 on any failed step, so each builder below can run straight
// through with no error paths.
void check(const Status& st)
{
    if (!st) {
        std::cerr << "doc_write: " << st.error().message << '\n';
        std::exit(1);
    }
}

// Returns the held value moved out of the result, or exits as the Status overload does.
template <typename T>
T check(Result<T> r)
{
    if (!r) {
        std::cerr << "doc_write: " << r.error().message << '\n';
        std::exit(1);
    }
    return std::move(*r);
}

// Exits if the text is not a valid actor id; fixed ids keep the actors the same on every run.
ActorId actor(const char* hex)
{
    return check(ActorId::from_hex(hex));
}

// Gives the map key for a cell, column first: cell_key(2, 7) is "2,7".
std::string cell_key(int col, int row)
{
    return std::to_string(col) + "," + std::to_string(row);
}

// Builds one sheet of 40 rows by 5 columns, which is 200 cell maps, and gives rows 0, 7, ..., 35 a
// number format. It then forks a second peer, lets both peers edit concurrently, merges them and
// removes one sheet.
Document workbook()
{
    Document a(actor("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    ObjId sheets;
    ObjId cells;
    {
        auto tx = check(a.transaction());
        const auto wb = check(tx.put_object(ObjId::root(), "wb", ObjType::map));
        sheets = check(tx.put_object(wb, "sheets", ObjType::list));
        const auto settings = check(tx.put_object(wb, "settings", ObjType::map));
        check(tx.put(settings, "currency", std::string("EUR")));
        const auto sheet = check(tx.insert_object(sheets, 0, ObjType::map));
        // The sheet's resource_id is its own object id written as text.
        check(tx.put(sheet, "resource_id", sheet.to_string()));
        check(tx.put(sheet, "name", std::string("Sheet1")));
        cells = check(tx.put_object(sheet, "cells", ObjType::map));
        for (int r = 0; r < 40; ++r) {
            for (int c = 0; c < 5; ++c) {
                const auto cell = check(tx.put_object(cells, cell_key(c, r), ObjType::map));
                check(tx.put(cell, "raw", "value " + std::to_string(c * 1000 + r)));
                if (r % 7 == 0) {
                    check(tx.put(cell, "fmt", std::string("number")));
                }
            }
        }
        check(tx.put(wb, "active", std::int64_t{0}));
        tx.commit({.message = "build", .time = 1700000000});
    }
    // b starts with all of a's changes, so the object ids taken from a (sheets and cells) name the
    // same objects in b.
    Document b = a.fork(actor("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    // sheet0 is the map inserted at index 0 of sheets in the first transaction.
    const auto sheet0 = *a.get(sheets, 0)->value.object_of(ObjType::map);
    for (int side = 0; side < 2; ++side) {
        Document& d = side == 0 ? a : b;
        auto tx = check(d.transaction());
        // Both peers write the same cells and create the same container.
        for (int r = 0; r < 5; ++r) {
            // Column 0, rows 0 to 4, gets a different raw value on each side, so after the merge
            // each of these cells has two conflicting values.
            const auto cell = *d.get(cells, cell_key(0, r))->value.object_of(ObjType::map);
            check(tx.put(cell, "raw", std::string(side == 0 ? "a" : "b") + std::to_string(r)));
        }
        // Each peer puts its own charts map under the same key, so the merge keeps two concurrent
        // containers, each holding a differently named chart.
        const auto charts = check(tx.put_object(sheet0, "charts", ObjType::map));
        const auto chart = check(tx.put_object(charts, side == 0 ? "chart-a" : "chart-b", ObjType::map));
        check(tx.put(chart, "title", std::string(side == 0 ? "A" : "B")));
        check(tx.put(chart, "c0", std::int64_t{side}));
        // Deletes: a removes a cell b edits; b removes a whole row.
        if (side == 0) {
            // a removes cell (1,1) while b writes into that same cell map in its branch.
            check(tx.remove(cells, cell_key(1, 1)));
            check(tx.put(sheet0, "color", std::int64_t{3}));
        } else {
            const auto cell = *d.get(cells, cell_key(1, 1))->value.object_of(ObjType::map);
            check(tx.put(cell, "raw", std::string("kept")));
            // b removes row 2, which is all five of its cell keys.
            for (int c = 0; c < 5; ++c) {
                check(tx.remove(cells, cell_key(c, 2)));
            }
        }
        // Both peers insert at index 1, so after the merge the list holds two new sheets.
        const auto sheet = check(tx.insert_object(sheets, 1, ObjType::map));
        check(tx.put(sheet, "name", std::string(side == 0 ? "From A" : "From B")));
        // The times differ by side: 1700000001 for a and 1700000002 for b. a's message is empty,
        // while b's is set.
        tx.commit({.message = side == 0 ? "" : "edits of b", .time = 1700000001 + side});
    }
    check(a.merge(b));
    {
        auto tx = check(a.transaction());
        // After the merge, index 1 names one of the two concurrent sheets; removing it leaves the
        // other one in the list.
        check(tx.remove(sheets, 1));
        tx.commit({.message = "", .time = 1700000005});
    }
    return a;
}

Document scalars()
{
    Document d(actor("0123456789abcdef0123456789abcdef"));
    auto tx = check(d.transaction());
    const ObjId root = ObjId::root();
    check(tx.put(root, "null", Null{}));
    check(tx.put(root, "t", true));
    check(tx.put(root, "f", false));
    check(tx.put(root, "int", std::int64_t{-123456789012}));
    check(tx.put(root, "uint", Uint{9007199254740991u}));
    check(tx.put(root, "f64", 0.1));
    check(tx.put(root, "str", std::string("h\xc3\xa9llo \xf0\x9f\x98\x80")));
    // The empty string is used as a map key.
    check(tx.put(root, "", std::string("empty key")));
    check(tx.put(root, "bytes", Bytes{{0, 1, 254, 255}}));
    check(tx.put(root, "ts", Timestamp{1700000000123}));
    check(tx.put(root, "counter", Counter{10}));
    // The counter ends at 10 - 3 = 7.
    check(tx.increment(root, "counter", -3));
    const auto list = check(tx.put_object(root, "list", ObjType::list));
    for (int i = 0; i < 6; ++i) {
        check(tx.insert(list, static_cast<std::uint64_t>(i), std::int64_t{i}));
    }
    // Trace: [0,1,2,3,4,5] loses index 2 and becomes [0,1,3,4,5]. Index 0 is then overwritten with
    // "zero", and an inner list goes in at index 1, giving ["zero", [...], 1, 3, 4, 5].
    check(tx.remove(list, 2));
    check(tx.put(list, 0, std::string("zero")));
    const auto inner = check(tx.insert_object(list, 1, ObjType::list));
    check(tx.insert(inner, 0, Counter{1}));
    // The inner counter goes from 1 to 6.
    check(tx.increment(inner, 0, 5));
    tx.commit({.message = "scalars", .time = 0});
    return d;
}

// One edit committed as its own change.
template <typename Edit>
void change(Document& doc, std::optional<std::string> message, std::int64_t time, const Edit& edit)
{
    auto tx = check(doc.transaction());
    edit(tx);
    // The message is moved in as given, so nullopt and an empty string stay different in the
    // change.
    tx.commit({.message = std::move(message), .time = time});
}

// a writes `first` at k, b (a fork) writes `second`; merged into `into`,
// which then increments k by 2.
Document conflict(const ScalarValue& first, const ScalarValue& second, char into)
{
    // a puts k = 0 at time 1 before the fork. The two concurrent puts then carry times 2 and 3,
    // and the increment after the merge carries time 4.
    Document a(actor("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    change(a, std::nullopt, 1, [](Transaction& tx) { check(tx.put(ObjId::root(), "k", std::int64_t{0})); });
    Document b = a.fork(actor("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    change(a, std::nullopt, 2, [&](Transaction& tx) { check(tx.put(ObjId::root(), "k", first)); });
    change(b, std::nullopt, 3, [&](Transaction& tx) { check(tx.put(ObjId::root(), "k", second)); });
    Document& target = into == 'a' ? a : b;
    check(target.merge(into == 'a' ? b : a));
    change(target, std::nullopt, 4, [](Transaction& tx) { check(tx.increment(ObjId::root(), "k", 2)); });
    // target is a reference, so std::move is needed to move the chosen local out of the function.
    return std::move(target);
}

std::optional<Document> replay(const std::string& name)
{
    const ObjId root = ObjId::root();
    // Trace: a counter of 5, plus 3 makes 8, and then counter puts of 8 and of 5 overwrite it in
    // turn.
    if (name == "counter-put") {
        Document d(actor("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
        change(d, std::nullopt, 1, [&](Transaction& tx) { check(tx.put(root, "c", Counter{5})); });
        change(d, std::nullopt, 2, [&](Transaction& tx) { check(tx.increment(root, "c", 3)); });
        change(d, std::nullopt, 3, [&](Transaction& tx) { check(tx.put(root, "c", Counter{8})); });
        change(d, std::nullopt, 4, [&](Transaction& tx) { check(tx.put(root, "c", Counter{5})); });
        return d;
    }
    if (name == "messages") {
        Document d(actor("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
        change(d, "", 1, [&](Transaction& tx) { check(tx.put(root, "x", std::int64_t{1})); });
        // Empty changes are made with no message, an empty message and a set message, mixed with
        // two ordinary changes.
        check(d.empty_change({.message = std::nullopt, .time = 2}));
        check(d.empty_change({.message = "", .time = 3}));
        change(d, "m", 4, [&](Transaction& tx) { check(tx.put(root, "y", std::int64_t{2})); });
        check(d.empty_change({.message = "e", .time = 5}));
        return d;
    }
    // The names end in the side that merges. Counter-wins scripts have b write the counter, and
    // int-wins scripts have a write it.
    for (char into : {'a', 'b'}) {
        const std::string side(1, into);
        if (name == "counter-merge-counter-wins-" + side) {
            return conflict(std::int64_t{7}, Counter{1}, into);
        }
        if (name == "counter-merge-int-wins-" + side) {
            return conflict(Counter{1}, std::int64_t{7}, into);
        }
    }
    // An unknown name gives nullopt; main reports it and exits with status 2.
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // With no arguments the command is empty, and it falls through to the usage line.
    const std::string cmd = argc > 1 ? argv[1] : "";
    // Each command needs its exact argument count; any other count also ends at the usage line
    // with status 2.
    if (cmd == "resave" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto doc = Document::load(bytes);
        if (!doc) {
            std::cerr << "doc_write: " << argv[2] << ": " << doc.error().message << '\n';
            return 1;
        }
        // Writes a fresh save of the loaded document, so a file made elsewhere comes out in this
        // store's own encoding.
        return write_file(argv[3], doc->save()) ? 0 : 1;
    }
    if (cmd == "workbook" && argc == 3) {
        return write_file(argv[2], workbook().save()) ? 0 : 1;
    }
    if (cmd == "scalars" && argc == 3) {
        return write_file(argv[2], scalars().save()) ? 0 : 1;
    }
    if (cmd == "replay" && argc == 4) {
        auto doc = replay(argv[2]);
        if (!doc) {
            std::cerr << "doc_write: no edit script " << argv[2] << '\n';
            return 2;
        }
        return write_file(argv[3], doc->save()) ? 0 : 1;
    }
    std::cerr << "usage: doc_write resave IN OUT | workbook OUT | scalars OUT | replay NAME OUT\n";
    return 2;
}
