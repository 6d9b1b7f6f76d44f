#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "varo_ui/color.hpp"
#include "varo_ui/geometry.hpp"

// The retained scene: a display list of fills, strokes, text runs and
// clip-and-opacity layers that one frame of the window is drawn into. Every
// command carries the transform that maps its coordinates onto the scene.
// Nothing in a scene is checked when it is recorded: the rasterizer skips
// what it cannot draw (non-finite coordinates, a pop without a push) and
// closes layers left open.
namespace varo_ui::scene {

enum class Join : std::uint8_t { miter, round, bevel };
enum class Cap : std::uint8_t { butt, round, square };

// How a shape's outline is drawn: width, joins, miter limit, caps at both
// ends and an optional dash pattern (lengths on, off, on, ...).
struct Stroke {
    double width = 1;
    Join join = Join::round;
    double miter_limit = 4;
    Cap start_cap = Cap::round;
    Cap end_cap = Cap::round;
    std::vector<double> dashes;
    double dash_offset = 0;

    static Stroke of_width(double width);
    // The same stroke with a dash pattern.
    Stroke with_dashes(double offset, std::vector<double> pattern) const;

    bool operator==(const Stroke&) const = default;
};

// A rectangle with circular corners; the radius is cut to half the smaller
// side when it is drawn.
struct RoundedRect {
    Rect rect;
    double radius = 0;

    bool operator==(const RoundedRect&) const = default;
};

struct Line {
    Point p0;
    Point p1;

    bool operator==(const Line&) const = default;
};

struct Circle {
    Point center;
    double radius = 0;

    bool operator==(const Circle&) const = default;
};

struct MoveTo {
    Point p;
    bool operator==(const MoveTo&) const = default;
};
struct LineTo {
    Point p;
    bool operator==(const LineTo&) const = default;
};
// A cubic Bezier segment from the current point through two control points.
struct CurveTo {
    Point c1;
    Point c2;
    Point p;
    bool operator==(const CurveTo&) const = default;
};
struct ClosePath {
    bool operator==(const ClosePath&) const = default;
};
using PathElement = std::variant<MoveTo, LineTo, CurveTo, ClosePath>;

// A path of straight and cubic Bezier segments; filled with the non-zero rule.
struct BezPath {
    std::vector<PathElement> elements;

    BezPath& move_to(Point p);
    BezPath& line_to(Point p);
    BezPath& curve_to(Point c1, Point c2, Point p);
    BezPath& close();

    bool operator==(const BezPath&) const = default;
};

using Shape = std::variant<Rect, RoundedRect, Line, Circle, BezPath>;

enum class FontWeight : std::uint8_t { regular = 0, medium = 1, semibold = 2, bold = 3 };

// How a text run looks beyond its size and colour.
struct TextStyle {
    FontWeight weight = FontWeight::regular;
    bool monospace = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const TextStyle&) const = default;
};

struct Fill {
    Transform transform;
    Color color;
    Shape shape;

    bool operator==(const Fill&) const = default;
};

struct StrokeShape {
    Transform transform;
    Stroke stroke;
    Color color;
    Shape shape;

    bool operator==(const StrokeShape&) const = default;
};

// One line of text in one font. `origin` is the top-left corner of the
// first glyph's em box (the baseline lies below it by the font's share of
// the size above the baseline); `width` is the advance measured by the text
// renderer that recorded the run.
struct TextRun {
    Transform transform;
    std::string text;
    double size = 13;
    TextStyle style;
    Color color;
    Point origin;
    double width = 0;

    bool operator==(const TextRun&) const = default;
};

// Starts a layer: everything until the matching pop is drawn, then cut to
// `clip` and composed over what lies below with `opacity` (normal blending).
struct PushLayer {
    Transform transform;
    Shape clip;
    float opacity = 1;

    bool operator==(const PushLayer&) const = default;
};

struct PopLayer {
    bool operator==(const PopLayer&) const = default;
};

using Command = std::variant<Fill, StrokeShape, TextRun, PushLayer, PopLayer>;

class Scene {
public:
    void fill(const Transform& transform, Color color, Shape shape);
    void stroke(const Stroke& stroke, const Transform& transform, Color color, Shape shape);
    void text(TextRun run);
    // A layer cut to `clip` and drawn with `opacity`.
    void push_layer(float opacity, const Transform& transform, Shape clip);
    // A clip at full opacity.
    void push_clip(const Transform& transform, Shape clip) { push_layer(1, transform, std::move(clip)); }
    // Ends the innermost open layer; a pop without an open layer is
    // recorded all the same (the rasterizer ignores it).
    void pop_layer();
    // Appends the commands of `other`.
    void append(const Scene& other);
    // Drops every command; the room they took is kept for the next frame.
    void clear();
    // Makes room for `commands` commands at once. A frame's scene holds
    // thousands of commands: growing it step by step costs more than
    // recording them.
    void reserve(std::size_t commands) { commands_.reserve(commands); }
    std::size_t capacity() const noexcept { return commands_.capacity(); }

    const std::vector<Command>& commands() const noexcept { return commands_; }
    std::size_t size() const noexcept { return commands_.size(); }
    bool empty() const noexcept { return commands_.empty(); }
    // Layers pushed and not popped yet.
    std::size_t open_layers() const noexcept { return open_layers_; }

private:
    std::vector<Command> commands_;
    std::size_t open_layers_ = 0;
};

// A stable text form of the scene, one command a line, numbers with two
// decimals, colours as #rrggbbaa; tests compare it with golden files.
std::string dump(const Scene& scene);

// A number with two decimals, never locale-dependent ("-0.00" prints as
// "0.00"; non-finite values print as nan, inf and -inf).
std::string format_2dp(double value);

} // namespace varo_ui::scene
