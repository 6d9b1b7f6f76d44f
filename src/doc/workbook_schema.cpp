/*
 * Reads and builds the workbook's layout in an automerge document: the root holds a workbook map,
 * which holds a sheets list of sheet maps and a settings map. Functions that take a Transaction
 * create any missing container on the way through doc_get_or_put_object, so even a read such as
 * doc_sheet_count may write them. Functions that take a const Document only look, and answer
 * nullopt or zero when a container is absent. A failed creation on an object just verified ends
 * the process through end_process instead of returning an error.
 */
#include "doc/workbook_schema.hpp"

#include "doc/doc_values.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zellix {

namespace {

using automerge::ObjId;
using automerge::ObjType;

// Prints the sentence and a newline to standard error, then aborts. It never returns, so callers
// need no value after it.
[[noreturn]] void end_process(const char* sentence)
{
    std::fputs(sentence, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

} // namespace

ObjId doc_put_object_expect(automerge::Transaction& tx, const ObjId& obj, automerge::Prop prop, ObjType type)
{
    auto made = tx.put_object(obj, prop, type);
    // A failure here aborts the process, so the caller must have just confirmed that obj exists.
    if (!made) {
        end_process("put_object on a freshly-verified object never fails");
    }
    return *std::move(made);
}

ObjId doc_insert_object_expect(automerge::Transaction& tx, const ObjId& list, std::uint64_t index, ObjType type)
{
    auto made = tx.insert_object(list, index, type);
    if (!made) {
        end_process("insert_object at a freshly-verified index never fails");
    }
    return *std::move(made);
}

ObjId doc_get_or_put_object(automerge::Transaction& tx, const ObjId& obj, std::string_view key, ObjType type)
{
    // An existing object of the requested type under key is reused; otherwise a new one is put
    // under that key.
    if (auto existing = doc_get_object(tx.document(), obj, key, type)) {
        return *std::move(existing);
    }
    return doc_put_object_expect(tx, obj, key, type);
}

automerge::Status doc_put_fields(automerge::Transaction& tx, const ObjId& obj, std::initializer_list<DocField> fields)
{
    // Fields are put in list order, and the loop stops at the first failure and returns its
    // status. Fields put before that failure stay in the transaction.
    for (const DocField& field : fields) {
        if (auto put = tx.put(obj, field.key, field.value); !put) {
            return put;
        }
    }
    return {};
}

ObjId doc_workbook_map(automerge::Transaction& tx)
{
    return doc_get_or_put_object(tx, ObjId::root(), doc_keys::workbook, ObjType::map);
}

ObjId doc_sheets_list(automerge::Transaction& tx)
{
    return doc_get_or_put_object(tx, doc_workbook_map(tx), doc_keys::sheets, ObjType::list);
}

ObjId doc_settings_map(automerge::Transaction& tx)
{
    return doc_get_or_put_object(tx, doc_workbook_map(tx), doc_keys::settings, ObjType::map);
}

std::optional<ObjId> doc_sheet_map(automerge::Transaction& tx, std::uint64_t index)
{
    const ObjId sheets = doc_sheets_list(tx);
    // The sheets list is created if missing, but the sheet at index is only looked up, never
    // created.
    return doc_get_object(tx.document(), sheets, index, ObjType::map);
}

std::uint64_t doc_sheet_count(automerge::Transaction& tx)
{
    return tx.document().length(doc_sheets_list(tx));
}

std::optional<ObjId> doc_existing_sheets_list(const automerge::Document& doc)
{
    auto workbook = doc_get_object(doc, ObjId::root(), doc_keys::workbook, ObjType::map);
    if (!workbook) {
        return std::nullopt;
    }
    return doc_get_object(doc, *workbook, doc_keys::sheets, ObjType::list);
}

std::optional<ObjId> doc_existing_sheet_map(const automerge::Document& doc, std::uint64_t index)
{
    const auto sheets = doc_existing_sheets_list(doc);
    if (!sheets) {
        return std::nullopt;
    }
    return doc_get_object(doc, *sheets, index, ObjType::map);
}

std::uint64_t doc_sheet_count_existing(const automerge::Document& doc)
{
    const auto sheets = doc_existing_sheets_list(doc);
    return sheets ? doc.length(*sheets) : 0;
}

bool doc_is_empty(automerge::Transaction& tx)
{
    // Through doc_sheet_count, this creates the workbook map and the sheets list if they are
    // missing.
    return doc_sheet_count(tx) == 0;
}

std::string doc_sheet_identity(const automerge::Document& doc, const ObjId& sheet)
{
    // A stored resource id is preferred. A sheet without one is identified by the text of its
    // object id, so doc_find_sheet_by_id matches both kinds.
    if (auto stored = doc_get_text(doc, sheet, doc_keys::resource_id)) {
        return *std::move(stored);
    }
    return sheet.to_string();
}

std::optional<std::string> doc_sheet_resource_id(const automerge::Document& doc, std::uint64_t index)
{
    const auto sheet = doc_existing_sheet_map(doc, index);
    if (!sheet) {
        return std::nullopt;
    }
    return doc_sheet_identity(doc, *sheet);
}

std::optional<std::uint64_t> doc_find_sheet_by_id(const automerge::Document& doc, std::string_view sheet_id)
{
    const auto sheets = doc_existing_sheets_list(doc);
    if (!sheets) {
        return std::nullopt;
    }
    const std::uint64_t count = doc.length(*sheets);
    // A linear scan that returns the first index whose identity matches, so duplicate identities
    // resolve to the lower index.
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto sheet = doc_get_object(doc, *sheets, i, ObjType::map);
        if (sheet && doc_sheet_identity(doc, *sheet) == sheet_id) {
            return i;
        }
    }
    return std::nullopt;
}

std::uint64_t doc_active_sheet(automerge::Transaction& tx)
{
    const std::uint64_t count = doc_sheet_count(tx);
    const auto stored = doc_get_number(tx.document(), doc_workbook_map(tx), doc_keys::active);
    // A missing, zero or negative stored value, or an empty list, gives 0. Otherwise the value is
    // clamped to the last index: a stored 7 with 3 sheets gives 2.
    if (!stored || *stored <= 0 || count == 0) {
        return 0;
    }
    return std::min(static_cast<std::uint64_t>(*stored), count - 1);
}

} // namespace zellix
