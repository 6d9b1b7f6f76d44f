#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "varo_ui/app.hpp"
#include "varo_ui/scene.hpp"

// An application that draws every primitive of the scene (fills, strokes,
// dashes, Bezier paths, texts in every style, clip and opacity layers,
// transforms, presence) in a header-and-body layout, and writes every
// event it receives to a log, one line each.
namespace ui_probe {

class ProbeApp : public varo_ui::app::Application {
public:
    // Events go to the file at `log_path` (none when empty).
    explicit ProbeApp(std::string log_path = {});
    ~ProbeApp() override;

    varo_ui::layout::NodeId build_view_tree(varo_ui::layout::LayoutTree& tree,
                                            varo_ui::app::ViewState& state) override;
    void apply_layout(const varo_ui::layout::Layout& layout, varo_ui::Point origin) override;
    void draw(varo_ui::app::DrawContext& context) override;
    bool handle_event(automerge::Document& document, const varo_ui::events::Event& event,
                      const varo_ui::events::Modifiers& modifiers, double window_scale) override;
    bool needs_redraw() const override { return redraw_; }
    void clear_redraw_flags() override { redraw_ = false; }
    void collect_damage_rects(std::vector<varo_ui::Rect>& damage) const override;
    varo_ui::Rect content_rect() const override { return window_; }
    // The window, its header and its body, where they were laid out.
    varo_ui::a11y::AccessNode build_access_tree() const override;
    std::string type_name() const override { return "ProbeApp"; }

    const std::vector<std::string>& events() const noexcept { return events_; }

private:
    std::FILE* log_ = nullptr;
    std::vector<std::string> events_;
    varo_ui::Rect window_;
    varo_ui::Rect header_;
    varo_ui::Rect body_;
    bool redraw_ = true;
};

// The presence the probe's scenes are drawn with: two peers on "Budget".
varo_ui::presence::PresenceCtx probe_presence();

} // namespace ui_probe
