#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "varo_actions/action_error.hpp"

namespace varo_actions {

// A value, or the ActionError in its place. Any of ActionError's variants
// converts straight into a failed result.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(action::ActionError error) : state_(std::in_place_index<1>, std::move(error)) {}
    template <typename E>
        requires(!std::convertible_to<E, T> && !std::same_as<std::decay_t<E>, action::ActionError>
                 && std::constructible_from<action::ActionError, E>)
    Result(E&& error) : state_(std::in_place_index<1>, action::ActionError(std::forward<E>(error)))
    {
    }

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const action::ActionError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, action::ActionError> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(action::ActionError error) : error_(std::move(error)) {}
    template <typename E>
        requires(!std::same_as<std::decay_t<E>, action::ActionError>
                 && std::constructible_from<action::ActionError, E>)
    Result(E&& error) : error_(action::ActionError(std::forward<E>(error)))
    {
    }

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const action::ActionError& error() const { return *error_; }

private:
    std::optional<action::ActionError> error_;
};

} // namespace varo_actions
