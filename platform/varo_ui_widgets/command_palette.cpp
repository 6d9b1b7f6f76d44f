/*
 * Holds the palette's entries, the rows that match the current filter, and the cursor, scroll and
 * hover state, and turns key, pointer and wheel events into cursor moves, filter edits and pending
 * requests. Entries come in through clear, push or refill. Any change to the entries or to the
 * query goes through refilter, which rebuilds rows_ as indexes into entries_ and resets the
 * cursor, scroll and hover. Activating a row either opens the argument prompt, after which field()
 * routes editing to argument_, or stores one PendingRequest through request and closes. row_at
 * counts the shown rows the same way the draw code does, so hit tests line up with what was drawn.
 */
#include "varo_ui_widgets/command_palette.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "varo_ui/overloaded.hpp"
#include "varo_ui_widgets/palette_layout.hpp"
#include "varo_ui_widgets/widget_input.hpp"

namespace varo_ui::widget::command_palette {
namespace {

// True for an empty string as well as for spaces and tabs only, so a query of only whitespace
// counts as no filter and every entry is listed.
bool blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

// Only the query gets a fixed placeholder; the argument field takes each entry's hint when a
// prompt opens.
CommandPalette::CommandPalette()
    : query_(TextInput::local().with_id("command_palette_filter").with_placeholder("Type a command")),
      argument_(TextInput::local().with_id("command_palette_argument"))
{
}

CommandPalette CommandPalette::commands() { return CommandPalette{}; }

void CommandPalette::clear()
{
    entries_.clear();
    // keys_ has to be emptied along with entries_, because refilter only computes keys from
    // keys_.size() onward and would otherwise pair old keys with new entries.
    keys_.clear();
    refilter();
}

void CommandPalette::push(CommandEntry entry)
{
    entries_.push_back(std::move(entry));
    // With a blank query the new entry always matches, so it is appended as a row without a full
    // refilter and the cursor and scroll stay put; with a filter the whole list is rebuilt and the
    // cursor goes back to the top.
    if (blank(query_.text())) {
        rows_.push_back(entries_.size() - 1);
    } else {
        refilter();
    }
}

void CommandPalette::reserve(std::size_t count)
{
    // keys_ is not reserved here; refilter reserves it when a filter first needs keys.
    entries_.reserve(count);
    rows_.reserve(count);
}

void CommandPalette::open()
{
    open_ = true;
    // Opening always starts on the list, dropping any prompt left from before.
    prompt_.reset();
    query_.set_text({});
    refilter();
}

bool CommandPalette::open_action_argument(CommandEntry entry, std::string initial_text)
{
    // Checked before any state changes, so a false return leaves the palette exactly as it was.
    if (!entry.argument) {
        return false;
    }
    open_ = true;
    // with_placeholder consumes argument_ and the result is assigned back, so the previous entry's
    // hint is replaced.
    argument_ = std::move(argument_).with_placeholder(entry.argument->hint);
    argument_.set_text(std::move(initial_text));
    argument_.select_all();
    // from_list is false, so Escape closes the palette instead of going back to a list that was
    // never shown.
    prompt_ = Prompt{std::move(entry), false};
    // No list is shown in the prompt, so a leftover hover index would point at nothing.
    hovered_.reset();
    return true;
}

void CommandPalette::close()
{
    open_ = false;
    prompt_.reset();
    query_.set_text({});
    refilter();
}

const CommandEntry* CommandPalette::prompt_entry() const { return prompt_ ? &prompt_->entry : nullptr; }

void CommandPalette::leave_prompt()
{
    // Going back keeps the query, rows and cursor, so the list reappears as it was before Enter.
    if (prompt_ && prompt_->from_list) {
        prompt_.reset();
        return;
    }
    close();
}

void CommandPalette::refilter()
{
    if (blank(query_.text())) {
        // A blank query lists every entry in entry order: 3 entries give rows {0, 1, 2}.
        rows_.resize(entries_.size());
        std::iota(rows_.begin(), rows_.end(), std::size_t{0});
    } else {
        // The keys are made when a filter first needs them, not for every
        // opening.
        keys_.reserve(entries_.size());
        // Keys are computed only for entries added since the last filtered pass; keys_.size()
        // counts those already done.
        for (std::size_t i = keys_.size(); i < entries_.size(); ++i) {
            keys_.push_back(search_key(entries_[i]));
        }
        // rows_ is rewritten from keys_, whose positions match those of entries_.
        filter_entries(query_.text(), keys_, rows_);
    }
    // The old cursor, scroll, wheel fraction and hover may point at different entries now, so all
    // of them restart.
    cursor_ = 0;
    first_visible_ = 0;
    wheel_rest_ = 0;
    hovered_.reset();
}

void CommandPalette::set_cursor(std::size_t row)
{
    // Clamped to the last row: with 5 rows, set_cursor(9) puts the cursor on 4; with no rows it
    // stays 0.
    cursor_ = rows_.empty() ? 0 : std::min(row, rows_.size() - 1);
    scroll_to_cursor();
}

void CommandPalette::scroll_to_cursor()
{
    // Scrolls by as little as needed: with first_visible_ 0 and the cursor on 10, first_visible_
    // becomes 3, so rows 3 to 10 show and the cursor is on the last of them.
    if (cursor_ < first_visible_) {
        first_visible_ = cursor_;
    } else if (cursor_ >= first_visible_ + visible_rows) {
        first_visible_ = cursor_ + 1 - visible_rows;
    }
}

void CommandPalette::scroll_by(double rows)
{
    // Non-finite deltas are dropped so they never reach wheel_rest_; a list that fits entirely
    // never scrolls.
    if (!std::isfinite(rows) || rows_.size() <= visible_rows) {
        return;
    }
    // Wheels that turn in small steps (touchpads) add up to whole rows.
    wheel_rest_ += rows;
    // trunc rounds toward zero, so the fraction keeps its sign: a rest of 0.7 plus 0.6 gives 1.3,
    // which moves one row and keeps 0.3.
    const double whole = std::trunc(wheel_rest_);
    wheel_rest_ -= whole;
    // The largest first row that still fills the window: 20 rows give 12. Clamping in double keeps
    // a scroll above row 0 from wrapping the unsigned value.
    const double last_first = static_cast<double>(rows_.size() - visible_rows);
    first_visible_ = static_cast<std::size_t>(std::clamp(static_cast<double>(first_visible_) + whole, 0.0, last_first));
    hovered_.reset();
}

std::optional<std::size_t> CommandPalette::row_at(Point point) const
{
    if (!open_ || prompt_) {
        return std::nullopt;
    }
    // Rows from first_visible_ to the end, capped at visible_rows. The inner min guards against
    // first_visible_ past the end: 10 rows from 5 show 5, and from 12 show 0.
    const std::size_t shown = std::min(visible_rows, rows_.size() - std::min(first_visible_, rows_.size()));
    const PaletteLayout layout = list_layout(rect(), shown);
    for (std::size_t i = 0; i < shown; ++i) {
        if (layout.row(i).contains(point)) {
            // A position in rows_, not an index into entries_.
            return first_visible_ + i;
        }
    }
    return std::nullopt;
}

void CommandPalette::request(const CommandEntry& entry, std::optional<std::string> argument)
{
    // Only one request is kept, so this replaces any earlier one the host has not taken yet; the
    // argument is set under its declared name only when the entry has one.
    app::PendingRequest pending;
    pending.resource_id = entry.resource_id;
    pending.verb = entry.verb;
    pending.origin = std::string(request_origin);
    if (argument && entry.argument) {
        pending.args.set(entry.argument->name, std::move(*argument));
    }
    pending_ = std::move(pending);
}

bool CommandPalette::activate_selected()
{
    if (!open_) {
        return false;
    }
    if (prompt_) {
        // Both ways into the prompt require entry.argument, so this dereference always has an
        // argument behind it.
        const ArgumentInput& input = *prompt_->entry.argument;
        const std::string& text = argument_.text();
        // A blank required argument refuses and keeps the prompt open; a blank optional one runs
        // without an argument.
        if (blank(text)) {
            if (input.required) {
                return false;
            }
            request(prompt_->entry, std::nullopt);
        } else {
            request(prompt_->entry, text);
        }
        // close() leaves pending_ alone, so the request survives the close.
        close();
        return true;
    }
    if (rows_.empty()) {
        return false;
    }
    // The cursor indexes rows_, and rows_ in turn indexes entries_.
    const CommandEntry& entry = entries_[rows_[std::min(cursor_, rows_.size() - 1)]];
    if (entry.argument) {
        argument_ = std::move(argument_).with_placeholder(entry.argument->hint);
        // From the list, the field starts with the entry's own value, while open_action_argument
        // uses the text its caller passes.
        argument_.set_text(entry.argument->value);
        argument_.select_all();
        // Prompt holds the entry by value, so the prompt keeps its own copy even if the entries
        // are refilled while it is showing.
        prompt_ = Prompt{entry, true};
        hovered_.reset();
        return true;
    }
    request(entry, std::nullopt);
    close();
    return true;
}

std::vector<app::ControlActionBinding> CommandPalette::control_action_bindings() const
{
    std::vector<app::ControlActionBinding> bindings;
    // No bindings while closed or prompting, since no rows are shown then.
    if (!open_ || prompt_) {
        return bindings;
    }
    for (std::size_t row : rows_) {
        const CommandEntry& entry = entries_[row];
        // A row that cannot run without its argument is left to the prompt.
        if (entry.argument && entry.argument->required) {
            continue;
        }
        // For resource "doc1" and verb "rename" the id is "varo.palette:doc1#rename".
        bindings.push_back(app::ControlActionBinding{std::string(control_id_prefix) + entry.resource_id + "#" + entry.verb,
                                                     entry.resource_id, entry.verb});
    }
    return bindings;
}

Size CommandPalette::desired_size() const
{
    if (prompt_) {
        return {panel_width, prompt_height()};
    }
    // The list part shrinks with the matches, up to visible_rows rows; with no matches it is sized
    // for 0 rows.
    return {panel_width, list_height(std::min(rows_.size(), visible_rows))};
}

void CommandPalette::handle_key(const events::KeyEvent& key, const events::Modifiers& modifiers)
{
    // Released keys and keys that are part of an IME composition do not trigger commands; they
    // fall through to the text field.
    const bool acts = key.state != events::KeyState::released && !key.composing;
    if (acts && key.key.is(events::NamedKey::escape)) {
        if (prompt_) {
            leave_prompt();
        } else {
            close();
        }
        return;
    }
    if (acts && key.key.is(events::NamedKey::enter)) {
        activate_selected();
        return;
    }
    // In the prompt, every other key goes to the argument field, so the arrows never move the list
    // cursor there.
    if (prompt_) {
        argument_.handle_event(key, modifiers);
        return;
    }
    if (acts && !rows_.empty()) {
        const std::size_t last = rows_.size() - 1;
        if (key.key.is(events::NamedKey::arrow_up)) {
            // Up from the first row wraps to the last, and Down from the last wraps to the first.
            set_cursor(cursor_ == 0 ? last : cursor_ - 1);
            return;
        }
        if (key.key.is(events::NamedKey::arrow_down)) {
            set_cursor(cursor_ >= last ? 0 : cursor_ + 1);
            return;
        }
        if (key.key.is(events::NamedKey::page_up)) {
            // Page Up stops at the top rather than wrapping: a cursor on 10 goes to 2, and one on
            // 5 goes to 0.
            set_cursor(cursor_ > visible_rows ? cursor_ - visible_rows : 0);
            return;
        }
        if (key.key.is(events::NamedKey::page_down)) {
            // Page Down can pass the end; set_cursor clamps it to the last row.
            set_cursor(cursor_ + visible_rows);
            return;
        }
    }
    // Comparing the text means only edits refilter; caret moves inside the field leave the list
    // cursor alone.
    const std::string before = query_.text();
    query_.handle_event(key, modifiers);
    if (query_.text() != before) {
        refilter();
    }
}

void CommandPalette::handle_press(const events::PointerButtonEvent& button, const events::Modifiers& modifiers,
                                  double window_scale)
{
    const Point at = logical_point(button.position, window_scale);
    // Releases and other buttons still go to the field, so a drag selection started there can
    // finish.
    if (!button.pressed || button.button != events::PointerButton::primary) {
        field().handle_event(button, modifiers, window_scale);
        return;
    }
    // The field is tested first, so a press on it never counts as a row.
    if (field().rect().contains(at)) {
        field().handle_event(button, modifiers, window_scale);
        return;
    }
    if (const std::optional<std::size_t> row = row_at(at)) {
        set_cursor(*row);
        // Runs the pressed row straight away, which for an entry with an argument opens its
        // prompt.
        activate_selected();
        return;
    }
    // A press inside the panel but on neither the field nor a row does nothing.
    if (!rect().contains(at)) {
        close();
    }
}

bool CommandPalette::handle_event(const events::Event& event, const events::Modifiers& modifiers, double window_scale)
{
    if (!open_) {
        // While closed nothing is taken, so events pass on to the rest of the window.
        return false;
    }
    return std::visit(Overloaded{
                          [&](const events::KeyEvent& key) {
                              handle_key(key, modifiers);
                              return true;
                          },
                          [&](const events::CompositionEvent& composition) {
                              field().handle_event(composition, modifiers, window_scale);
                              return true;
                          },
                          [&](const events::PointerButtonEvent& button) {
                              handle_press(button, modifiers, window_scale);
                              return true;
                          },
                          [&](const events::PointerMove& move) {
                              field().handle_event(move, modifiers, window_scale);
                              // Recomputed on every move; row_at gives none outside the rows and
                              // while prompting.
                              hovered_ = row_at(logical_point(move.position, window_scale));
                              return true;
                          },
                          [&](const events::WheelEvent& wheel) {
                              // Line deltas count rows directly; pixel deltas are converted to
                              // rows by dividing by row_height.
                              const double rows = std::visit(
                                  Overloaded{
                                      [](const events::LineDelta& lines) { return static_cast<double>(lines.dy); },
                                      [](const events::PixelDelta& pixels) { return pixels.dy / row_height; },
                                  },
                                  wheel.delta);
                              // Positive deltas scroll towards the top of the list.
                              scroll_by(-rows);
                              return true;
                          },
                          [&](const events::PointerLeave&) {
                              hovered_.reset();
                              return true;
                          },
                          [](const auto&) { return false; },
                      },
                      event);
}

} // namespace varo_ui::widget::command_palette
