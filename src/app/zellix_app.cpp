/*
 * Implements ZellixApp's small platform calls: making its single layout node, reporting its one
 * operation kind, flags and the active sheet's name, and passing palette and dispatch reports
 * through. Most of them read or clear fields that other parts of the app set.
 */
#include "app/zellix_app.hpp"

#include <cstdlib>

namespace zellix {

namespace {

constexpr const char* operation_kind = "zellix.operation";

} // namespace

ZellixApp::ZellixApp() = default;

ZellixApp::~ZellixApp() = default;

// Stores the platform's scale and hands it to the grid before adding the leaf, so the grid's
// metrics match the scale the next layout uses.
varo_ui::layout::NodeId ZellixApp::build_view_tree(varo_ui::layout::LayoutTree& tree, varo_ui::app::ViewState& state)
{
    chrome.ui_scale = static_cast<double>(state.ui_scale);
    set_grid_scale(grid, chrome.ui_scale);
    varo_ui::layout::Style style;
    style.width = varo_ui::layout::Dimension::percent(1);
    style.height = varo_ui::layout::Dimension::percent(1);
    const std::optional<varo_ui::layout::NodeId> node = tree.new_leaf(style);
    if (!node) {
        // The tree refuses a node only when it is full.
        std::abort();
    }
    state.register_app_view(*node);
    return *node;
}

std::vector<std::string> ZellixApp::operation_kinds() const { return {operation_kind}; }

std::set<std::string> ZellixApp::all_operation_kinds() { return {operation_kind}; }

std::string ZellixApp::type_name() const { return "ZellixApp"; }

varo_ui::Rect ZellixApp::content_rect() const { return chrome.window_rect; }

bool ZellixApp::pending_flag() const { return pending_flag_set; }

void ZellixApp::clear_pending_flag() { pending_flag_set = false; }

void ZellixApp::set_reduced_motion(bool on) { reduced_motion = on; }

std::optional<varo_ui::value::Value> ZellixApp::active_sheet_resource() const
{
    // An active sheet past the names, as when there are no sheets, gives no resource instead of
    // reading out of range.
    if (view.active_sheet < view.sheet_names.size()) {
        return varo_ui::value::Value::text(view.sheet_names[view.active_sheet]);
    }
    return std::nullopt;
}

std::optional<varo_ui::app::Heads> ZellixApp::take_dispatch_report() { return zellix::take_dispatch_report(dispatch_state); }

std::optional<varo_ui::app::PendingRequest> ZellixApp::take_pending_request() { return chrome.palette.take_pending_request(); }

std::vector<varo_ui::app::ControlActionBinding> ZellixApp::control_action_bindings() const
{
    // Bindings are offered only while the palette is open.
    if (!chrome.palette.is_open()) {
        return {};
    }
    return chrome.palette.control_action_bindings();
}

bool ZellixApp::needs_animation_frame() const
{
    // Reduced motion turns off every animation frame, whatever the status bubble asks for.
    if (reduced_motion) {
        return false;
    }
    return status.bubble.needs_frame(varo_ui::status_bubble::Clock::now());
}

// Either flag asks for a redraw, and clear_redraw_flags resets both together.
bool ZellixApp::needs_redraw() const { return redraw || grid.needs_redraw; }

void ZellixApp::clear_redraw_flags()
{
    redraw = false;
    grid.needs_redraw = false;
}

} // namespace zellix
