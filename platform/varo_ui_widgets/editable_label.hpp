#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "varo_ui_widgets/line_editor.hpp"
#include "varo_ui_widgets/widget.hpp"

namespace varo_ui::widget {

// What an editable label has to report: nothing yet, the text the user
// committed (Enter, or a press outside the label), or a cancel (Escape).
struct NoOutcome {
    bool operator==(const NoOutcome&) const = default;
};
struct Committed {
    std::string text;
    bool operator==(const Committed&) const = default;
};
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};
using LabelOutcome = std::variant<NoOutcome, Committed, Cancelled>;

// A text shown as a label that turns into an editing field in place (a
// tab's name being renamed, say). Editing ends with a commit or a cancel,
// which the host takes once.
class EditableLabel final : public Widget {
public:
    explicit EditableLabel(std::string text);

    EditableLabel with_id(std::string id) &&;

    // Starts editing with the whole text selected; a double click on the
    // label does the same.
    void begin_edit();
    bool editing() const noexcept { return editing_; }

    const std::string& id() const noexcept { return id_; }
    // The label's text, or while editing the text as edited so far.
    const std::string& text() const noexcept { return editor_.text(); }
    const text_edit::EditCore& edit_core() const noexcept { return editor_.core(); }

    // The text size; the theme's body size until one is set.
    void set_text_size(double size) { text_size_ = size; }
    std::optional<double> text_size() const noexcept { return text_size_; }

    // Places the editing box and the label's resting place (where the text
    // shows while not editing) together.
    void move_panel_rect_and_origin(const Rect& rect);
    const Rect& origin_rect() const noexcept { return origin_; }

    // The outcome since the last call, once: the call resets it.
    LabelOutcome take_outcome() { return std::exchange(outcome_, LabelOutcome{}); }
    const LabelOutcome& outcome() const noexcept { return outcome_; }

    // While editing: keys as LineEditor reads them, Enter commits, Escape
    // cancels, a press outside the box commits, presses and drags inside
    // move the caret. While not editing: a double click on the label begins
    // editing.
    bool handle_event(const events::Event& event, const events::Modifiers& modifiers,
                      double window_scale = 1) override;
    void draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
              const theme::Theme& theme, const DrawState& state = {}) override;

private:
    void finish(LabelOutcome outcome);

    std::string id_;
    // The text the label held before editing began, restored by a cancel.
    std::string resting_text_;
    LineEditor editor_;
    bool editing_ = false;
    Rect origin_;
    std::optional<double> text_size_;
    LabelOutcome outcome_;
};

} // namespace varo_ui::widget
