/*
 * Helpers over operation records: the display name of an operation class, and the mapping of an
 * apply result into its accepted or not-accepted form.
 */
#include "varo_ui/operation.hpp"

#include "varo_ui/overloaded.hpp"

namespace varo_ui::operation {

std::string_view class_name(OperationClass operation_class)
{
    switch (operation_class) {
    case OperationClass::document:
        return "Document";
    case OperationClass::effect:
        return "Effect";
    case OperationClass::view:
        return "View";
    }
    // Reached only for a value outside the three named enumerators, such as one cast from another
    // integer.
    return "?";
}

ApplyResultForm to_result_form(const ApplyResult& result)
{
    // Maps each alternative to its counterpart, and an error keeps its message.
    return std::visit(Overloaded{
                          [](const Handled&) -> ApplyResultForm { return Accepted{}; },
                          [](const NotHandled&) -> ApplyResultForm { return NotAccepted{}; },
                          [](const OperationError& error) -> ApplyResultForm { return error; },
                      },
                      result);
}

} // namespace varo_ui::operation
