// Fuzz target: loading untrusted Automerge files. Whatever loads must read,
// save and load back with the same heads; nothing may crash or grow without
// bound (the limits are lowered so that every input stays small).
#include "automerge/document.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    automerge::LoadOptions options;
    options.max_ops = 1 << 15;
    options.max_inflated_bytes = 1 << 22;
    auto doc = automerge::Document::load(std::span<const std::uint8_t>(data, size), options);
    if (!doc) {
        return 0;
    }
    // Every object reachable from the root, without recursion.
    std::vector<automerge::ObjectRef> todo{{automerge::ObjType::map, automerge::ObjId::root()}};
    std::size_t visited = 0;
    while (!todo.empty() && visited < 100000) {
        const auto obj = todo.back();
        todo.pop_back();
        ++visited;
        auto visit = [&](const std::vector<automerge::ValueEntry>& values) {
            for (const auto& v : values) {
                if (const auto* o = v.value.object()) {
                    todo.push_back(*o);
                }
            }
        };
        if (obj.type == automerge::ObjType::map || obj.type == automerge::ObjType::table) {
            for (const auto& key : doc->keys(obj.id)) {
                visit(doc->get_all(obj.id, key));
            }
        } else {
            const auto n = doc->length(obj.id);
            for (std::size_t i = 0; i < n; ++i) {
                visit(doc->get_all(obj.id, i));
            }
            (void)doc->text(obj.id);
        }
    }
    const auto bytes = doc->save();
    automerge::LoadOptions again_options;
    again_options.max_ops = 1 << 17;
    auto again = automerge::Document::load(bytes, again_options);
    if (!again || again->heads() != doc->heads()) {
        std::abort();
    }
    return 0;
}
