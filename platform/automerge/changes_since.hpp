#pragma once
// What the changes a document gained since some earlier heads wrote: the map
// keys they put or deleted, the lists and texts whose elements they touched,
// and the objects they made with the place each was put. A reader that keeps
// caches of the document refreshes only what these name.
//
//   auto touched = doc.changes_since(last_heads, 100000);
//   if (!touched) { /* unknown heads or too much: read everything again */ }

#include "automerge/document.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace automerge {

// A map key that an op put, deleted or incremented.
struct ChangedKey {
    ObjId obj;
    std::string key;

    friend bool operator==(const ChangedKey&, const ChangedKey&) = default;
};

// An object an op made, and where: the map key it was put at, or, for a list
// element, an empty key.
struct CreatedObject {
    ObjId obj;
    ObjId parent;
    std::string key;
    ObjType type = ObjType::map;

    friend bool operator==(const CreatedObject&, const CreatedObject&) = default;
};

struct ChangesSince {
    // The changes reachable from the current heads and not from the given
    // ones, and their ops.
    std::size_t change_count = 0;
    std::uint64_t op_count = 0;
    // Each key once, in the order the ops first wrote it. Keys of an object
    // made by the same change are left out: `created` names the object, and
    // a reader takes it whole.
    std::vector<ChangedKey> keys;
    // Each list or text once, in the order the ops first touched it; those
    // made by the change that touched them are left out too.
    std::vector<ObjId> sequences;
    // In the order the ops made them, so a parent comes before its children.
    std::vector<CreatedObject> created;
};

} // namespace automerge
