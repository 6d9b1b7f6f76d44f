#pragma once

#include <utility>

#include "automerge/document.hpp"

namespace varo_ui::state {

// What the platform holds for the running application: the live document,
// handed to the application's calls that read or change it.
struct State {
    automerge::Document document;

    // A new, empty live document.
    State() = default;
    explicit State(automerge::Document live) : document(std::move(live)) {}
};

} // namespace varo_ui::state
