/*
 * Converts pointer positions from device to logical units by dividing by the window scale. A scale
 * that is zero, negative, infinite or NaN is replaced by 1, so the division never yields infinity
 * or NaN from the scale.
 */
#include "varo_ui_widgets/widget_input.hpp"

#include <cmath>

namespace varo_ui::widget {

Point logical_point(Point device, double window_scale)
{
    // For example, a scale of 2 maps device point (200, 100) to (100, 50).
    const double scale = std::isfinite(window_scale) && window_scale > 0 ? window_scale : 1.0;
    return {device.x / scale, device.y / scale};
}

std::optional<Point> logical_position(const events::Event& event, double window_scale)
{
    if (const auto* move = std::get_if<events::PointerMove>(&event)) {
        return logical_point(move->position, window_scale);
    }
    if (const auto* button = std::get_if<events::PointerButtonEvent>(&event)) {
        return logical_point(button->position, window_scale);
    }
    if (const auto* wheel = std::get_if<events::WheelEvent>(&event)) {
        return logical_point(wheel->position, window_scale);
    }
    return std::nullopt;
}

} // namespace varo_ui::widget
