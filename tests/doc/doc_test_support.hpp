#pragma once
// Helpers for the document-schema tests: running edits in one committed
// transaction, and writing raw values the program itself never writes.

#include "automerge/document.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zellix::test {

// Runs `f(tx)` in a new transaction and commits it.
template <typename F>
auto edit(automerge::Document& doc, F&& f)
{
    auto tx = doc.transaction();
    if (!tx) {
        ADD_FAILURE() << tx.error().message;
        std::abort();
    }
    if constexpr (std::is_void_v<std::invoke_result_t<F, automerge::Transaction&>>) {
        std::forward<F>(f)(*tx);
        (void)tx->commit();
    } else {
        auto result = std::forward<F>(f)(*tx);
        (void)tx->commit();
        return result;
    }
}

// The number of ops a read left pending (0: it wrote nothing).
template <typename F>
std::size_t ops_written_by(automerge::Document& doc, F&& f)
{
    auto tx = doc.transaction();
    if (!tx) {
        ADD_FAILURE() << tx.error().message;
        return 0;
    }
    std::forward<F>(f)(*tx);
    const std::size_t written = tx->pending_ops();
    (void)tx->commit();
    return written;
}

// A write of the program's writers that must succeed: a refusal of the
// store fails the test with its text (and a value reads as its default).
inline void written(const automerge::Status& status)
{
    EXPECT_TRUE(status.ok()) << status.error().message;
}

template <typename T>
T written(automerge::Result<T> result)
{
    if (!result) {
        ADD_FAILURE() << result.error().message;
        return T{};
    }
    return std::move(result).value();
}

inline void put(automerge::Transaction& tx, const automerge::ObjId& obj, std::string_view key,
                automerge::ScalarValue value)
{
    ASSERT_TRUE(tx.put(obj, key, std::move(value)).ok());
}

inline automerge::ObjId put_map(automerge::Transaction& tx, const automerge::ObjId& obj, std::string_view key)
{
    return doc_put_object_expect(tx, obj, key, automerge::ObjType::map);
}

// A document with one sheet added by the program.
inline automerge::Document one_sheet_document(std::string_view name = "Sheet1", std::string_view identity = {})
{
    automerge::Document doc;
    edit(doc, [&](automerge::Transaction& tx) { written(doc_add_sheet(tx, name, identity)); });
    return doc;
}

} // namespace zellix::test
