/*
 * Implements the probe application: a column layout with a fixed 40-unit header over a growing
 * body, whose rectangles apply_layout recomputes by hand. The draw pass then exercises each kind
 * of scene call at offsets from the body's top-left corner. Each event is described in one line,
 * kept in memory for tests and, when a log file was opened, written and flushed to it. The
 * accessibility tree reuses the same rectangles, and probe_presence supplies the peers that draw
 * marks over the Budget tab.
 */
#include "ui_probe/probe_app.hpp"

#include <cmath>
#include <utility>

#include "varo_ui/presence.hpp"

namespace ui_probe {
namespace {

using namespace varo_ui;
using scene::BezPath;
using scene::Circle;
using scene::Line;
using scene::RoundedRect;
using scene::Stroke;

// A style with only its height fixed, in layout points.
layout::Style fixed_height(float height)
{
    layout::Style style;
    style.height = layout::Dimension::points(height);
    return style;
}

} // namespace

// An empty path or a failed fopen leaves log_ null; events are then only kept in memory.
ProbeApp::ProbeApp(std::string log_path)
{
    if (!log_path.empty()) {
        log_ = std::fopen(log_path.c_str(), "w");
    }
}

ProbeApp::~ProbeApp()
{
    if (log_ != nullptr) {
        std::fclose(log_);
    }
}

// The header leaf is 40 tall and the body, with grow 1, takes the rest of the column inside 8
// units of padding and a 6-unit gap; the root is registered as the application's view.
layout::NodeId ProbeApp::build_view_tree(layout::LayoutTree& tree, app::ViewState& state)
{
    layout::Style body;
    body.grow = 1;
    const auto header_node = tree.new_leaf(fixed_height(40));
    const auto body_node = tree.new_leaf(body);
    layout::Style root;
    root.direction = layout::Direction::column;
    root.width = layout::Dimension::percent(1);
    root.height = layout::Dimension::percent(1);
    root.padding = {8, 8, 8, 8};
    root.gap = 6;
    const layout::NodeId children[] = {*header_node, *body_node};
    const auto root_node = tree.new_with_children(root, children);
    state.register_app_view(*root_node);
    return *root_node;
}

void ProbeApp::apply_layout(const layout::Layout& layout, Point origin)
{
    // A window at (0, 0) sized 640 × 400 gives a header of (8, 8)–(632, 48) and a body of (8,
    // 54)–(632, 392); these constants must change with build_view_tree's padding, gap and header
    // height.
    window_ = Rect::from_origin_size({origin.x + layout.location.x, origin.y + layout.location.y},
                                     {layout.size.width, layout.size.height});
    // The root's padding and gap, as laid out above.
    header_ = Rect{window_.x0 + 8, window_.y0 + 8, window_.x1 - 8, window_.y0 + 48};
    body_ = Rect{window_.x0 + 8, header_.y1 + 6, window_.x1 - 8, window_.y1 - 8};
}

void ProbeApp::draw(app::DrawContext& context)
{
    scene::Scene& s = context.scene;
    const Transform& t = context.transform;
    const theme::ThemeColors& c = context.theme.colors;
    const theme::TextSizes& sizes = context.theme.text;

    s.fill(t, c.canvas, window_);
    s.fill(t, c.header, RoundedRect{header_, context.theme.radius.corner});
    s.stroke(Stroke::of_width(1), t, c.border, RoundedRect{header_, context.theme.radius.corner});
    // (40 - sizes.body) / 2 centres a line of the body size vertically in the 40-unit header.
    context.text.draw_text_weighted(s, "Probe: every primitive", sizes.body, c.text, t, false,
                                    scene::FontWeight::bold, {header_.x0 + 12, header_.y0 + (40 - sizes.body) / 2});

    // Each shape below is placed relative to the body's top-left corner, in rows starting at y, y
    // + 56, y + 112 and y + 186.
    const double x = body_.x0;
    const double y = body_.y0;

    // Fills.
    s.fill(t, c.accent, Rect{x, y, x + 60, y + 40});
    s.fill(t, c.error, RoundedRect{Rect{x + 70, y, x + 130, y + 40}, 10});
    s.fill(t, c.accent.with_alpha_factor(0.5f), Circle{{x + 160, y + 20}, 20});
    BezPath wave;
    wave.move_to({x + 190, y + 40}).curve_to({x + 210, y - 10}, {x + 230, y + 60}, {x + 250, y}).line_to({x + 250, y + 40}).close();
    s.fill(t, c.control, wave);

    // Strokes: rectangle, rounded rectangle, line caps, dashes, a path.
    const double y2 = y + 56;
    s.stroke(Stroke::of_width(2), t, c.text, Rect{x + 0.5, y2 + 0.5, x + 60.5, y2 + 40.5});
    s.stroke(Stroke::of_width(3), t, c.accent, RoundedRect{Rect{x + 70, y2, x + 130, y2 + 40}, 8});
    Stroke butt = Stroke::of_width(6);
    butt.start_cap = butt.end_cap = scene::Cap::butt;
    s.stroke(butt, t, c.muted_text, Line{{x + 145, y2 + 8}, {x + 245, y2 + 8}});
    s.stroke(Stroke::of_width(6), t, c.muted_text, Line{{x + 145, y2 + 22}, {x + 245, y2 + 22}});
    s.stroke(Stroke::of_width(1.5).with_dashes(0, {4, 3}), t, c.accent, Line{{x + 145, y2 + 36}, {x + 245, y2 + 36}});
    BezPath zigzag;
    zigzag.move_to({x + 260, y2 + 40}).line_to({x + 280, y2}).line_to({x + 300, y2 + 40}).curve_to({x + 320, y2}, {x + 340, y2}, {x + 360, y2 + 40});
    Stroke miter = Stroke::of_width(3);
    miter.join = scene::Join::miter;
    s.stroke(miter, t, c.error, zigzag);

    // Texts in every style.
    const double y3 = y2 + 56;
    const text_render::TextRenderer& text = context.text;
    double tx = x;
    // Each call returns a value that, plus a 10-unit gap, moves tx to where the next run starts.
    tx += text.draw_text(s, "Plain", sizes.body, c.text, t, {tx, y3}) + 10;
    tx += text.draw_text_weighted(s, "Semibold", sizes.body, c.text, t, false, scene::FontWeight::semibold, {tx, y3}) + 10;
    tx += text.draw_text_styled(s, "fx", sizes.body, c.muted_text, t, scene::TextStyle{scene::FontWeight::regular, false, true, false}, {tx, y3}) + 10;
    tx += text.draw_text_weighted(s, "=SUM(A1)", sizes.body, c.accent, t, true, scene::FontWeight::regular, {tx, y3}) + 10;
    text.draw_text_styled(s, "Link", sizes.body, c.accent, t, scene::TextStyle{scene::FontWeight::regular, false, false, true}, {tx, y3});
    text.draw_text(s, "Small Σ ▾ · é … 12,345.67", sizes.small, c.secondary_text, t, {x, y3 + 22});
    text.draw_text(s, "Large +", sizes.large, c.text, t, {x, y3 + 40});
    // The em box of one run, to show where its origin lies.
    const double box_w = text.measure("Hxg", 20);
    // The half-unit offset centres the 1-unit line on a pixel row, and the box is 20 tall to match
    // the 20-unit text drawn from the same corner.
    s.stroke(Stroke::of_width(1), t, c.border, Rect{x + 200.5, y3 + 22.5, x + 200.5 + box_w, y3 + 42.5});
    text.draw_text(s, "Hxg", 20, c.text, t, {x + 200.5, y3 + 22.5});

    // A clip cuts a long text and a shape at the cell's border.
    const double y4 = y3 + 74;
    const Rect cell{x, y4, x + 90, y4 + 26};
    // The border is grown by half a unit, so its 1-unit line lies just outside the cell and is not
    // cut by the clip pushed next.
    s.stroke(Stroke::of_width(1), t, c.border, Rect{cell.x0 - 0.5, cell.y0 - 0.5, cell.x1 + 0.5, cell.y1 + 0.5});
    s.push_clip(t, cell);
    text.draw_text(s, "A text longer than its cell", sizes.body, c.text, t, {cell.x0 + 6, cell.y0 + (26 - sizes.body) / 2});
    // The circle is centred on the cell's top-right corner, so the clip keeps only the quarter
    // inside the cell.
    s.fill(t, c.error, Circle{{cell.x1, cell.y0}, 10});
    // Ends the clip pushed above; each push must be paired with a pop.
    s.pop_layer();

    // Half-opacity layer: overlapping shapes compose as one.
    s.push_layer(0.5f, t, Rect{x + 110, y4 - 4, x + 190, y4 + 40});
    s.fill(t, c.accent, Rect{x + 115, y4, x + 165, y4 + 30});
    s.fill(t, c.error, Rect{x + 135, y4 + 6, x + 185, y4 + 36});
    s.pop_layer();

    // A rotated and a scaled shape.
    const Transform rotated = t.then_after(Transform::translate(x + 230, y4 + 16))
                                  .then_after(Transform{std::cos(0.5), std::sin(0.5), -std::sin(0.5), std::cos(0.5), 0, 0});
    // The rectangle is given around its own origin, which the translation places at (x + 230, y4 +
    // 16); the matrix is a rotation by 0.5 radians.
    s.fill(rotated, c.control, Rect{-20, -10, 20, 10});
    const Transform scaled = t.then_after(Transform::translate(x + 270, y4)).then_after(Transform::scale(2));
    // No position is passed, so the text starts at the scaled transform's origin and is drawn at
    // twice its size of 10.
    text.draw_text(s, "x2", 10, c.text, scaled);

    // Presence over a tab-like rectangle.
    const Rect tab{x + 320, y4, x + 400, y4 + 30};
    s.fill(t, c.header, RoundedRect{tab, 6});
    text.draw_text(s, "Budget", sizes.small, c.text, t, {tab.x0 + 10, tab.y0 + (30 - sizes.small) / 2});
    if (context.presence != nullptr) {
        for (const presence::Peer& peer : context.presence->peers_on(presence::NamedLocation{"Budget"})) {
            // The tab's corners are mapped through t here because the mist is given a rectangle in
            // transformed coordinates; of probe_presence's two peers, only one is on Budget.
            const Point p0 = t.apply({tab.x0, tab.y0});
            const Point p1 = t.apply({tab.x1, tab.y1});
            presence::PresenceCtx::draw_peer_mist(*context.presence, s, context.theme, peer, Rect{p0.x, p0.y, p1.x, p1.y});
        }
    }
}

bool ProbeApp::handle_event(automerge::Document&, const events::Event& event, const events::Modifiers& modifiers,
                            double)
{
    // The event is consumed by returning true, and nothing here asks for a redraw.
    std::string line = events::describe(event, modifiers);
    if (log_ != nullptr) {
        std::fprintf(log_, "%s\n", line.c_str());
        std::fflush(log_);
    }
    events_.push_back(std::move(line));
    return true;
}

// redraw_ starts true and in this file only clear_redraw_flags changes it, so the whole window is
// reported damaged until the first clear.
void ProbeApp::collect_damage_rects(std::vector<Rect>& damage) const
{
    if (redraw_) {
        damage.push_back(window_);
    }
}

a11y::AccessNode ProbeApp::build_access_tree() const
{
    // The automation ids let tests find the header and body; the bounds are those set by the last
    // apply_layout.
    return a11y::AccessNode(a11y::Role::application)
        .with_label("Probe")
        .with_bounds(window_)
        .with_children({
            a11y::AccessNode(a11y::Role::toolbar).with_label("Header").with_automation_id("probe.header").with_bounds(header_),
            a11y::AccessNode(a11y::Role::pane).with_label("Body").with_automation_id("probe.body").with_bounds(body_),
        });
}

presence::PresenceCtx probe_presence()
{
    // Two peers: one on the Budget location that draw marks, and one on Sales, which the probe
    // does not draw.
    return presence::PresenceCtx::with_peers({
        presence::Peer{"p1", "Ilvo", Color::from_hex(0x3FBB53), presence::NamedLocation{"Budget"}},
        presence::Peer{"p2", "Pem", Color::from_hex(0xE263B0), presence::NamedLocation{"Sales"}},
    });
}

} // namespace ui_probe
