#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace atomic_file {

// A failed file-system step: the system's error and a sentence naming what
// failed and where, ending in the system's own text.
struct Error {
    std::error_code code;
    std::string message;
};

// The outcome of a step that produces nothing: success, or the error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

} // namespace atomic_file
