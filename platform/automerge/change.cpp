/*
 * Encodes and decodes change chunks and the scalar values in their ops. A value is stored as raw
 * bytes plus a metadata word holding its byte length above a four-bit type code; decode_value
 * builds the value back, while check_value only tests the bytes. encode_change turns a Change into
 * borrowed OpViews and a ChangeHeader, encodes the op columns, then assembles a chunk whose hash
 * comes from the chunk writer. decode_change_body reads the header, the column metadata and the
 * column data, then walks the op columns row by row in step, checking each id against the change's
 * actor table and charging each op to a caller's budget. document_rebuilds checks the conditions
 * under which a document could give back a change's bytes, then re-encodes the change and compares
 * hashes.
 */
#include "automerge/change.hpp"

#include "automerge/chunk.hpp"
#include "automerge/stored_value.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace automerge::detail {

namespace {

std::uint64_t meta(std::size_t len, std::uint8_t type)
{
    // The length sits above the low four bits, which decode_value and check_value read back as the
    // type with a 0x0f mask; for example, a 3-byte value gives 3 << 4 | type.
    return (static_cast<std::uint64_t>(len) << 4) | type;
}

bool read_exact_uleb(ByteSpan raw, std::uint64_t& out)
{
    Reader r(raw);
    // The LEB128 must use up every byte of raw, so any trailing byte fails and a value's metadata
    // length has to match its encoding exactly.
    return r.uleb(out) && r.at_end();
}

bool read_exact_sleb(ByteSpan raw, std::int64_t& out)
{
    Reader r(raw);
    return r.sleb(out) && r.at_end();
}

} // namespace

std::uint64_t encode_value(ByteBuf& raw, const ScalarValue& value)
{
    // raw may already hold earlier values' bytes, since ops share one raw column; the metadata
    // records only what this call appends.
    const std::size_t before = raw.size();
    struct Visitor {
        ByteBuf& raw;
        // Null and both booleans append no bytes, so their metadata length is 0 and the type code
        // alone carries the value.
        std::uint8_t operator()(const Null&) const { return vt_null; }
        std::uint8_t operator()(bool b) const { return b ? vt_true : vt_false; }
        std::uint8_t operator()(std::int64_t v) const
        {
            put_sleb(raw, v);
            return vt_int;
        }
        std::uint8_t operator()(Uint v) const
        {
            put_uleb(raw, v.value);
            return vt_uint;
        }
        std::uint8_t operator()(double v) const
        {
            // The bits go out lowest byte first whatever the host's byte order; decode_value
            // rebuilds them in the same order.
            const auto bits = std::bit_cast<std::uint64_t>(v);
            for (int i = 0; i < 8; ++i) {
                raw.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
            }
            return vt_f64;
        }
        std::uint8_t operator()(const std::string& s) const
        {
            put_bytes(raw, as_bytes(s));
            return vt_str;
        }
        std::uint8_t operator()(const automerge::Bytes& b) const
        {
            put_bytes(raw, b.value);
            return vt_bytes;
        }
        std::uint8_t operator()(Counter c) const
        {
            put_sleb(raw, c.value);
            return vt_counter;
        }
        std::uint8_t operator()(Timestamp t) const
        {
            put_sleb(raw, t.value);
            return vt_timestamp;
        }
        std::uint8_t operator()(const UnknownValue& u) const
        {
            // An unrecognised value is written back with its own type code and bytes, so it
            // survives a decode and re-encode unchanged.
            put_bytes(raw, u.bytes);
            return u.type_code;
        }
    };
    const std::uint8_t type = std::visit(Visitor{raw}, value);
    return meta(raw.size() - before, type);
}

Result<ScalarValue> decode_value(std::uint64_t m, ByteSpan raw)
{
    // Only the type is taken from m; the caller has already cut raw to the length in the upper
    // bits.
    const auto type = static_cast<std::uint8_t>(m & 0x0f);
    auto bad = [](const char* what) { return Error{ErrorCode::parse, what}; };
    switch (type) {
    case vt_null:
    case vt_false:
    case vt_true:
        // These three types carry no payload, so any byte in raw is a parse error.
        if (!raw.empty()) {
            return bad("value has extra bytes");
        }
        if (type == vt_null) {
            return ScalarValue{Null{}};
        }
        return ScalarValue{type == vt_true};
    case vt_uint: {
        std::uint64_t v = 0;
        if (!read_exact_uleb(raw, v)) {
            return bad("invalid LEB128 in a uint value");
        }
        return ScalarValue{Uint{v}};
    }
    case vt_int:
    case vt_counter:
    case vt_timestamp: {
        std::int64_t v = 0;
        if (!read_exact_sleb(raw, v)) {
            return bad("invalid LEB128 in an integer value");
        }
        if (type == vt_int) {
            return ScalarValue{v};
        }
        if (type == vt_counter) {
            return ScalarValue{Counter{v}};
        }
        return ScalarValue{Timestamp{v}};
    }
    case vt_f64: {
        if (raw.size() != 8) {
            return bad("f64 value must be 8 bytes");
        }
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            // Assembles the bytes lowest first, mirroring encode_value.
            bits |= static_cast<std::uint64_t>(raw[static_cast<std::size_t>(i)]) << (8 * i);
        }
        return ScalarValue{std::bit_cast<double>(bits)};
    }
    case vt_str: {
        const auto s = as_chars(raw);
        if (!valid_utf8(s)) {
            return bad("invalid UTF-8 in a string value");
        }
        return ScalarValue{std::string(s)};
    }
    case vt_bytes:
        return ScalarValue{automerge::Bytes{{raw.begin(), raw.end()}}};
    default:
        // The type code and bytes are kept as they are, so encode_value writes them back
        // identically.
        return ScalarValue{UnknownValue{type, {raw.begin(), raw.end()}}};
    }
}

// Runs the same checks as decode_value but builds nothing, returning the error text or nullptr;
// byte values and unknown types are always accepted.
const char* check_value(std::uint64_t m, ByteSpan raw)
{
    const auto type = static_cast<std::uint8_t>(m & 0x0f);
    switch (type) {
    case vt_null:
    case vt_false:
    case vt_true:
        return raw.empty() ? nullptr : "value has extra bytes";
    case vt_uint: {
        std::uint64_t v = 0;
        return read_exact_uleb(raw, v) ? nullptr : "invalid LEB128 in a uint value";
    }
    case vt_int:
    case vt_counter:
    case vt_timestamp: {
        std::int64_t v = 0;
        return read_exact_sleb(raw, v) ? nullptr : "invalid LEB128 in an integer value";
    }
    case vt_f64:
        return raw.size() == 8 ? nullptr : "f64 value must be 8 bytes";
    case vt_str:
        // An all-ASCII string is accepted before the full UTF-8 check is needed.
        return ascii(as_chars(raw)) || valid_utf8(as_chars(raw)) ? nullptr : "invalid UTF-8 in a string value";
    default:
        return nullptr;
    }
}

// The value pointer, pred span and string views in the result refer into op, so op must outlive
// the view.
OpView view_of(const ChangeOp& op)
{
    OpView v;
    v.obj = op.obj;
    v.key_kind = op.key.kind;
    v.map_key = op.key.map_key;
    v.elem = op.key.elem;
    v.insert = op.insert;
    v.action = op.action;
    v.value = &op.value;
    v.pred = std::span<const Id>(op.pred.begin(), op.pred.size());
    v.expand = op.expand;
    if (op.mark_name) {
        v.mark_name = std::string_view(*op.mark_name);
    }
    return v;
}

EncodedChange encode_change(const Change& change)
{
    std::vector<OpView> views;
    views.reserve(change.ops.size());
    for (const auto& op : change.ops) {
        views.push_back(view_of(op));
    }
    ChangeHeader header;
    header.actor = &change.actor;
    header.other_actors = change.other_actors;
    header.seq = change.seq;
    header.start_op = change.start_op;
    header.time = change.time;
    // An absent message encodes as an empty string, exactly as "" does.
    header.message = change.message ? std::string_view(*change.message) : std::string_view();
    header.deps = change.deps;
    header.extra = change.extra;
    // views is a local, so it stays alive through this whole call; the header likewise only
    // borrows from change.
    return encode_change(header, views);
}

bool document_rebuilds(const Change& change, const ChangeHash& hash)
{
    const auto& others = change.other_actors;
    for (std::size_t i = 0; i < others.size(); ++i) {
        // The other actors must be strictly ascending and must not repeat the author; otherwise no
        // rebuilt change could match.
        if (others[i] == change.actor || (i > 0 && !(others[i - 1] < others[i]))) {
            return false;
        }
    }
    // Slot 0 is the author and need not be referenced; slots 1.. match other_actors.
    std::vector<bool> used(1 + others.size(), false);
    auto use = [&](const Id& id) {
        // Indexes past the table are skipped here; they simply mark nothing.
        if (id.actor < used.size()) {
            used[id.actor] = true;
        }
    };
    for (const auto& op : change.ops) {
        // An object counter of 0 is the root, which names no actor.
        if (op.obj.counter != 0) {
            use(op.obj);
        }
        if (op.key.kind == Key::Kind::elem) {
            use(op.key.elem);
        }
        for (const Id& p : op.pred) {
            use(p);
        }
    }
    // Each other actor must be used by some op, because a rebuilt change lists only the actors its
    // ops refer to.
    if (std::find(used.begin() + 1, used.end(), false) != used.end()) {
        return false;
    }
    // Only when the table passes is the change re-encoded; equal hashes mean its column encoding
    // matches the encoder's byte for byte.
    return encode_change(change).hash == hash;
}

EncodedChange encode_change(const ChangeHeader& header, std::span<const OpView> ops)
{
    return assemble_change(header, encode_change_columns(ops.size(), [&](std::size_t i) -> const OpView& { return ops[i]; }));
}

EncodedChange assemble_change(const ChangeHeader& change, const std::vector<Column>& columns, bool keep_chunk)
{
    ByteBuf head;
    // Header order: dependency count and 32-byte hashes, author, seq, start op, signed time,
    // message, then the other actors, each with a length prefix.
    put_uleb(head, change.deps.size());
    for (const auto& d : change.deps) {
        put_bytes(head, d.bytes);
    }
    put_prefixed(head, change.actor->bytes());
    put_uleb(head, change.seq);
    put_uleb(head, change.start_op);
    put_sleb(head, change.time);
    put_prefixed(head, as_bytes(change.message));
    put_uleb(head, change.other_actors.size());
    for (const auto& a : change.other_actors) {
        put_prefixed(head, a.bytes());
    }
    ByteBuf meta;
    std::size_t count = 0;
    std::size_t data_size = 0;
    for (const auto& c : columns) {
        // Columns with no data are left out of both the count and the metadata; they add nothing
        // to the body either.
        count += c.data.empty() ? 0 : 1;
        data_size += c.data.size();
    }
    put_uleb(meta, count);
    for (const auto& c : columns) {
        if (!c.data.empty()) {
            put_uleb(meta, c.spec.encode());
            put_uleb(meta, c.data.size());
        }
    }
    // The body's full size is known before anything is appended and is handed to the writer up
    // front.
    const std::size_t body_size = head.size() + meta.size() + data_size + change.extra.size();
    ChunkWriter writer(ChunkType::change, body_size, keep_chunk);
    writer.append(head);
    writer.append(meta);
    for (const auto& c : columns) {
        writer.append(c.data);
    }
    // Extra bytes come last, after the column data; decode_change_body therefore keeps whatever
    // follows the columns as extra.
    writer.append(change.extra);
    EncodedChange out;
    // The hash is taken from finish before the chunk is moved out by take.
    out.hash = writer.finish();
    out.chunk = writer.take();
    return out;
}

namespace {

Error parse_error(const std::string& what)
{
    return Error{ErrorCode::parse, what};
}

// Rejects a missing part, an actor index at or past actors, or a counter outside 1..UINT32_MAX;
// for example, counter 0 fails and counter 5 with actor 1 gives Id{5, 1}.
Result<Id> make_id(std::optional<std::uint64_t> actor, std::optional<std::int64_t> ctr, std::size_t actors,
                   const char* what)
{
    if (!actor || !ctr) {
        return parse_error(std::string("missing ") + what);
    }
    if (*actor >= actors) {
        return parse_error(std::string("actor index out of range in ") + what);
    }
    if (*ctr < 1 || *ctr > static_cast<std::int64_t>(UINT32_MAX)) {
        return parse_error(std::string("counter too large or zero in ") + what);
    }
    return Id{static_cast<std::uint32_t>(*ctr), static_cast<std::uint32_t>(*actor)};
}

} // namespace

Result<Change> decode_change_body(ByteSpan body, std::uint64_t& ops_budget)
{
    Reader in(body);
    Change change;
    std::uint64_t ndeps = 0;
    if (!in.uleb(ndeps)) {
        return parse_error(std::string("unable to parse change: ") + in.error);
    }
    // Each dependency takes 32 bytes, so a count above remaining / 32 cannot fit; checking before
    // resize stops a huge count from allocating.
    if (ndeps > in.remaining() / 32) {
        return parse_error("unable to parse change: not enough data");
    }
    change.deps.resize(static_cast<std::size_t>(ndeps));
    for (auto& d : change.deps) {
        ByteSpan h;
        // The bound above guarantees 32 bytes remain for each hash taken here.
        in.take(32, h);
        std::memcpy(d.bytes.data(), h.data(), 32);
    }
    ByteSpan actor;
    ByteSpan message;
    std::uint64_t nactors = 0;
    if (!in.prefixed(actor) || !in.uleb(change.seq) || !in.uleb(change.start_op) || !in.sleb(change.time) ||
        !in.prefixed(message) || !in.uleb(nactors)) {
        return parse_error(std::string("unable to parse change: ") + in.error);
    }
    change.actor = ActorId(actor);
    if (change.start_op == 0) {
        return parse_error("change has a start op of zero");
    }
    if (change.seq == 0) {
        return parse_error("change has a sequence number of zero");
    }
    if (!valid_utf8(as_chars(message))) {
        return parse_error("change message is not valid UTF-8");
    }
    // An empty message stays unset, since the chunk keeps no difference between none and "".
    if (!message.empty()) {
        change.message = std::string(as_chars(message));
    }
    // Each actor needs at least its length prefix byte, so a count above the remaining bytes
    // cannot be present; this also bounds the reserve.
    if (nactors > in.remaining()) {
        return parse_error("unable to parse change: not enough data");
    }
    change.other_actors.reserve(static_cast<std::size_t>(nactors));
    for (std::uint64_t i = 0; i < nactors; ++i) {
        ByteSpan a;
        if (!in.prefixed(a)) {
            return parse_error(std::string("unable to parse change: ") + in.error);
        }
        change.other_actors.emplace_back(a);
    }
    auto columns = read_column_meta(in, "change op columns");
    if (!columns) {
        return columns.error();
    }
    for (const auto& c : *columns) {
        // Compressed columns are rejected outright.
        if (c.deflated) {
            return parse_error("change contained compressed columns");
        }
    }
    if (!attach_column_data(in, *columns)) {
        return parse_error(std::string("unable to parse change: ") + in.error);
    }
    change.extra.assign(in.rest().begin(), in.rest().end());

    const auto& cols = *columns;
    UintDecoder obj_actor(find_column(cols, op_column::obj_actor));
    UintDecoder obj_ctr(find_column(cols, op_column::obj_ctr));
    UintDecoder key_actor(find_column(cols, op_column::key_actor));
    DeltaDecoder key_ctr(find_column(cols, op_column::key_ctr));
    StringDecoder key_str(find_column(cols, op_column::key_str));
    BooleanDecoder insert(find_column(cols, op_column::insert));
    UintDecoder action(find_column(cols, op_column::action));
    UintDecoder value_meta(find_column(cols, op_column::value_meta));
    Reader value_raw(find_column(cols, op_column::value_raw));
    UintDecoder pred_group(find_column(cols, op_column::pred_group));
    UintDecoder pred_actor(find_column(cols, op_column::pred_actor));
    DeltaDecoder pred_ctr(find_column(cols, op_column::pred_ctr));
    BooleanDecoder expand(find_column(cols, op_column::expand));
    StringDecoder mark_name(find_column(cols, op_column::mark_name));

    // The author is index 0 and other_actors fill 1.., so every actor index in an op must be below
    // nact.
    const std::size_t nact = 1 + change.other_actors.size();
    // Rows go on while any per-op column has values; pred_actor, pred_ctr and value_raw are read
    // by counts from other columns and checked once the rows end.
    auto rows_left = [&] {
        return !(obj_actor.done() && obj_ctr.done() && key_actor.done() && key_ctr.done() && key_str.done() &&
                 insert.done() && action.done() && value_meta.done() && pred_group.done() && expand.done() &&
                 mark_name.done());
    };
    while (rows_left()) {
        // Each op costs one unit of the shared budget, and the caller sees the lowered value.
        if (ops_budget == 0) {
            return Error{ErrorCode::limit, "too many ops"};
        }
        --ops_budget;
        ChangeOp op;
        std::optional<std::uint64_t> oa, oc, ka, act, vm, pg;
        std::optional<std::int64_t> kc;
        std::optional<std::string_view> ks, mn;
        bool ins = false, exp = false;
        if (!obj_actor.next(oa) || !obj_ctr.next(oc) || !key_actor.next(ka) || !key_ctr.next(kc) ||
            !key_str.next(ks) || !insert.next(ins) || !action.next(act) || !value_meta.next(vm) ||
            !pred_group.next(pg) || !expand.next(exp) || !mark_name.next(mn)) {
            return parse_error("malformed op column");
        }
        // With neither part present the op stays on the default object (the root); with one part
        // missing, make_id reports it.
        if (oa || oc) {
            std::optional<std::int64_t> c;
            if (oc) {
                // The unsigned counter is bounded before conversion, since make_id takes a signed
                // counter.
                if (*oc > UINT32_MAX) {
                    return parse_error("counter too large in object id");
                }
                c = static_cast<std::int64_t>(*oc);
            }
            auto id = make_id(oa, c, nact, "object id");
            if (!id) {
                return id.error();
            }
            op.obj = *id;
        }
        if (ks) {
            if (ka || kc) {
                return parse_error("op has both a string key and an element key");
            }
            op.key.kind = Key::Kind::map;
            op.key.map_key = std::string(*ks);
        } else if (kc && *kc == 0 && !ka) {
            op.key.kind = Key::Kind::head;
        } else {
            auto id = make_id(ka, kc, nact, "element key");
            if (!id) {
                return id.error();
            }
            op.key.kind = Key::Kind::elem;
            op.key.elem = *id;
        }
        op.insert = ins;
        if (!act) {
            return parse_error("missing action");
        }
        // Only action codes 0 to 7 are accepted.
        if (*act > 7) {
            return parse_error("unknown action " + std::to_string(*act));
        }
        op.action = static_cast<Action>(*act);
        // Absent metadata reads as 0: length zero and type code 0.
        const std::uint64_t m = vm.value_or(0);
        ByteSpan raw;
        // The length is compared with the remaining bytes before being narrowed to size_t.
        if ((m >> 4) > value_raw.remaining() || !value_raw.take(static_cast<std::size_t>(m >> 4), raw)) {
            return parse_error("value runs past the end of the raw value column");
        }
        auto value = decode_value(m, raw);
        if (!value) {
            return value.error();
        }
        op.value = std::move(*value);
        const std::uint64_t npred = pg.value_or(0);
        // The predecessor count is held to the remaining op budget plus one, which bounds this
        // loop and its pushes.
        if (npred > ops_budget + 1) {
            return Error{ErrorCode::limit, "too many predecessors"};
        }
        for (std::uint64_t i = 0; i < npred; ++i) {
            std::optional<std::uint64_t> pa;
            std::optional<std::int64_t> pc;
            if (!pred_actor.next(pa) || !pred_ctr.next(pc)) {
                return parse_error("malformed pred column");
            }
            auto id = make_id(pa, pc, nact, "predecessor");
            if (!id) {
                return id.error();
            }
            op.pred.push_back(*id);
        }
        op.expand = exp;
        if (mn) {
            op.mark_name = std::string(*mn);
        }
        change.ops.push_back(std::move(op));
    }
    // Leftover predecessor entries or raw value bytes mean the group counts or value lengths
    // disagree with the other columns.
    if (!pred_actor.done() || !pred_ctr.done() || !value_raw.at_end()) {
        return parse_error("column lengths do not agree");
    }
    // The last op's counter, start_op + n - 1, must fit in 32 bits; for example, start_op
    // 4294967295 with 2 ops gives 4294967296 and fails.
    if (!change.ops.empty() && change.start_op + change.ops.size() - 1 > UINT32_MAX) {
        return parse_error("counter too large");
    }
    // start_op is known nonzero here, so start_op - 1 cannot wrap.
    if (change.ops.empty() && change.start_op - 1 > UINT32_MAX) {
        return parse_error("counter too large");
    }
    return change;
}

} // namespace automerge::detail
