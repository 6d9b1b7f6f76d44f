#pragma once

#include <string>
#include <variant>

namespace varo_ui::value {

// A small value the application hands the platform (a resource's current
// value, a result of an operation): nothing, a flag, a number or a text.
struct Value {
    std::variant<std::monostate, bool, double, std::string> data;

    static Value none() { return {}; }
    static Value flag(bool on) { return Value{on}; }
    static Value number(double number) { return Value{number}; }
    static Value text(std::string text) { return Value{std::move(text)}; }

    const std::string* as_text() const { return std::get_if<std::string>(&data); }

    bool operator==(const Value&) const = default;
};

} // namespace varo_ui::value
