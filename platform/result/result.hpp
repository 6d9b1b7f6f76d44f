#pragma once
// One shape for every outcome that may fail: a value or the error in its
// place, and for steps that give nothing, success or the error. Errors are
// values; nothing here throws except value() and error() asked of the wrong
// side, which is a programming error (the standard library's bad-access
// exception).
//
// Each library names its own instance (automerge::Result<T> is
// Result<T, automerge::Error>, atomic_file::Status is Status<Error>, and so
// on); the members are the same everywhere:
//   ok(), has_value()      the same test: true for a value (or success)
//   explicit bool          the same again
//   value(), *, ->         the value (Result only)
//   error()                the error
// ok() reads better for a step, has_value() matches std::optional; both stay
// so that callers of either older type read on unchanged.

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform_result {

// An error marked as such, for the results whose error converts into their
// value type too (or is the same type): return unexpected(e).
template <typename E>
struct Unexpected {
    E error;
};

template <typename E>
Unexpected<std::decay_t<E>> unexpected(E&& error)
{
    return {std::forward<E>(error)};
}

template <typename T, typename E>
class Result;

template <typename T>
inline constexpr bool is_result_v = false;
template <typename T, typename E>
inline constexpr bool is_result_v<Result<T, E>> = true;

// A value that converts into the error and not into the value (the error
// itself, or one of the kinds a variant error is made of) stands for the
// error without being marked.
template <typename G, typename T, typename E>
concept plain_error_of = std::convertible_to<G, E> && !std::convertible_to<G, T>
                         && !is_result_v<std::remove_cvref_t<G>>;

template <typename T, typename E>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    Result(const T& value) : state_(std::in_place_index<0>, value) {}
    Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
        requires plain_error_of<G, T, E>
    Result(G&& error) : state_(std::in_place_index<1>, std::forward<G>(error))
    {
    }
    template <typename G>
        requires std::constructible_from<E, G>
    Result(Unexpected<G> error) : state_(std::in_place_index<1>, std::move(error.error))
    {
    }

    bool ok() const noexcept { return state_.index() == 0; }
    bool has_value() const noexcept { return ok(); }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(state_); }
    const E& error() const& { return std::get<1>(state_); }
    E&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, E> state_;
};

// Success, or the error: the outcome of a step that gives nothing.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    template <typename G>
        requires(std::convertible_to<G, E> && !is_result_v<std::remove_cvref_t<G>>)
    Result(G&& error) : error_(std::in_place, std::forward<G>(error))
    {
    }
    template <typename G>
        requires std::constructible_from<E, G>
    Result(Unexpected<G> error) : error_(std::in_place, std::move(error.error))
    {
    }

    bool ok() const noexcept { return !error_.has_value(); }
    bool has_value() const noexcept { return ok(); }
    explicit operator bool() const noexcept { return ok(); }

    E& error() & { return error_.value(); }
    const E& error() const& { return error_.value(); }
    E&& error() && { return std::move(error_).value(); }

private:
    std::optional<E> error_;
};

template <typename E>
using Status = Result<void, E>;

} // namespace platform_result
