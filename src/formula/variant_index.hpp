#pragma once

#include <cstddef>
#include <type_traits>
#include <variant>

namespace zellix {

template <typename T, typename Variant>
struct alternative_index_of;

template <typename T, typename... Alternatives>
struct alternative_index_of<T, std::variant<Alternatives...>> {
    static_assert((std::is_same_v<T, Alternatives> + ...) == 1, "the type must be exactly one of the alternatives");
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<T, Alternatives>...};
        std::size_t i = 0;
        while (!same[i]) {
            ++i;
        }
        return i;
    }();
};

// The index of the alternative T in Variant, for switching on a variant's
// index by name where a switch compiles better than a visit:
// `case alternative_index<Expr::Call, Expr::Node>:`.
template <typename T, typename Variant>
inline constexpr std::size_t alternative_index = alternative_index_of<T, Variant>::value;

} // namespace zellix
