#pragma once
// Comment threads of a sheet with their replies:
//   "comments" / comment id          map: "author", "body" (texts), "resolved"
//                                    (boolean), anchor "c0", "r0", "c1", "r1"
//   "comments" / id / "replies" / reply id   map: "author", "body"; read only
//   "comment_replies" / reply id     map: "parent_id" (the thread's id),
//                                    "author", "body"

#include "automerge/document.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

struct CommentReply {
    std::string id;
    std::string author;
    std::string body;

    friend bool operator==(const CommentReply&, const CommentReply&) = default;
};

struct CommentThread {
    std::string id;
    std::string author;
    std::string body;
    std::uint32_t c0 = 0;
    std::uint32_t r0 = 0;
    std::uint32_t c1 = 0;
    std::uint32_t r1 = 0;
    bool resolved = false;
    std::vector<CommentReply> replies;

    friend bool operator==(const CommentThread&, const CommentThread&) = default;
};

// Every thread of every "comments" map with its replies (those kept inside
// the thread and those in "comment_replies" naming it as parent), replies
// and threads sorted by id (byte order, stable). A thread needs text author
// and body and four corners in 0 to 4294967295; "resolved" is true only
// for the boolean true. Replies whose parent is not listed are dropped.
// Creates "wb" and "sheets" only.
std::vector<CommentThread> doc_read_comments(automerge::Transaction& tx, std::uint64_t index);
std::vector<CommentThread> read_sheet_comments(const automerge::Document& doc, const automerge::ObjId& sheet);

// Writes a thread, then each of its replies with doc_reply_comment. Where
// maps already hold the id, each of them is overwritten; a new thread goes
// into the first "comments" map (created when missing). These writers
// return the store's error when it refuses a write.
automerge::Status doc_put_comment(automerge::Transaction& tx, std::uint64_t index, const CommentThread& thread);

// Writes a reply into "comment_replies" with the same rule.
automerge::Status doc_reply_comment(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id,
                                    const CommentReply& reply);

// Puts "body" or "resolved" wherever a "comments" map holds the thread; never
// creates a thread.
automerge::Status doc_edit_comment(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id,
                                   std::string_view body);
automerge::Status doc_set_comment_resolved(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id,
                                           bool resolved);

// Removes the thread from every "comments" map (its inner replies with it)
// and every reply in "comment_replies" whose parent it is.
automerge::Status doc_delete_comment(automerge::Transaction& tx, std::uint64_t index, std::string_view comment_id);

} // namespace zellix
