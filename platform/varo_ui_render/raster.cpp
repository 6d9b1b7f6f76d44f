/*
 * Turns a scene's command list into Cairo drawing. Rasterizer walks the commands in order. Each
 * fill, stroke and text run gets its own matrix (the device scale composed with the command's
 * transform) and is drawn between save and restore. Each PushLayer saves, clips and may open an
 * opacity group, which the matching PopLayer or the end of the scene closes. Commands that are not
 * finite, out of Cairo's range or not invertible are skipped and counted rather than drawn, so a
 * scene always completes. Some rectangle-clipped layers holding only plain text are drawn without
 * their clip, as glyphs placed ahead of time.
 */
#include "varo_ui_render/raster.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "varo_ui/overloaded.hpp"
#include "varo_ui_render/placed_run.hpp"

namespace varo_ui::raster {
namespace {

using namespace varo_ui::scene;

// Device coordinates beyond this are out of Cairo's fixed-point range.
constexpr double device_limit = 4'000'000;
// Longer dash patterns are ignored and the line is drawn solid.
constexpr std::size_t max_dashes = 64;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool usable(const Transform& transform)
{
    if (!transform.is_finite()) {
        return false;
    }
    const double determinant = transform.xx * transform.yy - transform.xy * transform.yx;
    // Cairo rejects a matrix that cannot be inverted; a determinant at or below 1e-12 in magnitude
    // is treated as singular.
    return std::isfinite(determinant) && std::abs(determinant) > 1e-12;
}

// Transform's fields are rearranged into cairo_matrix_t's order xx, yx, xy, yy, x0, y0.
cairo_matrix_t to_cairo(const Transform& t) { return cairo_matrix_t{t.xx, t.yx, t.xy, t.yy, t.dx, t.dy}; }

// The corner points a shape reaches (control points included).
std::vector<Point> extent_points(const Shape& shape)
{
    // enter tests these points against the range limit; a circle is represented by the two corners
    // of its bounding square.
    return std::visit(Overloaded{
                          [](const Rect& r) -> std::vector<Point> { return {{r.x0, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x1, r.y0}}; },
                          [](const RoundedRect& r) -> std::vector<Point> {
                              return {{r.rect.x0, r.rect.y0}, {r.rect.x1, r.rect.y1}, {r.rect.x0, r.rect.y1},
                                      {r.rect.x1, r.rect.y0}, {r.radius, r.radius}};
                          },
                          [](const Line& l) -> std::vector<Point> { return {l.p0, l.p1}; },
                          [](const Circle& c) -> std::vector<Point> {
                              return {{c.center.x - c.radius, c.center.y - c.radius},
                                      {c.center.x + c.radius, c.center.y + c.radius}};
                          },
                          [](const BezPath& path) {
                              std::vector<Point> points;
                              for (const PathElement& element : path.elements) {
                                  std::visit(Overloaded{
                                                 [&](const MoveTo& m) { points.push_back(m.p); },
                                                 [&](const LineTo& l) { points.push_back(l.p); },
                                                 [&](const CurveTo& c) {
                                                     points.push_back(c.c1);
                                                     points.push_back(c.c2);
                                                     points.push_back(c.p);
                                                 },
                                                 [](const ClosePath&) {},
                                             },
                                             element);
                              }
                              return points;
                          },
                      },
                      shape);
}

class Rasterizer {
public:
    Rasterizer(cairo_t* cr, const RasterOptions& options, const text_render::PangoText& text)
        : cr_(cr), options_(options), text_(text)
    {
        // A scale that is not finite, or not positive, draws at 1.
        scale_ = std::isfinite(options.device_scale) && options.device_scale > 0 ? options.device_scale : 1.0;
    }

    RasterReport run(const Scene& scene)
    {
        const std::vector<Command>& commands = scene.commands();
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (const auto* layer = std::get_if<PushLayer>(&commands[i])) {
                // An elided layer has already drawn its runs; jumping to its pop index lets the
                // loop's ++i step past the pop.
                if (const std::size_t end = elided_layer_end(commands, i, *layer); end != 0) {
                    i = end;
                    continue;
                }
            }
            std::visit(Overloaded{
                           [&](const Fill& fill) { fill_shape(fill); },
                           [&](const StrokeShape& stroke) { stroke_shape(stroke); },
                           [&](const TextRun& run) { draw_text(run); },
                           [&](const PushLayer& layer) { push(layer); },
                           [&](const PopLayer&) { pop(); },
                       },
                       commands[i]);
        }
        // Layers left open at the end are closed, so every cairo_save is matched and every group
        // is painted; each one counts as unbalanced.
        while (!layers_.empty()) {
            ++report_.unbalanced;
            close_layer();
        }
        return report_;
    }

private:
    // One entry per open layer, in push order; group records whether a cairo_push_group must be
    // popped when the layer closes.
    struct Layer {
        bool group = false;
        double opacity = 1;
        // The device box everything in the layer is cut to, when the layer
        // and those around it clip to rectangles; unknown otherwise.
        bool clip_known = false;
        Rect clip;
    };

    // The device box drawing is cut to now; none when some clip around is
    // not a rectangle.
    std::optional<Rect> clip_box() const
    {
        if (layers_.empty()) {
            // With no layer open, drawing is cut only by the range limit.
            return Rect{-device_limit, -device_limit, device_limit, device_limit};
        }
        if (!layers_.back().clip_known) {
            return std::nullopt;
        }
        return layers_.back().clip;
    }

    // Sets the matrix for a command; false when the command cannot be
    // drawn (a transform that is not invertible, or a shape reaching out of
    // range).
    bool enter(const Transform& transform, const std::vector<Point>& points)
    {
        if (!usable(transform)) {
            return false;
        }
        // The command's transform is applied first and the device scale after it, so with scale 2
        // a point at x=5 under a translation by 3 lands at 16.
        const Transform device = Transform::scale(scale_).then_after(transform);
        for (Point p : points) {
            if (!finite(p)) {
                return false;
            }
            const Point d = device.apply(p);
            // Every point is checked before the matrix is set, so a rejected command leaves the
            // matrix untouched.
            if (!finite(d) || std::abs(d.x) > device_limit || std::abs(d.y) > device_limit) {
                return false;
            }
        }
        const cairo_matrix_t matrix = to_cairo(device);
        cairo_set_matrix(cr_, &matrix);
        return true;
    }

    // A rectangle reaching out of range under an axis-aligned transform is
    // cut to the area around the target; other shapes are left as they are.
    Shape bounded(const Shape& shape, const Transform& transform) const
    {
        const Rect* rect = std::get_if<Rect>(&shape);
        // Only finite rectangles under a transform without rotation or shear are clamped; any
        // other shape reaches enter unchanged and may be skipped.
        if (rect == nullptr || !rect->is_finite() || transform.xy != 0 || transform.yx != 0 || !usable(transform)) {
            return shape;
        }
        const double sx = transform.xx * scale_;
        const double sy = transform.yy * scale_;
        // The window extends 1024 device pixels beyond the target on each side, so clamped edges
        // and stroke widths stay off-screen.
        const double margin = 1024;
        const double w = options_.device_size.width + margin;
        const double h = options_.device_size.height + margin;
        // The device window [-margin, size + margin] in the shape's units.
        double ux0 = (-margin - transform.dx * scale_) / sx;
        double ux1 = (w - transform.dx * scale_) / sx;
        double uy0 = (-margin - transform.dy * scale_) / sy;
        double uy1 = (h - transform.dy * scale_) / sy;
        // A negative scale along an axis reverses the window, so its ends are swapped before
        // clamping.
        if (ux0 > ux1) {
            std::swap(ux0, ux1);
        }
        if (uy0 > uy1) {
            std::swap(uy0, uy1);
        }
        const auto clamp = [](double v, double lo, double hi) { return std::clamp(v, lo, hi); };
        return Rect{clamp(rect->x0, ux0, ux1), clamp(rect->y0, uy0, uy1), clamp(rect->x1, ux0, ux1),
                    clamp(rect->y1, uy0, uy1)};
    }

    void add_path(const Shape& shape)
    {
        cairo_new_path(cr_);
        std::visit(Overloaded{
                       [&](const Rect& r) {
                           // Corners given in reverse order are normalized, so the width and
                           // height handed to Cairo are never negative.
                           cairo_rectangle(cr_, std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::abs(r.x1 - r.x0),
                                           std::abs(r.y1 - r.y0));
                       },
                       [&](const RoundedRect& r) { add_rounded(r); },
                       [&](const Line& l) {
                           cairo_move_to(cr_, l.p0.x, l.p0.y);
                           cairo_line_to(cr_, l.p1.x, l.p1.y);
                       },
                       [&](const Circle& c) {
                           // A circle with zero or negative radius adds no path; its fill or
                           // stroke is still counted as drawn.
                           if (c.radius > 0) {
                               cairo_new_sub_path(cr_);
                               cairo_arc(cr_, c.center.x, c.center.y, c.radius, 0, 2 * M_PI);
                               cairo_close_path(cr_);
                           }
                       },
                       [&](const BezPath& path) {
                           for (const PathElement& element : path.elements) {
                               std::visit(Overloaded{
                                              [&](const MoveTo& m) { cairo_move_to(cr_, m.p.x, m.p.y); },
                                              [&](const LineTo& l) { cairo_line_to(cr_, l.p.x, l.p.y); },
                                              [&](const CurveTo& c) {
                                                  cairo_curve_to(cr_, c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.p.x, c.p.y);
                                              },
                                              [&](const ClosePath&) { cairo_close_path(cr_); },
                                          },
                                          element);
                           }
                       },
                   },
                   shape);
    }

    void add_rounded(const RoundedRect& rounded)
    {
        const double x0 = std::min(rounded.rect.x0, rounded.rect.x1);
        const double y0 = std::min(rounded.rect.y0, rounded.rect.y1);
        const double x1 = std::max(rounded.rect.x0, rounded.rect.x1);
        const double y1 = std::max(rounded.rect.y0, rounded.rect.y1);
        // The radius is capped at half the shorter side: a 100 by 40 rectangle with radius 30 uses
        // 20. A radius of zero or less draws a plain rectangle.
        const double r = std::clamp(rounded.radius, 0.0, std::min(x1 - x0, y1 - y0) / 2);
        if (r <= 0) {
            cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
            return;
        }
        cairo_new_sub_path(cr_);
        // The four quarter arcs run clockwise in Cairo's y-down space, starting at the top right
        // corner.
        cairo_arc(cr_, x1 - r, y0 + r, r, -M_PI / 2, 0);
        cairo_arc(cr_, x1 - r, y1 - r, r, 0, M_PI / 2);
        cairo_arc(cr_, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr_, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr_);
    }

    void set_color(Color color)
    {
        // NaN or infinite channels become 0, and all others are clamped to 0 .. 1.
        const auto unit = [](float v) { return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 1.0) : 0.0; };
        cairo_set_source_rgba(cr_, unit(color.r), unit(color.g), unit(color.b), unit(color.a));
    }

    void fill_shape(const Fill& fill)
    {
        // A line has no area to fill, so it is skipped.
        if (std::holds_alternative<Line>(fill.shape)) {
            ++report_.skipped;
            return;
        }
        // Clamping happens before enter, so a huge axis-aligned rectangle is filled rather than
        // rejected as out of range.
        const Shape shape = bounded(fill.shape, fill.transform);
        // save and restore bracket the matrix, source and path set for this command.
        cairo_save(cr_);
        if (enter(fill.transform, extent_points(shape))) {
            add_path(shape);
            set_color(fill.color);
            cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr_);
            ++report_.drawn;
        } else {
            ++report_.skipped;
        }
        cairo_restore(cr_);
    }

    void stroke_shape(const StrokeShape& stroke)
    {
        const Stroke& style = stroke.stroke;
        // The width is checked before any Cairo state changes; widths above device_limit are
        // skipped.
        if (!std::isfinite(style.width) || style.width <= 0 || style.width > device_limit) {
            ++report_.skipped;
            return;
        }
        const Shape shape = bounded(stroke.shape, stroke.transform);
        cairo_save(cr_);
        if (enter(stroke.transform, extent_points(shape))) {
            add_path(shape);
            set_color(stroke.color);
            // The line width is in the shape's units; Cairo scales it by the matrix set in enter.
            cairo_set_line_width(cr_, style.width);
            cairo_set_line_join(cr_, style.join == Join::miter  ? CAIRO_LINE_JOIN_MITER
                                     : style.join == Join::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_ROUND);
            // A miter limit that is NaN or below 1 falls back to 4.
            cairo_set_miter_limit(cr_, std::isfinite(style.miter_limit) && style.miter_limit >= 1 ? style.miter_limit : 4);
            // Cairo has one cap for both ends: the start cap.
            cairo_set_line_cap(cr_, style.start_cap == Cap::butt     ? CAIRO_LINE_CAP_BUTT
                                    : style.start_cap == Cap::square ? CAIRO_LINE_CAP_SQUARE
                                                                     : CAIRO_LINE_CAP_ROUND);
            set_dashes(style);
            cairo_stroke(cr_);
            ++report_.drawn;
        } else {
            ++report_.skipped;
        }
        cairo_restore(cr_);
    }

    // A dash pattern Cairo accepts (finite, none negative, not all zero, at
    // most 64 lengths), else a solid line.
    void set_dashes(const Stroke& style)
    {
        if (style.dashes.empty() || style.dashes.size() > max_dashes) {
            return;
        }
        // All lengths are checked first, so one negative or non-finite length leaves the line
        // solid.
        double total = 0;
        for (double length : style.dashes) {
            if (!std::isfinite(length) || length < 0) {
                return;
            }
            total += length;
        }
        if (!(total > 0) || !std::isfinite(total)) {
            return;
        }
        // The offset is reduced to within one cycle: with dashes {4, 2} (total 6), an offset of 14
        // becomes 2.
        const double offset = std::isfinite(style.dash_offset) ? std::fmod(style.dash_offset, total) : 0;
        cairo_set_dash(cr_, style.dashes.data(), static_cast<int>(style.dashes.size()), offset);
    }

    bool text_in_range(const TextRun& run) const
    {
        // The run's corner and the far end of its em box must be in range.
        const std::vector<Point> points{run.origin, {run.origin.x + run.width, run.origin.y + run.size}};
        // run.width is the measured width the caller stored, so these two points bound the em box
        // that the check uses.
        return usable(run.transform) && std::isfinite(run.width) && in_range(run.transform, points);
    }

    // The run as placed glyphs when it is plain and its ink lies inside
    // `clip` (a device box), where no clip can cut it.
    std::optional<PlacedRun> place_inside(const TextRun& run, const Rect& clip)
    {
        PlacedRun placed;
        text_render::PangoText::GlyphRun glyphs;
        glyphs.glyphs = &placed.glyphs;
        cairo_save(cr_);
        // With no points, enter only sets the device-scale matrix; the run's transform is then
        // multiplied on top, as PangoText::draw would apply it.
        enter(Transform{}, {});
        const cairo_matrix_t transform = to_cairo(run.transform);
        cairo_transform(cr_, &transform);
        const bool plain = text_.plain_glyphs(cr_, run, glyphs);
        // The matrix is captured before restore so that draw_placed can later reproduce exactly
        // this placement.
        cairo_get_matrix(cr_, &placed.matrix);
        cairo_restore(cr_);
        if (!plain) {
            return std::nullopt;
        }
        // Taking the font into the unique_ptr before the clip test ensures that a rejected run
        // still releases its reference.
        placed.font.reset(glyphs.font);
        placed.color = run.color;
        placed.device_box = device_pixels(placed.matrix, glyphs.ink);
        // Cairo keeps clip edges in 1/256 of a pixel.
        constexpr double slack = 1.0 / 128;
        const Rect& box = placed.device_box;
        if (!(box.x0 >= clip.x0 + slack && box.y0 >= clip.y0 + slack && box.x1 <= clip.x1 - slack
              && box.y1 <= clip.y1 - slack)) {
            return std::nullopt;
        }
        return placed;
    }

    void draw_text(const TextRun& run)
    {
        if (!text_in_range(run)) {
            ++report_.skipped;
            return;
        }
        // Counted as drawn once the range check passes; PangoText::draw may still skip undrawable
        // text silently.
        ++report_.drawn;
        cairo_save(cr_);
        // Only the device scale is set here; PangoText::draw applies the run's own transform.
        enter(Transform{}, {});
        text_.draw(cr_, run);
        cairo_restore(cr_);
    }

    // A layer that only clips (full opacity, a rectangle) around plain text
    // runs whose ink lies inside it and inside every clip around cannot cut
    // anything: Cairo would drop such a clip when drawing each run, so the
    // layer is left out and its runs are drawn as they are. Returns the
    // index of its pop, or 0 when the layer is drawn as usual.
    std::size_t elided_layer_end(const std::vector<Command>& commands, std::size_t push_index, const PushLayer& layer)
    {
        // More than 8 runs stops the scan at a text run rather than at the pop, so the layer is
        // drawn as usual.
        constexpr std::size_t max_runs = 8;
        const Rect* rect = std::get_if<Rect>(&layer.clip);
        const std::optional<Rect> around = clip_box();
        // Elision needs the option, a finite rectangular clip at full opacity without rotation or
        // shear, and a known rectangular clip around it.
        if (!options_.elide_text_clips || rect == nullptr || !around || !(layer.opacity >= 1)
            || !usable(layer.transform) || layer.transform.xy != 0 || layer.transform.yx != 0 || !rect->is_finite()) {
            return 0;
        }
        const Rect clip = device_box(*rect, layer.transform).intersect(*around);
        std::vector<PlacedRun> placed;
        std::size_t i = push_index + 1;
        for (; i < commands.size() && placed.size() < max_runs; ++i) {
            const auto* run = std::get_if<TextRun>(&commands[i]);
            if (run == nullptr) {
                break;
            }
            std::optional<PlacedRun> glyphs;
            if (!text_in_range(*run) || !(glyphs = place_inside(*run, clip))) {
                // Any run that is out of range, not plain, or not fully inside the clip makes the
                // whole layer draw normally; glyphs already placed are discarded.
                return 0;
            }
            placed.push_back(std::move(*glyphs));
        }
        // The layer must contain only text runs, at least one, followed directly by its PopLayer.
        if (placed.empty() || i >= commands.size() || !std::holds_alternative<PopLayer>(commands[i])) {
            return 0;
        }
        for (const PlacedRun& run : placed) {
            // Runs are counted and drawn only after the whole layer qualifies, so a rejected layer
            // draws nothing here.
            ++report_.drawn;
            draw_placed(cr_, run);
        }
        return i;
    }

    // An axis-aligned rectangle's box in device pixels.
    Rect device_box(const Rect& rect, const Transform& transform) const
    {
        // Two opposite corners suffice because the callers only pass transforms without rotation
        // or shear.
        const Transform device = Transform::scale(scale_).then_after(transform);
        const Point a = device.apply({rect.x0, rect.y0});
        const Point b = device.apply({rect.x1, rect.y1});
        return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    bool in_range(const Transform& transform, const std::vector<Point>& points) const
    {
        const Transform device = Transform::scale(scale_).then_after(transform);
        for (Point p : points) {
            const Point d = device.apply(p);
            // Same check as enter, without setting the matrix.
            if (!finite(p) || !finite(d) || std::abs(d.x) > device_limit || std::abs(d.y) > device_limit) {
                return false;
            }
        }
        return true;
    }

    void push(const PushLayer& layer)
    {
        const std::optional<Rect> around = clip_box();
        Layer entry;
        // This save is matched by the restore in close_layer, which removes the clip and the
        // layer's state together.
        cairo_save(cr_);
        const Shape clip = bounded(layer.clip, layer.transform);
        if (enter(layer.transform, extent_points(clip))) {
            add_path(clip);
            const Rect* rect = std::get_if<Rect>(&clip);
            // The device clip is tracked only for rectangles without rotation or shear inside an
            // already known clip; otherwise later elision inside this layer is turned off.
            if (around && rect != nullptr && layer.transform.xy == 0 && layer.transform.yx == 0) {
                entry.clip_known = true;
                entry.clip = device_box(*rect, layer.transform).intersect(*around);
            }
        } else {
            // A clip that cannot be drawn hides the layer rather than
            // revealing what it was meant to cut.
            cairo_identity_matrix(cr_);
            cairo_new_path(cr_);
            // An empty rectangle makes the clip empty; clip_known with an empty box also keeps
            // nested layers from eliding.
            cairo_rectangle(cr_, 0, 0, 0, 0);
            entry.clip_known = true;
            entry.clip = Rect{};
        }
        cairo_identity_matrix(cr_);
        cairo_clip(cr_);
        const double opacity = std::isfinite(layer.opacity) ? std::clamp(static_cast<double>(layer.opacity), 0.0, 1.0) : 1.0;
        entry.opacity = opacity;
        // Opacity below 1 opens a group only while fewer than max_group_depth groups are open;
        // beyond that the layer's contents are drawn at full opacity.
        if (opacity < 1 && groups_ < max_group_depth) {
            cairo_push_group(cr_);
            entry.group = true;
            ++groups_;
        }
        layers_.push_back(entry);
    }

    void pop()
    {
        if (layers_.empty()) {
            // A pop with no open layer is counted and otherwise ignored.
            ++report_.unbalanced;
            return;
        }
        close_layer();
    }

    void close_layer()
    {
        const Layer layer = layers_.back();
        layers_.pop_back();
        if (layer.group) {
            cairo_pop_group_to_source(cr_);
            // The group is painted while the layer's clip is still active, so its contents stay
            // cut to it; the restore that follows removes the clip.
            cairo_paint_with_alpha(cr_, layer.opacity);
            --groups_;
        }
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    RasterOptions options_;
    const text_render::PangoText& text_;
    double scale_ = 1;
    std::vector<Layer> layers_;
    std::size_t groups_ = 0;
    RasterReport report_;
};

} // namespace

RasterReport rasterize(cairo_t* cr, const scene::Scene& scene, const RasterOptions& options,
                       const text_render::PangoText& text)
{
    // A new Rasterizer per call means no layers, group count or report carry over from one scene
    // to the next.
    return Rasterizer(cr, options, text).run(scene);
}

} // namespace varo_ui::raster
