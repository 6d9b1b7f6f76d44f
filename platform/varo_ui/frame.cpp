/*
 * Runs one frame: builds a fresh view tree at the frame's UI scale, lays it out over the window's
 * logical size, lets the application place itself from the root's result, then draws with
 * presence.
 */
#include "varo_ui/frame.hpp"

#include "varo_ui/layout.hpp"

namespace varo_ui::frame {

void compose(app::Application& application, const FrameInputs& inputs, scene::Scene& scene)
{
    layout::LayoutTree tree;
    app::ViewState state;
    state.ui_scale = inputs.ui_scale;
    const layout::NodeId root = application.build_view_tree(tree, state);
    // When the root is refused, the application's layout pass is skipped but drawing still runs.
    if (tree.compute_layout(root, inputs.logical_size)) {
        application.apply_layout(tree.layout(root), Point{0, 0});
    }
    app::DrawContext context{scene, inputs.transform, inputs.text, inputs.theme, nullptr};
    application.draw_with_presence(context, inputs.presence);
}

} // namespace varo_ui::frame
