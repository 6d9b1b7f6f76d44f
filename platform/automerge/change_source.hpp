#pragma once
// The document chunk a load read its changes from. A loaded change keeps its
// hash; its chunk, which only a merge into another document or a request for
// the change chunks needs, is rebuilt from the document chunk the first time
// one is asked for (all of the document's at once), so that a load neither
// writes nor holds the changes' bytes.

#include "automerge/codec.hpp"
#include "automerge/types.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace automerge::detail {

class ChangeSource {
public:
    // The body of a document chunk that loaded without errors.
    explicit ChangeSource(ByteBuf document_body) : body_(std::move(document_body)) {}

    // The chunk of the document's change at `index` (application order);
    // null should rebuilding fail (it cannot for a body that loaded, but
    // for want of memory). Safe to call from several threads.
    std::shared_ptr<const ByteBuf> chunk(std::size_t index) const;

private:
    ByteBuf body_;
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<const ByteBuf>> chunks_;
};

} // namespace automerge::detail
