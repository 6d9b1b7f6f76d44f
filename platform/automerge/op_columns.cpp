/*
 * Decodes op rows from a chunk's columns, where a bit mask of fields chooses which column groups
 * are opened and read. The constructor opens decoders only for the chosen fields, and each next
 * call pulls one value from every open column into an OpRow. After the stated row count, check_end
 * makes sure no chosen column has data left over. Errors stick: the first one is kept in error_,
 * and every later next call returns false. count_op_rows is a separate pass over the action column
 * alone that counts rows and make ops under a cap.
 */
#include "automerge/op_columns.hpp"

#include "automerge/change.hpp"

#include <string>

namespace automerge::detail {

OpColumnReader::OpColumnReader(const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                               std::uint32_t fields, std::uint64_t rows, std::uint64_t max_ops)
    : actors_(actors), fields_(fields), row_count_(rows), max_ops_(max_ops)
{
    using namespace op_column;
    // Columns of fields that were not asked for are never opened, so their contents are neither
    // read nor checked at the end.
    if ((fields & op_field_object) != 0) {
        obj_actor_ = UintDecoder(find_column(columns, obj_actor));
        obj_ctr_ = UintDecoder(find_column(columns, obj_ctr));
    }
    if ((fields & op_field_key) != 0) {
        key_actor_ = UintDecoder(find_column(columns, key_actor));
        key_ctr_ = DeltaDecoder(find_column(columns, key_ctr));
        key_str_ = StringDecoder(find_column(columns, key_str));
    }
    if ((fields & op_field_id) != 0) {
        id_actor_ = UintDecoder(find_column(columns, id_actor));
        id_ctr_ = DeltaDecoder(find_column(columns, id_ctr));
    }
    if ((fields & op_field_insert) != 0) {
        insert_ = BooleanDecoder(find_column(columns, insert));
    }
    if ((fields & (op_field_action | op_field_value)) != 0) {
        fields_ |= op_field_action; // a value is checked against its action
        action_ = UintDecoder(find_column(columns, action));
    }
    if ((fields & op_field_value) != 0) {
        value_meta_ = UintDecoder(find_column(columns, value_meta));
        value_raw_ = Reader(find_column(columns, value_raw));
    }
    if ((fields & op_field_successors) != 0) {
        succ_group_ = UintDecoder(find_column(columns, succ_group));
        succ_actor_ = UintDecoder(find_column(columns, succ_actor));
        succ_ctr_ = DeltaDecoder(find_column(columns, succ_ctr));
    }
    if ((fields & op_field_expand) != 0) {
        expand_ = BooleanDecoder(find_column(columns, expand));
    }
    if ((fields & op_field_mark) != 0) {
        mark_name_ = StringDecoder(find_column(columns, mark_name));
    }
}

// Keeps only the first error, so a later failure cannot hide its cause. It returns false so that
// callers can end with return fail(...).
bool OpColumnReader::fail(ErrorCode code, std::string message)
{
    if (!error_) {
        error_ = Error{code, std::move(message)};
    }
    return false;
}

// A null what means the decoder ran out of data rather than reporting its own reason.
bool OpColumnReader::malformed(ColumnSpec spec, const char* what)
{
    return fail(ErrorCode::parse, "malformed op column " + op_column_name(spec) + ": " +
                                      (what != nullptr ? what : "not enough data"));
}

// Explains why id_of rejected an id: a missing part, then an actor index at or past
// actors_.size(), and otherwise the counter is blamed.
bool OpColumnReader::bad_id(std::optional<std::uint64_t> actor, std::optional<std::int64_t> ctr, const char* what)
{
    if (!actor || !ctr) {
        return fail(ErrorCode::parse, std::string("missing ") + what);
    }
    if (*actor >= actors_.size()) {
        return fail(ErrorCode::parse, std::string("actor index out of range in ") + what);
    }
    return fail(ErrorCode::parse, std::string("counter too large or zero in ") + what);
}

// Sets ended_ so that later next calls return false at once. It always returns false: with no
// error recorded, that is a clean end of rows.
bool OpColumnReader::check_end()
{
    ended_ = true;
    const std::uint32_t f = fields_;
    const bool left_over =
        ((f & op_field_object) != 0 && (!obj_actor_.done() || !obj_ctr_.done())) ||
        ((f & op_field_key) != 0 && (!key_actor_.done() || !key_ctr_.done() || !key_str_.done())) ||
        ((f & op_field_id) != 0 && (!id_actor_.done() || !id_ctr_.done())) ||
        ((f & op_field_insert) != 0 && !insert_.done()) || ((f & op_field_action) != 0 && !action_.done()) ||
        ((f & op_field_value) != 0 && (!value_meta_.done() || !value_raw_.at_end())) ||
        ((f & op_field_successors) != 0 && (!succ_group_.done() || !succ_actor_.done() || !succ_ctr_.done())) ||
        ((f & op_field_expand) != 0 && !expand_.done()) || ((f & op_field_mark) != 0 && !mark_name_.done());
    if (left_over) {
        return fail(ErrorCode::parse, "op column lengths do not agree");
    }
    return false;
}

// Rows are counted as they are read, so the limit error comes as soon as the count passes
// max_rows. For example, with max_rows 3 the fourth action fails. A null action, or one above 7,
// counts as a row but never as a make, and the range check comes before the cast to Action.
Result<OpRowCount> count_op_rows(const std::vector<RawColumn>& columns, std::uint64_t max_rows)
{
    UintDecoder actions(find_column(columns, op_column::action));
    std::optional<std::uint64_t> a;
    OpRowCount count;
    while (!actions.done()) {
        if (!actions.next(a)) {
            return Error{ErrorCode::parse, std::string("malformed op column action: ") +
                                               (actions.error() != nullptr ? actions.error() : "not enough data")};
        }
        if (++count.rows > max_rows) {
            return Error{ErrorCode::limit, "too many ops"};
        }
        if (a && *a <= 7 && is_make(static_cast<Action>(*a))) {
            ++count.makes;
        }
    }
    return count;
}

// Returns true with the row filled in, or false at the end or on an error; only error_ tells the
// two apart.
bool OpColumnReader::next(OpRow& row)
{
    using namespace op_column;
    if (error_ || ended_) {
        return false;
    }
    if (rows_ == row_count_) {
        return check_end();
    }
    ++rows_;
    const std::uint32_t f = fields_;
    // Every field a pass reads is set below; the rest keep their defaults.
    row.obj = Id{};
    // The mark column sets this only when it holds a value, so clearing it stops the previous
    // row's name from carrying over.
    row.mark_name.reset();

    if ((f & op_field_object) != 0) {
        std::optional<std::uint64_t> oa, oc;
        if (!obj_actor_.next(oa)) {
            return malformed(obj_actor, obj_actor_.error());
        }
        if (!obj_ctr_.next(oc)) {
            return malformed(obj_ctr, obj_ctr_.error());
        }
        // If both parts are null, the object is the root and row.obj stays Id{} with counter 0.
        if (oa || oc) {
            // The object counter is read unsigned; anything above 32 bits is refused before it
            // becomes the signed value that id_of takes.
            if (oc && *oc > UINT32_MAX) {
                return fail(ErrorCode::parse, "counter too large in object id");
            }
            const auto ctr = oc ? std::optional<std::int64_t>(static_cast<std::int64_t>(*oc)) : std::nullopt;
            if (!id_of(oa, ctr, row.obj)) {
                return bad_id(oa, ctr, "object id");
            }
        }
    }
    if ((f & op_field_key) != 0) {
        std::optional<std::uint64_t> ka;
        std::optional<std::int64_t> kc;
        std::optional<std::string_view> ks;
        if (!key_actor_.next(ka)) {
            return malformed(key_actor, key_actor_.error());
        }
        if (!key_ctr_.next(kc)) {
            return malformed(key_ctr, key_ctr_.error());
        }
        if (!key_str_.next(ks)) {
            return malformed(key_str, key_str_.error());
        }
        if (ks) {
            // A string key must come with null element parts; a row carrying both is refused.
            if (ka || kc) {
                return fail(ErrorCode::parse, "op has both a string key and an element key");
            }
            row.key_kind = Key::Kind::map;
            row.map_key = *ks;
        } else if (kc && *kc == 0 && !ka) {
            row.key_kind = Key::Kind::head;
        } else {
            if (!id_of(ka, kc, row.elem)) {
                return bad_id(ka, kc, "element key");
            }
            row.key_kind = Key::Kind::elem;
        }
    }
    if ((f & op_field_id) != 0) {
        std::optional<std::uint64_t> ia;
        std::optional<std::int64_t> ic;
        if (!id_actor_.next(ia)) {
            return malformed(id_actor, id_actor_.error());
        }
        if (!id_ctr_.next(ic)) {
            return malformed(id_ctr, id_ctr_.error());
        }
        if (!id_of(ia, ic, row.id)) {
            return bad_id(ia, ic, "op id");
        }
    }
    if ((f & op_field_insert) != 0 && !insert_.next(row.insert)) {
        return malformed(insert, insert_.error());
    }
    if ((f & op_field_action) != 0) {
        std::optional<std::uint64_t> act;
        if (!action_.next(act)) {
            return malformed(action, action_.error());
        }
        if (!act) {
            return fail(ErrorCode::parse, "missing action");
        }
        // Checked before the cast so that Action only ever holds one of its eight values.
        if (*act > 7) {
            return fail(ErrorCode::parse, "unknown action " + std::to_string(*act));
        }
        row.action = static_cast<Action>(*act);
        if (row.action == Action::del) {
            return fail(ErrorCode::parse, "a document stores no delete ops");
        }
    }
    if ((f & op_field_value) != 0) {
        std::optional<std::uint64_t> vm;
        if (!value_meta_.next(vm)) {
            return malformed(value_meta, value_meta_.error());
        }
        // A null meta reads as 0, which is type 0 with no raw bytes. The length in bytes is meta
        // >> 4 and the type is the low 4 bits. For example, 0x35 gives 3 bytes of type code 5.
        const std::uint64_t m = vm.value_or(0);
        // The remaining bytes are checked first, so a length past the column's end is a parse
        // error even when it would also be over max_value_size.
        if ((m >> 4) > value_raw_.remaining() || !value_raw_.take(static_cast<std::size_t>(m >> 4), row.value_raw)) {
            return fail(ErrorCode::parse, "value runs past the end of the raw value column");
        }
        if ((m >> 4) > max_value_size) {
            return fail(ErrorCode::limit, "value too large");
        }
        // Deeper checking of a value is done only when the caller asks for op_field_value_check;
        // check_value returns a message or null.
        if ((f & op_field_value_check) != 0) {
            if (const char* bad = check_value(m, row.value_raw)) {
                return fail(ErrorCode::parse, bad);
            }
        }
        row.value_meta = static_cast<std::uint32_t>(m);
        // Needs the action read above, which is why the constructor opens the action column
        // whenever values are read.
        if (row.action == Action::inc && (m & 0x0f) != vt_uint && (m & 0x0f) != vt_int) {
            return fail(ErrorCode::parse, "increment needs an integer value");
        }
    }
    if ((f & op_field_successors) != 0) {
        std::optional<std::uint64_t> sg;
        if (!succ_group_.next(sg)) {
            return malformed(succ_group, succ_group_.error());
        }
        // A null group means the op has no successors.
        const std::uint64_t n = sg.value_or(0);
        // Each successor is an op of its own.
        if (n > max_ops_ || n > max_successors) {
            return fail(ErrorCode::limit, "too many successors");
        }
        // The successor ids go into the reader's own succ_ rather than into the row, so each next
        // call replaces the previous row's ids.
        succ_.clear();
        for (std::uint64_t i = 0; i < n; ++i) {
            std::optional<std::uint64_t> sa;
            std::optional<std::int64_t> sc;
            if (!succ_actor_.next(sa)) {
                return malformed(succ_actor, succ_actor_.error());
            }
            if (!succ_ctr_.next(sc)) {
                return malformed(succ_ctr, succ_ctr_.error());
            }
            Id s;
            if (!id_of(sa, sc, s)) {
                return bad_id(sa, sc, "successor");
            }
            succ_.push_back(s);
        }
        row.succ_count = static_cast<std::uint32_t>(n);
    }
    if ((f & op_field_expand) != 0 && !expand_.next(row.expand)) {
        return malformed(expand, expand_.error());
    }
    if ((f & op_field_mark) != 0) {
        std::optional<std::string_view> mn;
        if (!mark_name_.next(mn)) {
            return malformed(mark_name, mark_name_.error());
        }
        if (mn) {
            // A present but empty name can come with null data; it is replaced by a zero-length
            // view of a literal, so the name is still set and its data pointer is not null.
            row.mark_name = mn->data() != nullptr ? *mn : std::string_view("", 0);
        }
    }
    return true;
}

} // namespace automerge::detail
