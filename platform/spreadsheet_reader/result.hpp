#pragma once

#include <string>
#include <utility>
#include <variant>

namespace spreadsheet_reader {

// Why a workbook or one of its sheets could not be read: one sentence for
// the user, lower-case, without a final full stop.
struct ReadError {
    std::string message;
};

// A value or the error that stands in its place.
template <typename T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(ReadError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const ReadError& error() const& { return std::get<1>(state_); }

private:
    std::variant<T, ReadError> state_;
};

// The outcome of a step that produces nothing.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(ReadError error) : error_(std::move(error)), failed_(true) {}

    bool ok() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return ok(); }
    const ReadError& error() const { return error_; }

private:
    ReadError error_;
    bool failed_ = false;
};

} // namespace spreadsheet_reader
