/*
 * Turns a scene into stable text, one command per line, for golden-file tests. Each command
 * variant is visited and written through small helpers that append to one shared string: shapes,
 * colours, strokes, text styles and transforms. Every number goes through format_2dp. Lines are
 * indented by layer depth, which is tracked from the push and pop commands as they are read.
 * Optional parts are left out when they carry nothing: identity transforms, the miter limit of
 * non-miter joins, and dashes when the pattern is empty.
 */
#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "varo_ui/overloaded.hpp"
#include "varo_ui/quoted_text.hpp"
#include "varo_ui/scene.hpp"

namespace varo_ui::scene {
namespace {

void put_number(std::string& out, double value)
{
    out += format_2dp(value);
}

void put_point(std::string& out, Point p)
{
    put_number(out, p.x);
    out += ' ';
    put_number(out, p.y);
}

void put_color(std::string& out, Color color)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += '#';
    for (float component : {color.r, color.g, color.b, color.a}) {
        // A non-finite component counts as 0. The others are scaled to 0..255 and rounded: 0.5
        // gives 127.5, then 128, written "80". The clamp keeps out-of-range values such as 1.2
        // (306) at 255, "ff", so both nibble indexes stay within 0..15.
        long byte = std::isfinite(component) ? std::lround(component * 255.0f) : 0;
        byte = byte < 0 ? 0 : (byte > 255 ? 255 : byte);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
}

void put_transform(std::string& out, const Transform& transform)
{
    // The identity writes nothing, not even a space, so an untransformed command's line ends right
    // after its colour or clip.
    if (transform.is_identity()) {
        return;
    }
    out += " transform [";
    // Always these six values in this fixed order, so the text does not depend on how Transform
    // lays out its fields.
    const double values[] = {transform.xx, transform.yx, transform.xy, transform.yy, transform.dx, transform.dy};
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0) {
            out += ' ';
        }
        put_number(out, values[i]);
    }
    out += ']';
}

void put_shape(std::string& out, const Shape& shape)
{
    std::visit(Overloaded{
                   [&](const Rect& rect) {
                       out += "rect ";
                       // Written as its two corners, x0 y0 then x1 y1, with the values as stored
                       // and not reordered.
                       put_point(out, {rect.x0, rect.y0});
                       out += ' ';
                       put_point(out, {rect.x1, rect.y1});
                   },
                   [&](const RoundedRect& rounded) {
                       out += "rounded ";
                       put_point(out, {rounded.rect.x0, rounded.rect.y0});
                       out += ' ';
                       put_point(out, {rounded.rect.x1, rounded.rect.y1});
                       out += " radius ";
                       put_number(out, rounded.radius);
                   },
                   [&](const Line& line) {
                       out += "line ";
                       put_point(out, line.p0);
                       out += ' ';
                       put_point(out, line.p1);
                   },
                   [&](const Circle& circle) {
                       out += "circle ";
                       put_point(out, circle.center);
                       out += " radius ";
                       put_number(out, circle.radius);
                   },
                   [&](const BezPath& path) {
                       // Each element adds a space, its letter and its points (M, L, C with three
                       // points, Z). A path with no elements prints as just "path".
                       out += "path";
                       for (const PathElement& element : path.elements) {
                           std::visit(Overloaded{
                                          [&](const MoveTo& m) {
                                              out += " M ";
                                              put_point(out, m.p);
                                          },
                                          [&](const LineTo& l) {
                                              out += " L ";
                                              put_point(out, l.p);
                                          },
                                          [&](const CurveTo& c) {
                                              out += " C ";
                                              put_point(out, c.c1);
                                              out += ' ';
                                              put_point(out, c.c2);
                                              out += ' ';
                                              put_point(out, c.p);
                                          },
                                          [&](const ClosePath&) { out += " Z"; },
                                      },
                                      element);
                       }
                   },
               },
               shape);
}

const char* join_name(Join join)
{
    switch (join) {
    case Join::miter:
        return "miter";
    case Join::round:
        return "round";
    case Join::bevel:
        return "bevel";
    }
    // Reached only by a value outside the three enumerators, which the switch does not cover.
    return "?";
}

const char* cap_name(Cap cap)
{
    switch (cap) {
    case Cap::butt:
        return "butt";
    case Cap::round:
        return "round";
    case Cap::square:
        return "square";
    }
    // As in join_name, this covers a value outside the enumerators.
    return "?";
}

void put_stroke(std::string& out, const Stroke& stroke)
{
    out += "width ";
    put_number(out, stroke.width);
    out += " join ";
    out += join_name(stroke.join);
    // Two strokes with round or bevel joins that differ only in miter_limit dump to the same text.
    if (stroke.join == Join::miter) {
        out += " limit ";
        put_number(out, stroke.miter_limit);
    }
    out += " caps ";
    out += cap_name(stroke.start_cap);
    out += '/';
    out += cap_name(stroke.end_cap);
    // The offset is written only with a pattern, so an offset set on an undashed stroke does not
    // show.
    if (!stroke.dashes.empty()) {
        out += " dash";
        for (double length : stroke.dashes) {
            out += ' ';
            put_number(out, length);
        }
        out += " offset ";
        put_number(out, stroke.dash_offset);
    }
}

void put_style(std::string& out, const TextStyle& style)
{
    out += " weight ";
    // The weight is written as its number, so semibold prints as "weight 2". Flags follow only
    // when they are set.
    out += std::to_string(static_cast<int>(style.weight));
    if (style.monospace) {
        out += " mono";
    }
    if (style.italic) {
        out += " italic";
    }
    if (style.underline) {
        out += " underline";
    }
}

} // namespace

std::string format_2dp(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    // Fixed notation of the largest finite double needs 309 integer digits, plus sign, point and
    // two decimals, so 400 bytes always suffice.
    char buffer[400];
    // to_chars ignores the locale and rounds to two decimals: 2.5 gives "2.50", 1234.567 gives
    // "1234.57".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    // Small negatives such as -0.001 round to "-0.00", and -0.0 prints that way too; both become
    // "0.00" so the sign of zero never shows.
    if (text == "-0.00") {
        text = "0.00";
    }
    return text;
}

std::string dump(const Scene& scene)
{
    std::string out;
    std::size_t depth = 0;
    for (const Command& command : scene.commands()) {
        // A pop is unindented before it is written, and a push indents only after it is written.
        // So push, fill, pop gives indents of 0, 2 and 0 spaces, and the pop lines up with its
        // push. A pop with no push open stays at depth 0.
        if (std::holds_alternative<PopLayer>(command) && depth > 0) {
            --depth;
        }
        // Deeply nested layers indent no further than 16 levels.
        out.append((depth < 16 ? depth : 16) * 2, ' ');
        std::visit(Overloaded{
                       [&](const Fill& fill) {
                           out += "fill ";
                           put_shape(out, fill.shape);
                           out += ' ';
                           put_color(out, fill.color);
                           put_transform(out, fill.transform);
                       },
                       [&](const StrokeShape& stroke) {
                           out += "stroke ";
                           put_shape(out, stroke.shape);
                           out += ' ';
                           put_color(out, stroke.color);
                           out += ' ';
                           put_stroke(out, stroke.stroke);
                           put_transform(out, stroke.transform);
                       },
                       [&](const TextRun& run) {
                           out += "text ";
                           // Quoting turns newlines in the text into \x0a, so one run still takes
                           // exactly one line.
                           append_quoted(out, run.text);
                           out += " size ";
                           put_number(out, run.size);
                           put_style(out, run.style);
                           out += " at ";
                           put_point(out, run.origin);
                           out += " width ";
                           put_number(out, run.width);
                           out += ' ';
                           put_color(out, run.color);
                           put_transform(out, run.transform);
                       },
                       [&](const PushLayer& layer) {
                           out += "push opacity ";
                           put_number(out, layer.opacity);
                           out += " clip ";
                           put_shape(out, layer.clip);
                           put_transform(out, layer.transform);
                           // Raised after the push line is written, so only the commands inside
                           // the layer are indented one more level.
                           ++depth;
                       },
                       [&](const PopLayer&) { out += "pop"; },
                   },
                   command);
        out += '\n';
    }
    return out;
}

} // namespace varo_ui::scene
