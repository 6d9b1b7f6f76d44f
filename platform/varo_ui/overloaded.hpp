#pragma once

namespace varo_ui {

// Visitor made of lambdas, one per alternative of a variant.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace varo_ui
