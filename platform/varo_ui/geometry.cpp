/*
 * Geometry that is not inline: rectangle intersection and union by taking the min or max of each
 * corner, plus affine transform composition and a finiteness check.
 */
#include "varo_ui/geometry.hpp"

#include <algorithm>

namespace varo_ui {

Rect Rect::intersect(const Rect& other) const
{
    // There is no clamping, so disjoint rectangles come out with x1 < x0 or y1 < y0, which
    // is_empty reports.
    return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

Rect Rect::union_with(const Rect& other) const
{
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

Transform Transform::then_after(const Transform& inner) const
{
    // Matrix product this·inner: scale(2).then_after(translate(3, 0)) has dx 6, so (1, 0) maps to
    // (8, 0), translated to (4, 0) first and then doubled.
    return {
        xx * inner.xx + xy * inner.yx,
        yx * inner.xx + yy * inner.yx,
        xx * inner.xy + xy * inner.yy,
        yx * inner.xy + yy * inner.yy,
        xx * inner.dx + xy * inner.dy + dx,
        yx * inner.dx + yy * inner.dy + dy,
    };
}

bool Transform::is_finite() const
{
    return std::isfinite(xx) && std::isfinite(yx) && std::isfinite(xy) && std::isfinite(yy) && std::isfinite(dx)
        && std::isfinite(dy);
}

} // namespace varo_ui
