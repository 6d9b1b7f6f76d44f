#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "varo_a11y_bus/bus_answers.hpp"

// The small values the answers are made of.
namespace varo_ui::a11y::bus {

// `text` as valid UTF-8: invalid bytes replaced.
std::string valid_text(std::string_view text);
// The characters of valid UTF-8 `text`.
std::size_t character_count(const std::string& text);
// A count as the bus's 32-bit integer, held at its largest.
std::int32_t bus_count(std::size_t count);
// A floating reference to the object named `object` of this bridge.
GVariant* reference(const BusContext& context, std::string_view object);
// A floating reference to no object.
GVariant* null_reference();
// A floating array of references to the snapshot's nodes at `indices`.
GVariant* references(const AccessSnapshot& snapshot, const BusContext& context, const std::vector<std::size_t>& indices);

} // namespace varo_ui::a11y::bus
