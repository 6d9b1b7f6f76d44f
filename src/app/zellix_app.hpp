#pragma once
// ZellixApp: the one object the platform drives. It owns everything but the
// live workbook document, which the platform passes into the calls that read
// or change it. The platform makes every call on its own thread, one at a
// time.
//
// Its parts: `persistence` (the workbook's load and save and the status
// message, which the save check takes by itself), `view` (what a refresh
// read from the document: sheets, charts, comments, settings, the active
// sheet's evaluation), `status` (the status line and its pill),
// `operations` (requests left for the next update) and `interchange` (the
// import and export jobs), beside the grid, the window's widgets and hit
// boxes, and the search catalog.

#include "actions/locale.hpp"
#include "actions/zellix_action.hpp"
#include "actions/zellix_operation.hpp"
#include "app/chrome.hpp"
#include "app/hit_boxes.hpp"
#include "app/interchange_jobs.hpp"
#include "app/interchange_records.hpp"
#include "app/operation_requests.hpp"
#include "app/status_display.hpp"
#include "app/workbook_view.hpp"
#include "doc/bound_action_dispatch.hpp"
#include "doc/effective_conventions.hpp"
#include "doc/persistence_state.hpp"
#include "doc/workbook_search.hpp"
#include "grid/grid_view.hpp"
#include "interchange/cell_clipboard.hpp"
#include "varo_actions/result.hpp"
#include "varo_ui/app.hpp"
#include "varo_ui_widgets/command_palette.hpp"
#include "varo_ui_widgets/editable_label.hpp"
#include "varo_ui_widgets/text_input.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zellix {

// A press in the grid, for double clicks.
struct LastClick {
    std::chrono::steady_clock::time_point time;
    std::uint32_t col = 0;
    std::uint32_t row = 0;
};

class ZellixApp : public varo_ui::app::Application {
public:
    // Builds the application as it starts: nothing read, no thread started,
    // status "Ready".
    ZellixApp();
    ~ZellixApp() override;

    // ------------------------------------------------ the platform's interface
    void poll(automerge::Document& document) override;
    // Waits for the running save, then saves the changes it does not hold
    // (the open cell editor's text included); a failure goes to stderr.
    void before_exit(automerge::Document& document) override;
    varo_ui::layout::NodeId build_view_tree(varo_ui::layout::LayoutTree& tree,
                                            varo_ui::app::ViewState& state) override;
    void apply_layout(const varo_ui::layout::Layout& layout, varo_ui::Point origin) override;
    void draw(varo_ui::app::DrawContext& context) override;
    bool handle_event(automerge::Document& document, const varo_ui::events::Event& event,
                      const varo_ui::events::Modifiers& modifiers, double window_scale) override;
    std::vector<std::string> operation_kinds() const override;
    std::set<std::string> all_operation_kinds() override;
    std::string type_name() const override;
    varo_ui::Rect content_rect() const override;
    bool pending_flag() const override;
    void clear_pending_flag() override;
    void set_reduced_motion(bool on) override;
    std::optional<varo_ui::value::Value> active_sheet_resource() const override;
    std::optional<varo_ui::app::Heads> take_dispatch_report() override;
    std::optional<varo_ui::app::PendingRequest> take_pending_request() override;
    std::vector<varo_ui::app::ControlActionBinding> control_action_bindings() const override;
    std::vector<varo_actions::resource::Resource> list_resources(automerge::Document& document) override;
    // The first page (no cursor, a limit above zero) holds the workbook
    // resource with its command list and no sheets; any other is empty.
    varo_ui::app::ResourcePage list_resources_page(const std::optional<std::string>& cursor,
                                                   std::size_t limit) override;
    std::optional<varo_actions::resource::Resource> resolve_resource(automerge::Document& document,
                                                                     std::string_view resource_id) override;
    std::shared_ptr<varo_ui::search::provider::SearchProvider> search_provider() override;
    bool needs_animation_frame() const override;
    bool needs_redraw() const override;
    void clear_redraw_flags() override;
    void draw_with_presence(varo_ui::app::DrawContext& context,
                            const varo_ui::presence::PresenceCtx& presence) override;
    void collect_damage_rects(std::vector<varo_ui::Rect>& damage) const override;
    varo_ui::a11y::AccessNode build_access_tree() const override;
    bool activate_control(automerge::Document& document, std::string_view control_id,
                          varo_ui::app::ActivationKind kind) override;
    varo_ui::operation::ApplyResult apply_operation(automerge::Document& document,
                                                    varo_ui::operation::OperationClass operation_class,
                                                    const varo_actions::action::EncodedAction& encoded) override;
    varo_ui::operation::StartResult start_file_operation(automerge::Document& document,
                                                         varo_ui::operation::OperationId id,
                                                         varo_ui::operation::OperationClass operation_class,
                                                         const varo_actions::action::EncodedAction& encoded) override;
    std::optional<varo_ui::operation::OperationOutcome> poll_operation(varo_ui::operation::OperationId id,
                                                                       bool cancel) override;

    // ------------------------------------------------ persistence
    // The load and save of the workbook and the status message. Declared
    // first, so its worker is joined after everything else has gone, as a
    // save under way completes before the process ends.
    PersistenceState persistence;

    // ------------------------------------------------ view and widgets
    GridView grid;
    // The window around the grid: overlays, layout and hit boxes.
    Chrome chrome;
    // The last pointer position, in logical units.
    varo_ui::Point pointer;
    std::optional<LastClick> last_click;
    // The window outside the grid must be drawn again (the grid has its own flag).
    bool redraw = true;

    // ------------------------------------------------ the workbook as read
    // What the last refresh read from the document and keeps between changes.
    WorkbookView view;

    // ------------------------------------------------ status
    // (status_message is the persistence part's.)
    StatusDisplay status;

    // ------------------------------------------------ operations
    // Requests of the platform's operations and the menus for the next update.
    OperationRequests operations;

    // ------------------------------------------------ shared and other state
    SearchCatalogHandles search_catalog = create_search_catalog({});
    DispatchState dispatch_state;
    std::optional<CellClipboard> clipboard;
    bool reduced_motion = false;
    bool pending_flag_set = false;

    // ------------------------------------------------ import and export jobs
    // Declared last, so its worker is joined first: nothing it reports to is
    // gone before it ends. The load or save worker is the persistence
    // part's, joined after it.
    InterchangeJobs interchange;
};

// ---------------------------------------------------------------- helpers

// Describes the action and has the platform apply it to the document.
// (Commands go through `DocumentChanges::apply`, which shows a refusal.)
varo_actions::Result<void> dispatch_action(DispatchState& dispatch, automerge::Document& document,
                                           ZellixAction action);

// The display format of the grid's active cell in the evaluation; the none
// kind without one.
NumberFormat active_cell_format(const WorkbookView& view, const GridView& grid);
// Forces the status pill visible and pokes the bubble.
void show_status_pill(StatusDisplay& status);

// The user's "locale" setting from the platform's settings file; the
// default locale when it is missing, unreadable or malformed.
Locale load_locale_setting();

// Brings the caches up to date with the document (see refresh.cpp).
void refresh_after_change(ZellixApp& app, automerge::Document& document);

} // namespace zellix
