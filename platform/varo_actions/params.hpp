#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace varo_actions::params {

// The named text arguments of one invocation of an action spec.
class ActionArgs {
public:
    ActionArgs() = default;
    ActionArgs(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}

    // Sets an argument, replacing an earlier value of the same name.
    ActionArgs& set(std::string name, std::string value)
    {
        values_.insert_or_assign(std::move(name), std::move(value));
        return *this;
    }

    // The argument's text; absent when the invocation did not give it.
    std::optional<std::string> text(std::string_view name) const
    {
        const auto found = values_.find(name);
        if (found == values_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    const std::map<std::string, std::string, std::less<>>& values() const noexcept { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace varo_actions::params
