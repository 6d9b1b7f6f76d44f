#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "varo_ui/app.hpp"
#include "varo_ui_widgets/command_entry.hpp"
#include "varo_ui_widgets/command_filter.hpp"
#include "varo_ui_widgets/text_input.hpp"
#include "varo_ui_widgets/widget.hpp"

// The command palette: a searchable list of the actions the application
// offers, opened over the window. Typing filters the list, the arrows move
// the cursor, Enter runs the entry under it and Escape closes. An entry
// that takes a text argument first opens its argument prompt. Running an
// entry leaves one pending request (its resource, verb and arguments) that
// the host takes and runs; the palette never runs anything itself.
namespace varo_ui::widget::command_palette {

// Where a pending request says it came from.
inline constexpr std::string_view request_origin = "palette";
// The prefix of the control ids of the palette's rows; a row's id is the
// prefix, the resource id, "#" and the verb.
inline constexpr std::string_view control_id_prefix = "varo.palette:";

class CommandPalette final : public Widget {
public:
    // An empty, closed palette.
    static CommandPalette commands();

    // ------------------------------------------------------------ entries
    // Drops every entry (the palette stays open or closed as it was).
    void clear();
    // Adds an entry at the end of the list.
    void push(CommandEntry entry);
    // Room for `count` entries in all, before pushing them.
    void reserve(std::size_t count);
    // Replaces the entries by `count` entries that `write(entry, index)`
    // fills in place, over the old entries where there were some (their
    // texts' storage is reused: reopening over a similar list allocates
    // little). Rows as after clear() and push() of each.
    template <typename Write>
    void refill(std::size_t count, Write write)
    {
        entries_.resize(count);
        keys_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            write(entries_[i], i);
        }
        refilter();
    }
    const std::vector<CommandEntry>& entries() const noexcept { return entries_; }

    // ------------------------------------------------------------ opening and closing
    // Opens on the list with an empty filter and the cursor on the first row.
    void open();
    // Opens directly on `entry`'s argument prompt with `initial_text` in
    // the field (selected, so typing replaces it). False, and nothing
    // changes, when the entry takes no argument. Escape in such a prompt
    // closes the palette; in a prompt opened from the list it goes back to
    // the list.
    bool open_action_argument(CommandEntry entry, std::string initial_text);
    void close();
    bool is_open() const noexcept { return open_; }
    // The argument prompt is showing (rather than the list).
    bool is_prompting() const noexcept { return prompt_.has_value(); }
    // The entry whose argument is being asked for.
    const CommandEntry* prompt_entry() const;

    // ------------------------------------------------------------ the list
    // The filter typed so far.
    const std::string& query() const noexcept { return query_.text(); }
    // The entries that match the filter, best first, as indexes into
    // entries(); every entry while the filter is empty.
    const std::vector<std::size_t>& rows() const noexcept { return rows_; }
    // The row under `point` (logical units, as the last draw placed the
    // rows); none outside the visible rows, while closed or prompting.
    std::optional<std::size_t> row_at(Point point) const;
    // Moves the cursor to `row` (clamped to the rows) and scrolls it into
    // view.
    void set_cursor(std::size_t row);
    std::size_t cursor() const noexcept { return cursor_; }
    // The first row shown.
    std::size_t first_visible_row() const noexcept { return first_visible_; }

    // ------------------------------------------------------------ running
    // Runs the entry under the cursor: an entry with an argument opens its
    // prompt; any other leaves its request and closes the palette. In the
    // prompt, runs the prompt's entry with the field's text. False when
    // there is nothing to run (no row, or a required argument left empty).
    bool activate_selected();
    // The request left by the last activation, once: the call clears it.
    // At most one waits at a time; a newer activation replaces it.
    std::optional<app::PendingRequest> take_pending_request() { return std::exchange(pending_, std::nullopt); }
    bool has_pending_request() const noexcept { return pending_.has_value(); }
    // While the list is open, one binding per listed row (its control id,
    // resource and verb) so automation can run the rows; none otherwise.
    std::vector<app::ControlActionBinding> control_action_bindings() const;

    // ------------------------------------------------------------ layout and drawing
    // The size the palette wants for what it shows now, in logical units;
    // the host centres it and places it with move_panel_rect.
    Size desired_size() const;
    // While open: typing and editing keys go to the filter (or the
    // argument field), Up and Down (Page Up and Page Down by a page) move
    // the cursor, Enter activates, Escape closes (or leaves the prompt); a
    // press on a row runs it, a press outside the panel closes; the wheel
    // scrolls. Every key is taken while open. Nothing is taken while closed.
    bool handle_event(const events::Event& event, const events::Modifiers& modifiers,
                      double window_scale = 1) override;
    // Draws the panel in its rectangle; with a presence context, rows whose
    // resource a collaborator is on carry the collaborator's colour.
    void draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
              const theme::Theme& theme, const DrawState& state = {}) override;
    void draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
              const theme::Theme& theme, const presence::PresenceCtx* presence);

    // The most rows shown at once; the list scrolls past them.
    static constexpr std::size_t visible_rows = 8;

private:
    struct Prompt {
        CommandEntry entry;
        // Opened from the list (Escape goes back) or directly (Escape closes).
        bool from_list = false;
    };

    CommandPalette();
    void refilter();
    void scroll_to_cursor();
    void scroll_by(double rows);
    void leave_prompt();
    void request(const CommandEntry& entry, std::optional<std::string> argument);
    void handle_key(const events::KeyEvent& key, const events::Modifiers& modifiers);
    void handle_press(const events::PointerButtonEvent& button, const events::Modifiers& modifiers,
                      double window_scale);
    TextInput& field() { return prompt_ ? argument_ : query_; }

    std::vector<CommandEntry> entries_;
    // What each entry is found by, in the order of entries_: the first
    // entries' keys only, until a filter needs the rest.
    std::vector<SearchKey> keys_;
    bool open_ = false;
    TextInput query_;
    TextInput argument_;
    std::optional<Prompt> prompt_;
    std::vector<std::size_t> rows_;
    std::size_t cursor_ = 0;
    std::size_t first_visible_ = 0;
    std::optional<std::size_t> hovered_;
    // Wheel movement not yet worth a whole row.
    double wheel_rest_ = 0;
    std::optional<app::PendingRequest> pending_;
};

} // namespace varo_ui::widget::command_palette
