#pragma once

#include <cstddef>
#include <string>

namespace zellix {

// Why a JSON reader refused its input. `message` is the reader's text, such
// as "missing field `raw`"; the position is where reading stopped (1-based
// line and byte column), or 0 and 0 for a value that was already parsed.
struct JsonReadError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    bool operator==(const JsonReadError&) const = default;
};

// The message followed by " at line {} column {}" when it has a position.
std::string describe_json_error(const JsonReadError& error);

} // namespace zellix
