// Reads in place must see exactly what the copying reads see.
#include "automerge/document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace automerge {
namespace {

// Builds a 32-digit hex id from one repeated character; the result is dereferenced unchecked, so c
// must be a hex digit.
ActorId actor(char c)
{
    return *ActorId::from_hex(std::string(32, c));
}

// One map entry as a read reports it; the defaulted equality lets whole lists of entries be
// compared.
struct Seen {
    std::string key;
    Value value;
    OpId id;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// The copying read: each entry's key, its materialised value and its op id, in for_each_entry's
// order.
std::vector<Seen> copied(const Document& doc, const ObjId& map)
{
    std::vector<Seen> out;
    doc.for_each_entry(map, [&](std::string_view key, const ValueEntry& e) { out.push_back({std::string(key), e.value, e.op}); });
    return out;
}

// The in-place read records the same fields as copied, and also checks that every ValueView
// accessor agrees with the Value it materialises.
std::vector<Seen> viewed(const Document& doc, const ObjId& map)
{
    std::vector<Seen> out;
    doc.visit_entries(map, [&](std::string_view key, const ValueView& v) {
        const Value value = v.value();
        out.push_back({std::string(key), value, v.id()});
        // only_value must be true exactly when get_all finds a single value for the key, that is,
        // when no peers conflict on it.
        EXPECT_EQ(v.only_value(), doc.get_all(map, key).size() == 1) << key;
        EXPECT_EQ(v.is_object(), value.is_object());
        EXPECT_EQ(v.str().has_value(), value.str() != nullptr);
        if (v.str()) {
            EXPECT_EQ(*v.str(), *value.str());
        }
        if (const auto* object = value.object()) {
            EXPECT_EQ(v.object_type(), object->type);
            // The map a value holds, visited through the value.
            std::vector<Seen> nested;
            // Visiting through the view must yield the same entries as the copying read of the
            // object's own id.
            doc.visit_entries(v, [&](std::string_view k, const ValueView& w) {
                nested.push_back({std::string(k), w.value(), w.id()});
            });
            EXPECT_EQ(nested, copied(doc, object->id)) << key;
        } else {
            EXPECT_FALSE(v.object_type());
        }
    });
    return out;
}

// Small maps and large ones (read ahead) alike: objects, text, numbers,
// counters with increments, conflicts, deleted and overwritten keys; a key
// holds its only value unless peers wrote it at once.
TEST(ValueView, VisitsWhatTheCopyingReadsSee)
{
    // In one transaction, key i of big takes a kind by i % 5. For example, "7" becomes a counter 7
    // incremented by 5, "4" is a double put then removed, and "3" is a list.
    Document a(actor('a'));
    ObjId big;
    ObjId small;
    {
        auto tx = *a.transaction();
        big = *tx.put_object(ObjId::root(), "big", ObjType::map);
        small = *tx.put_object(ObjId::root(), "small", ObjType::map);
        for (int i = 0; i < 200; ++i) {
            const std::string key = std::to_string(i);
            switch (i % 5) {
            case 0: {
                const ObjId cell = *tx.put_object(big, key, ObjType::map);
                ASSERT_TRUE(tx.put(cell, "raw", "text " + key + " long enough to leave the inline bytes"));
                ASSERT_TRUE(tx.put(cell, "n", std::int64_t{i}));
                break;
            }
            case 1:
                ASSERT_TRUE(tx.put(big, key, "w" + key));
                break;
            case 2:
                ASSERT_TRUE(tx.put(big, key, Counter{i}));
                ASSERT_TRUE(tx.increment(big, key, 5));
                break;
            case 3:
                ASSERT_TRUE(tx.put_object(big, key, ObjType::list));
                break;
            default:
                ASSERT_TRUE(tx.put(big, key, 0.25 * i));
                ASSERT_TRUE(tx.remove(big, key));
            }
        }
        ASSERT_TRUE(tx.put(small, "x", "one"));
        ASSERT_TRUE(tx.put_object(small, "m", ObjType::map));
        tx.commit();
    }
    // Both sides overwrite keys 1, 11, ..., 191, which hold strings (i % 5 == 1), and small's "x";
    // after the merge these keys hold conflicting values.
    Document b = a.fork(actor('b'));
    for (Document* side : {&a, &b}) {
        auto tx = *side->transaction();
        for (int i = 1; i < 200; i += 10) {
            ASSERT_TRUE(tx.put(big, std::to_string(i), side == &a ? "from a" : "from b"));
        }
        ASSERT_TRUE(tx.put(small, "x", side == &a ? std::int64_t{1} : std::int64_t{2}));
        tx.commit();
    }
    ASSERT_TRUE(a.merge(b));

    // The same document loaded from its bytes, and a fork whose maps lie
    // where maps of a rolled-back transaction lay, read alike.
    const Document loaded = *Document::load(a.save());
    Document c = a.fork(actor('c'));
    {
        auto tx = *c.transaction();
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(tx.put_object(big, "gone " + std::to_string(i), ObjType::map));
        }
        // The rollback discards all 40 puts, so none of the "gone" keys appear in c.
        tx.rollback();
    }
    {
        auto tx = *c.transaction();
        ASSERT_TRUE(tx.put(big, "shift", "the maps below take the next ids"));
        for (int i = 0; i < 40; ++i) {
            const ObjId cell = *tx.put_object(big, "new " + std::to_string(i), ObjType::map);
            ASSERT_TRUE(tx.put(cell, "raw", std::to_string(i)));
        }
        tx.commit();
    }
    // Every document is checked over root, big and small; none of these maps may read as empty, so
    // the comparison is never vacuous.
    for (const Document* doc : {static_cast<const Document*>(&a), &loaded, static_cast<const Document*>(&c)}) {
        for (const ObjId& map : {ObjId::root(), big, small}) {
            const auto want = copied(*doc, map);
            EXPECT_FALSE(want.empty());
            EXPECT_EQ(viewed(*doc, map), want);
        }
    }
    // Saving and loading keeps big's entries, values and op ids unchanged.
    EXPECT_EQ(copied(loaded, big), copied(a, big));
    // Lists and values that hold no map visit nothing.
    const ObjId list = *a.get(big, "3")->value.object_of(ObjType::list);
    EXPECT_TRUE(viewed(a, list).empty());
    // For each scalar or list entry of big, visiting through its view must invoke the callback
    // zero times; any call fails the test, naming the key.
    a.visit_entries(big, [&](std::string_view key, const ValueView& v) {
        if (!v.object_type() || *v.object_type() == ObjType::list) {
            a.visit_entries(v, [&](std::string_view, const ValueView&) { ADD_FAILURE() << key; });
        }
    });
}

} // namespace
} // namespace automerge
