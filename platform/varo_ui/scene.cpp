/*
 * Records drawing commands into the scene's list in call order; nothing is checked or reordered.
 * Stroke and BezPath builders return a new stroke or the same path, so they can be chained. The
 * scene keeps one counter of open layers next to the list: pushes raise it, pops lower it but
 * never below zero, and append replays another scene's pushes and pops through the same rule.
 * Clearing resets both.
 */
#include "varo_ui/scene.hpp"

#include <utility>

namespace varo_ui::scene {

Stroke Stroke::of_width(double width)
{
    Stroke stroke;
    stroke.width = width;
    return stroke;
}

Stroke Stroke::with_dashes(double offset, std::vector<double> pattern) const
{
    // Works on a copy, so the stroke it is called on keeps its own pattern and offset.
    Stroke copy = *this;
    copy.dash_offset = offset;
    copy.dashes = std::move(pattern);
    return copy;
}

BezPath& BezPath::move_to(Point p)
{
    elements.emplace_back(MoveTo{p});
    return *this;
}

BezPath& BezPath::line_to(Point p)
{
    elements.emplace_back(LineTo{p});
    return *this;
}

BezPath& BezPath::curve_to(Point c1, Point c2, Point p)
{
    elements.emplace_back(CurveTo{c1, c2, p});
    return *this;
}

BezPath& BezPath::close()
{
    elements.emplace_back(ClosePath{});
    return *this;
}

void Scene::fill(const Transform& transform, Color color, Shape shape)
{
    commands_.emplace_back(Fill{transform, color, std::move(shape)});
}

void Scene::stroke(const Stroke& stroke, const Transform& transform, Color color, Shape shape)
{
    commands_.emplace_back(StrokeShape{transform, stroke, color, std::move(shape)});
}

void Scene::text(TextRun run) { commands_.emplace_back(std::move(run)); }

void Scene::push_layer(float opacity, const Transform& transform, Shape clip)
{
    commands_.emplace_back(PushLayer{transform, std::move(clip), opacity});
    ++open_layers_;
}

void Scene::pop_layer()
{
    commands_.emplace_back(PopLayer{});
    // A pop with no open layer is still recorded, but the count stays at zero: one push followed
    // by two pops leaves 0, not a wrapped-around size_t.
    if (open_layers_ > 0) {
        --open_layers_;
    }
}

void Scene::append(const Scene& other)
{
    for (const Command& command : other.commands_) {
        // Counts layers the same way pop_layer and push_layer do, so the count matches recording
        // the commands one by one. If this scene has none open and `other` holds a pop then a
        // push, the pop is ignored and 1 layer ends up open.
        if (std::holds_alternative<PushLayer>(command)) {
            ++open_layers_;
        } else if (std::holds_alternative<PopLayer>(command) && open_layers_ > 0) {
            --open_layers_;
        }
        commands_.push_back(command);
    }
}

void Scene::clear()
{
    commands_.clear();
    open_layers_ = 0;
}

} // namespace varo_ui::scene
