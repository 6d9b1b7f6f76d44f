#pragma once

#include <cmath>

// Plane geometry in logical units: points, sizes, axis-aligned rectangles
// given by their corners, and 2D affine transforms.
namespace varo_ui {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

// A rectangle from its top-left corner (x0, y0) to its bottom-right corner
// (x1, y1). Containment is half-open: the left and top edges belong to it,
// the right and bottom edges do not.
struct Rect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    static Rect from_origin_size(Point origin, Size size)
    {
        return {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
    }

    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    Size size() const { return {width(), height()}; }
    Point origin() const { return {x0, y0}; }
    Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    // True when the rectangle covers no area (or has a non-finite corner).
    bool is_empty() const { return !(x1 > x0 && y1 > y0); }
    bool is_finite() const
    {
        return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    }
    bool contains(Point p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }

    // The common part; an empty rectangle (x1 <= x0 or y1 <= y0) when the
    // two do not overlap.
    Rect intersect(const Rect& other) const;
    // The smallest rectangle holding both.
    Rect union_with(const Rect& other) const;
    // True when the two share some area.
    bool overlaps(const Rect& other) const { return !intersect(other).is_empty(); }
    // Moved inwards by the given amounts on each side (outwards when negative).
    Rect inset(double left, double top, double right, double bottom) const
    {
        return {x0 + left, y0 + top, x1 - right, y1 - bottom};
    }
    Rect inset(double all) const { return inset(all, all, all, all); }
    Rect translate(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }

    bool operator==(const Rect&) const = default;
};

// A 2D affine transform: a point (x, y) maps to
// (xx * x + xy * y + dx, yx * x + yy * y + dy).
struct Transform {
    double xx = 1;
    double yx = 0;
    double xy = 0;
    double yy = 1;
    double dx = 0;
    double dy = 0;

    static Transform identity() { return {}; }
    static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform scale(double s) { return {s, 0, 0, s, 0, 0}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // The transform that applies `inner` first and then this one.
    Transform then_after(const Transform& inner) const;
    // This transform followed by a translation.
    Transform pre_translate(double x, double y) const { return then_after(translate(x, y)); }
    Point apply(Point p) const { return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy}; }
    bool is_finite() const;
    bool is_identity() const { return *this == Transform{}; }

    bool operator==(const Transform&) const = default;
};

// Rounds to the nearest whole number, halves away from zero.
inline double round_half_away(double value) { return std::round(value); }

} // namespace varo_ui
