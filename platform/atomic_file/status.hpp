#pragma once

#include "result/result.hpp"

#include <string>
#include <system_error>

namespace atomic_file {

// A failed file-system step: the system's error and a sentence naming what
// failed and where, ending in the system's own text.
struct Error {
    std::error_code code;
    std::string message;
};

// The outcome of a step that produces nothing: success, or the error.
using Status = platform_result::Status<Error>;

} // namespace atomic_file
