#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "varo_actions/encoded_action.hpp"
#include "varo_actions/params.hpp"
#include "varo_actions/result.hpp"

namespace varo_actions::resource {

using HandlerResult = Result<action::EncodedAction>;

// What runs when a spec is invoked: a shared function object from the
// invocation's arguments to an encoded action. Copies of a handler share one
// function object.
class Handler {
public:
    Handler() = default;

    template <typename F>
        requires(!std::same_as<std::decay_t<F>, Handler>
                 && std::is_invocable_r_v<HandlerResult, const std::decay_t<F>&, const params::ActionArgs&>)
    Handler(F&& function)
        : function_(std::make_shared<const Holder<std::decay_t<F>>>(std::forward<F>(function)))
    {
    }

    explicit operator bool() const noexcept { return function_ != nullptr; }

    // Runs the function. A missing function, or one that throws, gives an
    // Encode error instead: nothing escapes into the caller's event loop.
    HandlerResult operator()(const params::ActionArgs& args) const;

    // True when both share one function object.
    bool shares_function_with(const Handler& other) const noexcept { return function_ == other.function_; }

private:
    // The function object, held in the same allocation as its count.
    struct Function {
        virtual ~Function() = default;
        virtual HandlerResult call(const params::ActionArgs& args) const = 0;
    };
    template <typename F>
    struct Holder final : Function {
        template <typename G>
        explicit Holder(G&& given) : function(std::forward<G>(given))
        {
        }
        HandlerResult call(const params::ActionArgs& args) const override { return function(args); }
        F function;
    };
    std::shared_ptr<const Function> function_;
};

} // namespace varo_actions::resource
