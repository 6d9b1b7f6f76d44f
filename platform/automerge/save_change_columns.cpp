/*
 * Encodes each change in `s.changes` as one row across nine change columns, in the order the
 * changes are held. A change's dependencies are flattened into `deps_index`, and `deps_count`
 * records how many of those entries belong to each row. Its extra bytes go into `extra_raw` back
 * to back, and `extra_meta` gives each row's length so a reader can split them again.
 */
#include "automerge/document_save.hpp"

namespace automerge::detail {

std::vector<Column> save_change_columns(const DocState& s, const std::vector<std::uint32_t>& doc_index)
{
    UintEncoder actor, deps_count, extra_meta;
    DeltaEncoder seq, max_op, time, deps_index;
    StringEncoder message;
    ByteBuf extra_raw;
    for (const auto& c : s.changes) {
        // `doc_index` maps the op set's actor index to the document's actor index.
        actor.append(doc_index[c.actor]);
        seq.append(static_cast<std::int64_t>(c.seq));
        max_op.append(static_cast<std::int64_t>(c.max_op()));
        time.append(c.time);
        if (c.message) {
            message.append(std::string_view(*c.message));
        } else {
            message.append_null();
        }
        deps_count.append(c.deps.size());
        for (auto d : c.deps) {
            deps_index.append(static_cast<std::int64_t>(d));
        }
        // The length sits above the low four bits, which are always 7. For example, 3 extra bytes
        // give 3 << 4 | 7 = 55.
        extra_meta.append((static_cast<std::uint64_t>(c.extra.size()) << 4) | 7);
        put_bytes(extra_raw, c.extra);
    }
    std::vector<Column> columns;
    // One column per push below.
    columns.reserve(9);
    columns.push_back({change_column::actor, actor.finish()});
    columns.push_back({change_column::seq, seq.finish()});
    columns.push_back({change_column::max_op, max_op.finish()});
    columns.push_back({change_column::time, time.finish()});
    columns.push_back({change_column::message, message.finish()});
    columns.push_back({change_column::deps_count, deps_count.finish()});
    columns.push_back({change_column::deps_index, deps_index.finish()});
    columns.push_back({change_column::extra_meta, extra_meta.finish()});
    columns.push_back({change_column::extra_raw, std::move(extra_raw)});
    return columns;
}

} // namespace automerge::detail
