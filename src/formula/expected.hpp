/*
 * Holds either a value or an error in one std::variant, index 0 for the value and 1 for the error,
 * so failures travel as return values. unexpected() wraps an error so that Expected's converting
 * constructor puts it in the error slot, even when the value type could also be built from it.
 * Accessors use std::get, so value() on an error, or error() on a value, throws
 * std::bad_variant_access.
 */
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace zellix {

template <typename E>
struct Unexpected {
    E error;
};

template <typename E>
Unexpected<std::decay_t<E>> unexpected(E&& error)
{
    return {std::forward<E>(error)};
}

// A result or the error that stands in its place. Failures are values.
template <typename T, typename E>
class Expected {
public:
    Expected(const T& value) : state_(std::in_place_index<0>, value) {}
    Expected(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Expected(Unexpected<G> e) : state_(std::in_place_index<1>, std::move(e.error))
    {
    }

    bool has_value() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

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

private:
    std::variant<T, E> state_;
};

} // namespace zellix
