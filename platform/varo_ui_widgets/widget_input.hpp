#pragma once

#include <optional>

#include "varo_ui/events.hpp"
#include "varo_ui/geometry.hpp"

namespace varo_ui::widget {

// A device position in logical units; a scale that is not a positive
// finite number counts as 1.
Point logical_point(Point device, double window_scale);

// The position of a pointer event (move, button or wheel) in logical
// units; none for other events.
std::optional<Point> logical_position(const events::Event& event, double window_scale);

} // namespace varo_ui::widget
