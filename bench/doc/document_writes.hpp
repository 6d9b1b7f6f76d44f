#pragma once
// Building the benchmarks' documents with the program's writers.

#include "automerge/document.hpp"

#include <cstdlib>
#include <type_traits>
#include <utility>

namespace zellix::bench {

// What a write that must succeed gives; a refusal of the store ends the run.
template <typename T>
T written(automerge::Result<T> result)
{
    if (!result) {
        std::abort();
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(result).value();
    }
}

} // namespace zellix::bench
