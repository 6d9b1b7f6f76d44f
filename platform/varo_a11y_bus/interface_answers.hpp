#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <string_view>

#include "varo_a11y_bus/bus_answers.hpp"

// The answers of the interfaces a node offers by its role (see
// node_interfaces.hpp): each a floating tuple for a method, a floating
// value for a property, or null for a name the interface does not have.
// Calls that ask the application to act are queued by the bridge before
// these are asked; what reaches them answers false.
namespace varo_ui::a11y::bus {

GVariant* answer_text_method(const AccessSnapshot& snapshot, std::size_t index, std::string_view method,
                             GVariant* parameters);
GVariant* answer_text_property(const AccessSnapshot& snapshot, std::size_t index, std::string_view property);
GVariant* answer_editable_text_method(std::string_view method);

GVariant* answer_action_method(const AccessSnapshot& snapshot, std::size_t index, std::string_view method,
                               GVariant* parameters);
GVariant* answer_action_property(const AccessSnapshot& snapshot, std::size_t index, std::string_view property);

GVariant* answer_table_method(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                              std::string_view method, GVariant* parameters);
GVariant* answer_table_property(const AccessSnapshot& snapshot, std::size_t index, std::string_view property);

GVariant* answer_table_cell_method(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                   std::string_view method);
GVariant* answer_table_cell_property(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                     std::string_view property);

GVariant* answer_selection_method(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                  std::string_view method, GVariant* parameters);
GVariant* answer_selection_property(const AccessSnapshot& snapshot, std::size_t index, std::string_view property);

} // namespace varo_ui::a11y::bus
