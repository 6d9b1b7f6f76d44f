/*
 * Decodes a document's change columns into a ChangeTable: one ChangeRow per change, with every
 * dependency index kept in one shared vector that each row addresses by begin and count. The
 * per-change columns are read in step until all are exhausted. The dependency indexes and the
 * extra bytes are read by the counts and lengths found in each row, and must run out exactly when
 * the rows do. Each row is charged to the caller's budget, and every actor, dependency and extra
 * length is range-checked before use.
 */
#include "automerge/change_columns.hpp"

#include <string>

namespace automerge::detail {

Result<ChangeTable> decode_change_columns(const std::vector<RawColumn>& cols, std::span<const std::uint32_t> actors,
                                          std::uint64_t& budget)
{
    using namespace change_column;
    // Names the failing column and uses the decoder's error text, or "not enough data" when the
    // decoder gives none.
    auto malformed = [](ColumnSpec spec, const char* what) {
        return Error{ErrorCode::parse, "malformed change column " + change_column_name(spec) + ": " +
                                           (what != nullptr ? what : "not enough data")};
    };
    auto invalid = [](const char* what) { return Error{ErrorCode::parse, what}; };
    UintDecoder actor_col(find_column(cols, actor));
    DeltaDecoder seq_col(find_column(cols, seq));
    DeltaDecoder max_op_col(find_column(cols, max_op));
    DeltaDecoder time_col(find_column(cols, time));
    StringDecoder message_col(find_column(cols, message));
    UintDecoder deps_count_col(find_column(cols, deps_count));
    DeltaDecoder deps_index_col(find_column(cols, deps_index));
    UintDecoder extra_meta_col(find_column(cols, extra_meta));
    Reader extra_raw_col(find_column(cols, extra_raw));
    ChangeTable table;
    // deps_index and extra_raw are left out of this condition: they are read by counts from the
    // rows, then checked after the loop.
    while (!(actor_col.done() && seq_col.done() && max_op_col.done() && time_col.done() && message_col.done() &&
             deps_count_col.done() && extra_meta_col.done())) {
        if (budget == 0) {
            return Error{ErrorCode::limit, "too many changes"};
        }
        --budget;
        std::optional<std::uint64_t> a, dc, em;
        std::optional<std::int64_t> sq, mo, tm;
        std::optional<std::string_view> msg;
        if (!actor_col.next(a)) {
            return malformed(actor, actor_col.error());
        }
        if (!seq_col.next(sq)) {
            return malformed(seq, seq_col.error());
        }
        if (!max_op_col.next(mo)) {
            return malformed(max_op, max_op_col.error());
        }
        if (!time_col.next(tm)) {
            return malformed(time, time_col.error());
        }
        if (!message_col.next(msg)) {
            return malformed(message, message_col.error());
        }
        if (!deps_count_col.next(dc)) {
            return malformed(deps_count, deps_count_col.error());
        }
        if (!extra_meta_col.next(em)) {
            return malformed(extra_meta, extra_meta_col.error());
        }
        // The document's actor index must lie within actors, which maps it to the op set's index.
        if (!a || *a >= actors.size()) {
            return invalid("change actor missing or out of range");
        }
        // seq must be at least 1 and max_op within 0..UINT32_MAX; a missing time reads as 0.
        if (!sq || *sq < 1 || !mo || *mo < 0 || *mo > static_cast<std::int64_t>(UINT32_MAX)) {
            return invalid("change sequence number or max op missing or out of range");
        }
        ChangeRow row;
        row.actor = actors[*a];
        row.seq = static_cast<std::uint64_t>(*sq);
        row.max_op = static_cast<std::uint64_t>(*mo);
        row.time = tm.value_or(0);
        row.message = msg;
        const std::uint64_t n = dc.value_or(0);
        // The count is held to the remaining budget plus one and to 32 bits, since deps_count is
        // stored as uint32.
        if (n > budget + 1 || n > UINT32_MAX) {
            return Error{ErrorCode::limit, "too many dependencies"};
        }
        row.deps_begin = static_cast<std::uint32_t>(table.deps.size());
        row.deps_count = static_cast<std::uint32_t>(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            std::optional<std::int64_t> d;
            if (!deps_index_col.next(d)) {
                return malformed(deps_index, deps_index_col.error());
            }
            // A dependency must name an already-decoded row; for example, the third row
            // (rows.size() is 2) may name only 0 or 1, so no change depends on itself or on a
            // later one.
            if (!d || *d < 0 || static_cast<std::uint64_t>(*d) >= table.rows.size()) {
                return invalid("a change depends on a change that does not come before it");
            }
            table.deps.push_back(static_cast<std::uint32_t>(*d));
        }
        // Missing metadata defaults to 7, whose length part (7 >> 4) is 0, so no extra bytes are
        // taken.
        const std::uint64_t m = em.value_or(7);
        if ((m >> 4) > extra_raw_col.remaining() ||
            !extra_raw_col.take(static_cast<std::size_t>(m >> 4), row.extra)) {
            return invalid("extra bytes run past their column");
        }
        table.rows.push_back(row);
    }
    // Every dependency index and every extra byte must have been used by some row.
    if (!deps_index_col.done() || !extra_raw_col.at_end()) {
        return invalid("change column lengths do not agree");
    }
    return table;
}

} // namespace automerge::detail
