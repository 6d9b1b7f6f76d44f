// Loading a document chunk, stage by stage: the header (actors, heads,
// columns, inflated within the budget), the change metadata, then at once
// the op set built from the op columns and the changes rebuilt from them,
// the heads checked against the rebuilt changes, and the changes installed.
#include "automerge/change_columns.hpp"
#include "automerge/change_rebuild.hpp"
#include "automerge/document_chunk.hpp"
#include "automerge/document_header.hpp"
#include "automerge/document_install.hpp"
#include "automerge/heads_check.hpp"
#include "automerge/op_columns.hpp"
#include "automerge/op_set_build.hpp"
#include "automerge/run_together.hpp"

#include <algorithm>
#include <new>

namespace automerge::detail {

namespace {

// Documents of at least this many op rows build their op set and rebuild
// their changes at once, on three threads. Below it the extra threads cost
// more than they save, in time as in CPU: the memory they take comes fresh
// from the system, while this thread's heap reuses what it freed before.
constexpr std::uint64_t parallel_rows = 400000;

Error out_of_memory()
{
    return Error{ErrorCode::out_of_memory, "out of memory while loading a document"};
}

bool is_fresh(const DocState& state)
{
    return state.changes.empty() && state.queue.empty() && state.ops.object_count() == 1 &&
           state.ops.object_at(0).keys.empty();
}

} // namespace

Status load_document_chunk(DocState& state, ByteSpan body, std::uint64_t& ops_budget, std::uint64_t& inflate_budget)
{
    auto header = read_document_header(body);
    if (!header) {
        return header.error();
    }
    // A document whose heads are all known adds nothing.
    const auto& heads = header->heads;
    if (!heads.empty() && std::all_of(heads.begin(), heads.end(), [&](const ChangeHash& h) { return state.knows(h); })) {
        return {};
    }
    InflatedColumns inflated;
    if (auto st = inflated.inflate(header->change_columns, inflate_budget, change_column_name); !st) {
        return st;
    }
    if (auto st = inflated.inflate(header->op_columns, inflate_budget, op_column_name); !st) {
        return st;
    }
    const auto& op_columns = header->op_columns;

    const bool fresh = is_fresh(state);
    // A document that is not the whole state only needs its changes; their
    // actors are interned apart.
    DocState scratch;
    OpSet& ops = fresh ? state.ops : scratch.ops;
    std::vector<std::uint32_t> actors;
    actors.reserve(header->actors.size());
    for (const auto& a : header->actors) {
        actors.push_back(ops.intern_actor(a));
    }
    auto changes = decode_change_columns(header->change_columns, actors, ops_budget);
    if (!changes) {
        return changes.error();
    }
    auto counted = count_op_rows(op_columns, ops_budget);
    if (!counted) {
        return counted.error();
    }
    const std::uint64_t rows = counted->rows;
    const std::uint64_t max_ops = ops_budget;
    ops_budget -= rows;

    std::optional<Result<std::vector<RebuiltChange>>> rebuilt;
    std::optional<Status> built;
    // Set where memory ran out; the error is made once both are done, as
    // making it takes memory too, and a throw on a helper thread would end
    // the program.
    bool rebuild_ran_out = false;
    bool build_ran_out = false;
    // A document that is the whole state keeps only its changes' hashes; the
    // chunks are rebuilt from its body should they be asked for.
    const RebuildMode mode = fresh ? RebuildMode::hash_only : RebuildMode::keep_chunks;
    auto rebuild = [&]() noexcept {
        try {
            rebuilt.emplace(rebuild_changes(ops, op_columns, actors, *changes, rows, max_ops, mode));
        } catch (const std::bad_alloc&) {
            rebuilt.reset();
            rebuild_ran_out = true;
        }
    };
    auto build = [&]() noexcept {
        try {
            built.emplace(build_op_set(state.ops, op_columns, actors, *counted, max_ops, rows >= parallel_rows));
        } catch (const std::bad_alloc&) {
            built.reset();
            build_ran_out = true;
        }
    };
    if (!fresh) {
        rebuild();
    } else if (rows >= parallel_rows) {
        // The two read the same columns and write apart.
        run_together(2, [&](std::size_t task) {
            if (task == 1) {
                rebuild();
            } else {
                build();
            }
        });
    } else {
        rebuild();
        if (rebuilt && *rebuilt) {
            build();
        }
    }
    if (rebuild_ran_out || build_ran_out) {
        rebuilt.reset();
        return out_of_memory();
    }
    if (!*rebuilt) {
        return rebuilt->error();
    }
    if (built && !*built) {
        return *built;
    }
    if (auto st = check_heads(heads, *changes, **rebuilt); !st) {
        return st;
    }
    if (!fresh) {
        return apply_missing_changes(state, *changes, **rebuilt);
    }
    auto source = std::make_shared<const ChangeSource>(ByteBuf(body.begin(), body.end()));
    return install_changes(state, *changes, **rebuilt, source);
}

} // namespace automerge::detail
