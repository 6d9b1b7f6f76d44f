/*
 * Writes and reads the column sections of change and document chunks. write_columns counts the
 * non-empty columns and deflates those at least deflate_min long through deflate_columns, which
 * sends up to three columns of 64 KiB or more to helper threads. It then writes the count and each
 * column's spec and length into the metadata, and appends the data. Reading takes two steps on one
 * Reader: read_column_meta parses and checks the metadata, then attach_column_data slices each
 * column's bytes in the same order. The name functions give column names for messages.
 */
#include "automerge/columns.hpp"

#include "automerge/chunk.hpp"
#include <exception>
#include <string>
#include <system_error>
#include <thread>

namespace automerge::detail {

namespace {

struct ColumnName {
    ColumnSpec spec;
    const char* name;
};

constexpr ColumnName op_column_names[] = {
    {op_column::obj_actor, "obj_actor"},   {op_column::obj_ctr, "obj_ctr"},
    {op_column::key_actor, "key_actor"},   {op_column::key_ctr, "key_ctr"},
    {op_column::key_str, "key_str"},       {op_column::id_actor, "id_actor"},
    {op_column::id_ctr, "id_ctr"},         {op_column::insert, "insert"},
    {op_column::action, "action"},         {op_column::value_meta, "value_meta"},
    {op_column::value_raw, "value_raw"},   {op_column::pred_group, "pred_group"},
    {op_column::pred_actor, "pred_actor"}, {op_column::pred_ctr, "pred_ctr"},
    {op_column::succ_group, "succ_group"}, {op_column::succ_actor, "succ_actor"},
    {op_column::succ_ctr, "succ_ctr"},     {op_column::expand, "expand"},
    {op_column::mark_name, "mark_name"},
};

constexpr ColumnName change_column_names[] = {
    {change_column::actor, "actor"},           {change_column::seq, "seq"},
    {change_column::max_op, "max_op"},         {change_column::time, "time"},
    {change_column::message, "message"},       {change_column::deps_count, "deps_count"},
    {change_column::deps_index, "deps_index"}, {change_column::extra_meta, "extra_meta"},
    {change_column::extra_raw, "extra_raw"},
};

// Scans the table for the spec, where equality compares id and type. An unknown spec falls back to
// its hex encode(), without the deflate bit. For example, id 5 of type delta encodes to 0x53: the
// loop prepends '3', then '5', giving "column 0x53". The loop always runs once, so 0 gives "column
// 0x0".
template <std::size_t N>
std::string name_in(const ColumnName (&names)[N], ColumnSpec spec)
{
    for (const auto& n : names) {
        if (n.spec == spec) {
            return n.name;
        }
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint32_t v = spec.encode(); v != 0 || hex.empty(); v >>= 4) {
        hex.insert(hex.begin(), digits[v & 0xf]);
    }
    return "column 0x" + hex;
}

// Deflates the given columns; large ones on helper threads when there are
// any to be had (the rest, and everything without threads, on this one).
void deflate_columns(std::vector<Column>& columns, const std::vector<std::size_t>& which)
{
    // Columns under 65536 bytes are never worth a thread and stay on this one.
    constexpr std::size_t thread_min = std::size_t{1} << 16;
    std::vector<std::thread> helpers;
    helpers.reserve(3);
    // Each helper writes only its own slot, found by its position in `which`, so no two threads
    // share a failure.
    std::vector<std::exception_ptr> failures(which.size());
    std::vector<bool> taken(which.size(), false);
    for (std::size_t i = 0; i < which.size() && helpers.size() < 3; ++i) {
        Column& c = columns[which[i]];
        if (c.data.size() < thread_min) {
            continue;
        }
        try {
            helpers.emplace_back([&c, &failure = failures[i]] {
                try {
                    c.data = deflate_raw(c.data);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
            // This is set only once the thread has started, so a column whose thread could not be
            // made is deflated in the loop below.
            taken[i] = true;
        } catch (const std::exception&) {
            break; // no thread, or no memory for one: the rest run here
        }
    }
    try {
        for (std::size_t i = 0; i < which.size(); ++i) {
            if (!taken[i]) {
                columns[which[i]].data = deflate_raw(columns[which[i]].data);
            }
        }
    } catch (...) {
        // Helpers must be joined before unwinding: destroying a joinable std::thread terminates
        // the program, and the helpers still write to `columns` and `failures`.
        for (auto& t : helpers) {
            t.join();
        }
        throw;
    }
    for (auto& t : helpers) {
        t.join();
    }
    // Helper failures are raised only after every thread is joined; the first one found wins.
    for (const auto& f : failures) {
        if (f) {
            std::rethrow_exception(f); // out of memory, as on this thread
        }
    }
}

} // namespace

std::string op_column_name(ColumnSpec spec)
{
    return name_in(op_column_names, spec);
}

std::string change_column_name(ColumnSpec spec)
{
    return name_in(change_column_names, spec);
}

// The reader rejects specs that are not strictly increasing, so `columns` must come in that order.
void write_columns(ByteBuf& meta_out, ByteBuf& data, std::vector<Column>& columns, std::size_t deflate_min)
{
    std::size_t count = 0;
    std::vector<std::size_t> to_deflate;
    std::size_t total = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (!c.data.empty()) {
            ++count;
            if (deflate_min > 0 && c.data.size() >= deflate_min) {
                to_deflate.push_back(i);
            }
        }
    }
    // The deflate flags are taken before deflating, because deflating changes the sizes they were
    // chosen by.
    std::vector<bool> deflated(columns.size(), false);
    for (auto i : to_deflate) {
        deflated[i] = true;
    }
    deflate_columns(columns, to_deflate);
    put_uleb(meta_out, count);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        auto& c = columns[i];
        if (c.data.empty()) {
            continue;
        }
        put_uleb(meta_out, c.spec.encode(deflated[i]));
        put_uleb(meta_out, c.data.size());
        total += c.data.size();
    }
    // One reserve covers all the column data, so the appends below do not reallocate repeatedly.
    data.reserve(data.size() + total);
    for (const auto& c : columns) {
        put_bytes(data, c.data);
    }
}

Result<std::vector<RawColumn>> read_column_meta(Reader& in, const char* what)
{
    auto fail = [&](const std::string& why) { return Error{ErrorCode::parse, std::string(what) + ": " + why}; };
    std::uint64_t count = 0;
    if (!in.uleb(count)) {
        return fail(in.error);
    }
    // Every column takes at least two bytes of metadata.
    if (count > in.remaining() / 2) {
        return fail("not enough data");
    }
    std::vector<RawColumn> columns;
    columns.reserve(static_cast<std::size_t>(count));
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint32_t spec = 0;
        std::uint64_t length = 0;
        if (!in.u32(spec) || !in.uleb(length)) {
            return fail(in.error);
        }
        RawColumn c;
        // decode keeps only the low three bits as the type, so the deflate bit must be read here
        // from the raw value.
        c.deflated = (spec & ColumnSpec::deflate_bit) != 0;
        c.spec = ColumnSpec::decode(spec);
        c.length = length;
        // The comparison is strict, so a duplicate spec fails as well as a spec out of order.
        if (!columns.empty() && c.spec <= columns.back().spec) {
            return fail("columns not in normalized order");
        }
        total += length;
        // Checking `length` on its own also catches a length so large that adding it wraps `total`
        // below the limit.
        if (length > (std::uint64_t{1} << 40) || total > (std::uint64_t{1} << 40)) {
            return fail("column length too large");
        }
        columns.push_back(c);
    }
    return columns;
}

// Takes the column bytes in metadata order. It does not inflate them. On failure it returns false,
// with the reason left in `in`.
bool attach_column_data(Reader& in, std::vector<RawColumn>& columns)
{
    for (auto& c : columns) {
        // This check comes before `take`, so the failure gets this message, and the cast below
        // cannot truncate.
        if (c.length > in.remaining()) {
            in.fail("column data runs past the end of the chunk");
            return false;
        }
        if (!in.take(static_cast<std::size_t>(c.length), c.data)) {
            return false;
        }
    }
    return true;
}

// Returns the first match; read_column_meta already rules out duplicates.
ByteSpan find_column(const std::vector<RawColumn>& columns, ColumnSpec spec)
{
    for (const auto& c : columns) {
        if (c.spec == spec) {
            return c.data;
        }
    }
    return {};
}

} // namespace automerge::detail
