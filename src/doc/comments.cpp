/*
 * Reads and writes comment threads and their replies. A thread is an entry map under the sheet's
 * "comments" containers. A reply sits either inside the thread's "replies" map or under
 * "comment_replies", pointing back through "parent_id". read_sheet_comments parses the threads,
 * attaches outside replies to the first thread with the named id, and then sorts everything by id.
 * doc_put_comment writes the thread, then writes each reply outside unless an identical copy
 * already sits inside.
 */
#include "doc/comments.hpp"

#include "doc/anchor_fields.hpp"
#include "doc/child_maps.hpp"
#include "doc/doc_values.hpp"
#include "doc/entry_maps.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

namespace {

inline constexpr std::string_view author_key = "author";
inline constexpr std::string_view body_key = "body";
inline constexpr std::string_view resolved_key = "resolved";
inline constexpr std::string_view replies_key = "replies";
inline constexpr std::string_view parent_key = "parent_id";

// Reads a stored reply by handle so doc_put_comment can compare it with the reply it is writing. A
// missing or non-text author or body gives none.
std::optional<CommentReply> read_reply(const automerge::Document& doc, std::string_view id, const ObjId& entry)
{
    auto author = doc_get_text(doc, entry, author_key);
    auto body = doc_get_text(doc, entry, body_key);
    if (!author || !body) {
        return std::nullopt;
    }
    return CommentReply{std::string(id), *std::move(author), *std::move(body)};
}

// The author and body of an entry map, and its "parent_id", read in one
// pass; text fields only.
struct NoteFields {
    std::optional<std::string_view> author;
    std::optional<std::string_view> body;
    std::optional<std::string_view> parent;

    // False when `key` is none of them.
    bool take(std::string_view key, const automerge::ValueView& value)
    {
        // Picks the optional the key fills. value.str() is none for non-text, so a non-text value
        // stores none and rejects the note later.
        std::optional<std::string_view>* field = key == author_key ? &author
                                                 : key == body_key ? &body
                                                 : key == parent_key ? &parent
                                                                     : nullptr;
        if (field == nullptr) {
            return false;
        }
        *field = value.str();
        return true;
    }

    // Requires author and body only. The parent is not checked here, so callers that need it test
    // it themselves.
    std::optional<CommentReply> reply(std::string_view id) const
    {
        if (!author || !body) {
            return std::nullopt;
        }
        return CommentReply{std::string(id), std::string(*author), std::string(*body)};
    }
};

// The text fields of an entry map.
NoteFields read_note(const automerge::Document& doc, const automerge::ValueView& entry)
{
    NoteFields fields;
    // take's result is ignored, because every other key is irrelevant to a note.
    doc.visit_entries(entry, [&](std::string_view key, const automerge::ValueView& value) { fields.take(key, value); });
    return fields;
}

// The thread of one entry map with the replies kept inside it, its fields
// read in one pass.
std::optional<CommentThread> read_thread(const automerge::Document& doc, std::string_view id,
                                         const automerge::ValueView& entry)
{
    NoteFields note;
    AnchorFields corners;
    bool resolved = false;
    std::vector<CommentReply> replies;
    doc.visit_entries(entry, [&](std::string_view key, const automerge::ValueView& value) {
        // Note fields and corners are tried first, and a key either one takes returns early. A
        // "parent_id" on a thread is taken by NoteFields and then unused.
        if (note.take(key, value) || corners.take(key, value)) {
            return;
        }
        if (key == resolved_key) {
            // doc_is_true counts only the boolean true, so the text "true" or the number 1 read as
            // unresolved.
            resolved = doc_is_true(value);
        } else if (key == replies_key && value.object_type() == ObjType::map) {
            for_each_map_entry(doc, value, [&](std::string_view reply_id, const automerge::ValueView& reply_entry) {
                if (auto reply = read_note(doc, reply_entry).reply(reply_id)) {
                    replies.push_back(*std::move(reply));
                }
            });
        }
    });
    if (!note.author || !note.body || !corners.complete()) {
        return std::nullopt;
    }
    // The author and body views are copied into owned strings while the visit still keeps them
    // valid.
    return CommentThread{std::string(id), std::string(*note.author), std::string(*note.body), *corners.c0,
                         *corners.r0,     *corners.c1,              *corners.r1,            resolved,
                         std::move(replies)};
}

} // namespace

std::vector<CommentThread> read_sheet_comments(const automerge::Document& doc, const ObjId& sheet)
{
    const std::vector<ObjId> maps = doc_map_entries(doc, sheet, doc_keys::comments);
    std::vector<CommentThread> threads;
    threads.reserve(entries_in(doc, maps));
    for (const ObjId& map : maps) {
        for_each_map_entry(doc, map, [&](std::string_view id, const automerge::ValueView& entry) {
            if (auto thread = read_thread(doc, id, entry)) {
                threads.push_back(*std::move(thread));
            }
        });
    }
    // Outside replies are read in a second pass, after every thread is known, so their parent can
    // be in any container.
    const std::vector<ObjId> reply_maps = doc_map_entries(doc, sheet, doc_keys::comment_replies);
    // The threads by id, for the replies kept beside them (only when some are).
    std::unordered_map<std::string, std::size_t> first_thread_with_id;
    // The index is built only when some "comment_replies" map exists. try_emplace keeps the first
    // index for a repeated id. For example, threads "a" at 0 and "a" at 3 map "a" to 0, so outside
    // replies go to index 0.
    if (!reply_maps.empty()) {
        for (std::size_t t = 0; t < threads.size(); ++t) {
            first_thread_with_id.try_emplace(threads[t].id, t);
        }
    }
    for (const ObjId& map : reply_maps) {
        for_each_map_entry(doc, map, [&](std::string_view id, const automerge::ValueView& entry) {
            const NoteFields note = read_note(doc, entry);
            std::optional<CommentReply> reply = note.reply(id);
            // A reply without a text parent_id, author or body is skipped.
            if (!note.parent || !reply) {
                return;
            }
            // Replies naming no listed thread are dropped.
            if (const auto thread = first_thread_with_id.find(std::string(*note.parent));
                thread != first_thread_with_id.end()) {
                threads[thread->second].replies.push_back(*std::move(reply));
            }
        });
    }
    for (CommentThread& thread : threads) {
        // Inner replies come first in key order and outside ones are appended after them, so the
        // sort is needed. For example, inner "r2" and outside "r1" become r1, r2; equal ids keep
        // inner before outside.
        sort_by_id(thread.replies);
    }
    sort_by_id(threads);
    return threads;
}

std::vector<CommentThread> doc_read_comments(automerge::Transaction& tx, std::uint64_t index)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return {};
    }
    return read_sheet_comments(tx.document(), *sheet);
}

automerge::Status doc_put_comment(automerge::Transaction& tx, std::uint64_t index, const CommentThread& thread)
{
    // Kept in a vector because kept_inside searches these same entries afterwards.
    const std::vector<ObjId> entries = entry_maps_for_write(tx, index, doc_keys::comments, thread.id);
    for (const ObjId& entry : entries) {
        if (auto written = doc_put_fields(
                tx, entry, {{author_key, thread.author}, {body_key, thread.body}, {resolved_key, thread.resolved}});
            !written) {
            return written;
        }
        if (auto written = put_corners(tx, entry, thread.c0, thread.r0, thread.c1, thread.r1); !written) {
            return written;
        }
    }
    const automerge::Document& doc = tx.document();
    // A reply kept unchanged inside the thread (as older files have them) is
    // read from there already; a copy beside it would list it twice.
    const auto kept_inside = [&](const CommentReply& reply) {
        for (const ObjId& entry : entries) {
            // Looks in each thread entry's "replies" map for a map under the reply's id.
            const auto inner = doc_get_object(doc, entry, replies_key, ObjType::map);
            const auto kept = inner ? doc_get_object(doc, *inner, reply.id, ObjType::map) : std::nullopt;
            // Only a copy equal in author and body counts. A changed reply is written outside,
            // where the reader also finds it.
            if (kept && read_reply(doc, reply.id, *kept) == reply) {
                return true;
            }
        }
        return false;
    };
    for (const CommentReply& reply : thread.replies) {
        if (kept_inside(reply)) {
            continue;
        }
        // The thread id becomes the reply's parent_id. A refusal ends the put, and writes made
        // before it remain.
        if (auto written = doc_reply_comment(tx, index, thread.id, reply); !written) {
            return written;
        }
    }
    return {};
}

automerge::Status doc_reply_comment(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id,
                                    const CommentReply& reply)
{
    // Same rule as for threads: every existing entry with this reply id is overwritten, or else
    // one is created in the first "comment_replies" map.
    for (const ObjId& entry : entry_maps_for_write(tx, index, doc_keys::comment_replies, reply.id)) {
        if (auto written = doc_put_fields(
                tx, entry, {{parent_key, std::string(comment_id)}, {author_key, reply.author}, {body_key, reply.body}});
            !written) {
            return written;
        }
    }
    return {};
}

namespace {

// Puts one field of the thread wherever a "comments" map holds it.
automerge::Status put_thread_field(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id,
                                   std::string_view key, const automerge::ScalarValue& value)
{
    // Only maps already holding the id are visited, so an unknown id writes nothing and returns
    // success.
    for (const ObjId& entry : existing_entry_maps(tx, index, doc_keys::comments, comment_id)) {
        if (auto written = tx.put(entry, key, value); !written) {
            return written;
        }
    }
    return {};
}

} // namespace

automerge::Status doc_edit_comment(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id,
                                   std::string_view body)
{
    // The body is copied into a std::string to form the scalar.
    return put_thread_field(tx, index, comment_id, body_key, std::string(body));
}

automerge::Status doc_set_comment_resolved(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id,
                                           bool resolved)
{
    // Stored as a boolean, the only value the reader takes as resolved.
    return put_thread_field(tx, index, comment_id, resolved_key, resolved);
}

automerge::Status doc_delete_comment(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id)
{
    // Removing the thread entry takes its inner "replies" map with it.
    for (const ObjId& map : doc_child_map_entries(tx, index, doc_keys::comments)) {
        if (auto removed = tx.remove(map, comment_id); !removed) {
            return removed;
        }
    }
    const automerge::Document& doc = tx.document();
    // Outside replies are matched by their text parent_id, and each is removed from the map that
    // holds it.
    for (const ObjId& map : doc_child_map_entries(tx, index, doc_keys::comment_replies)) {
        for (const std::string& reply_id : doc.keys(map)) {
            const auto entry = doc_get_object(doc, map, reply_id, ObjType::map);
            // Non-map entries are skipped. doc_get_text gives none for a missing or non-text
            // parent, which never equals comment_id, so that entry stays.
            if (!entry || doc_get_text(doc, *entry, parent_key) != comment_id) {
                continue;
            }
            if (auto removed = tx.remove(map, reply_id); !removed) {
                return removed;
            }
        }
    }
    return {};
}

} // namespace zellix
