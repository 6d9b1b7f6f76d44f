#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "varo_ui/value.hpp"

// The records of operations: requests that the platform hands to the
// application to run at once or under its lifecycle (started, polled,
// committed or cancelled).
namespace varo_ui::operation {

// The identity of one lifecycle operation.
struct OperationId {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    bool operator==(const OperationId&) const = default;
    auto operator<=>(const OperationId&) const = default;
};

// What an operation touches: the document, the outside world, or the view.
enum class OperationClass : std::uint8_t { document = 0, effect = 1, view = 2 };

// "Document", "Effect" or "View".
std::string_view class_name(OperationClass operation_class);

struct Handled {
    bool operator==(const Handled&) const = default;
};
struct NotHandled {
    bool operator==(const NotHandled&) const = default;
};
struct OperationError {
    std::string message;
    bool operator==(const OperationError&) const = default;
};
// The answer of apply_operation.
using ApplyResult = std::variant<Handled, NotHandled, OperationError>;

struct Accepted {
    bool operator==(const Accepted&) const = default;
};
struct NotAccepted {
    bool operator==(const NotAccepted&) const = default;
};
// The second answer form of apply_operation_result.
using ApplyResultForm = std::variant<Accepted, NotAccepted, OperationError>;

// ApplyResult in the second form.
ApplyResultForm to_result_form(const ApplyResult& result);

struct Running {
    bool operator==(const Running&) const = default;
};
struct Refused {
    std::string message;
    bool operator==(const Refused&) const = default;
};
struct Finished {
    std::vector<value::Value> values;
    bool operator==(const Finished&) const = default;
};
// The answer of start_file_operation.
using StartResult = std::variant<Running, NotHandled, Refused, Finished>;

struct Succeeded {
    std::vector<value::Value> values;
    bool operator==(const Succeeded&) const = default;
};
struct Failed {
    std::string id;
    std::string message;
    bool operator==(const Failed&) const = default;
};
struct Cancelled {
    std::string message;
    bool operator==(const Cancelled&) const = default;
};

// How a lifecycle operation ended.
struct OperationOutcome {
    OperationId id;
    std::variant<Succeeded, Failed, Cancelled> result;

    bool operator==(const OperationOutcome&) const = default;
};

} // namespace varo_ui::operation
