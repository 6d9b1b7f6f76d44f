/*
 * A label that shows its text at rest and becomes an inline text editor on a double-click. While
 * editing, Escape cancels and restores resting_text_; submitting or pressing outside commits.
 * Either way the outcome is stored in outcome_. origin_ keeps the resting rectangle apart from
 * rect(), which the editor uses while editing.
 */
#include "varo_ui_widgets/editable_label.hpp"

#include "varo_ui_widgets/widget_input.hpp"

namespace varo_ui::widget {
namespace {

// Room between the box's sides and the text.
constexpr double text_inset = 6;

} // namespace

EditableLabel::EditableLabel(std::string text)
{
    editor_.set_text(std::move(text));
    // resting_text_ is what a cancel restores.
    resting_text_ = editor_.text();
}

EditableLabel EditableLabel::with_id(std::string id) &&
{
    id_ = std::move(id);
    return std::move(*this);
}

void EditableLabel::begin_edit()
{
    // Only the first call takes a snapshot, so calling begin_edit again mid-edit still lets a
    // cancel return to the text from before the edit.
    if (!editing_) {
        resting_text_ = editor_.text();
    }
    editing_ = true;
    editor_.select_all();
}

void EditableLabel::move_panel_rect_and_origin(const Rect& rect)
{
    move_panel_rect(rect);
    // move_panel_rect alone leaves origin_ as it was; this one sets both.
    origin_ = rect;
}

void EditableLabel::finish(LabelOutcome outcome)
{
    editing_ = false;
    editor_.release();
    // A cancel puts the resting text back; a commit makes the edited text the new resting text.
    if (std::holds_alternative<Cancelled>(outcome)) {
        editor_.set_text(resting_text_);
    } else {
        resting_text_ = editor_.text();
    }
    outcome_ = std::move(outcome);
}

bool EditableLabel::handle_event(const events::Event& event, const events::Modifiers& modifiers, double window_scale)
{
    if (!editing_) {
        const auto* button = std::get_if<events::PointerButtonEvent>(&event);
        // With no origin_ set, the widget's own rectangle is where the resting label sits.
        const Rect& resting = origin_.is_empty() ? rect() : origin_;
        // Only a primary press with a click count of 2 or more inside the resting label starts an
        // edit; anything else is not taken while at rest.
        if (button != nullptr && button->button == events::PointerButton::primary && button->pressed
            && button->click_count >= 2 && resting.contains(logical_point(button->position, window_scale))) {
            begin_edit();
            return true;
        }
        return false;
    }
    if (const auto* key = std::get_if<events::KeyEvent>(&event);
        key != nullptr && key->state != events::KeyState::released && !key->composing
        && key->key.is(events::NamedKey::escape)) {
        finish(Cancelled{});
        return true;
    }
    // While editing, the editor hit-tests against rect(), not origin_.
    switch (editor_.handle_event(event, modifiers, window_scale, rect())) {
    case EventOutcome::submitted:
    case EventOutcome::pressed_outside:
        // Clicking elsewhere keeps what was typed, as renaming in place
        // does on the desktop.
        finish(Committed{editor_.text()});
        return true;
    case EventOutcome::handled:
        return true;
    case EventOutcome::ignored:
        // While editing, pointer button events are taken even when the editor ignores them; any
        // other ignored event passes on.
        return std::holds_alternative<events::PointerButtonEvent>(event);
    }
    return false;
}

void EditableLabel::draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
                         const theme::Theme& theme, const DrawState& state)
{
    const theme::ThemeColors& colors = theme.colors;
    const double size = text_size_.value_or(theme.text.body);
    if (!editing_) {
        // At rest, the text is drawn clipped to the resting rectangle.
        const Rect& resting = origin_.is_empty() ? rect() : origin_;
        if (resting.is_empty() || !resting.is_finite()) {
            return;
        }
        scene.push_clip(transform, resting);
        text.draw_text(scene, editor_.text(), size, colors.text, transform,
                       {resting.x0 + text_inset, resting.y0 + (resting.height() - size) / 2});
        scene.pop_layer();
        return;
    }
    const Rect box = rect();
    if (box.is_empty() || !box.is_finite()) {
        return;
    }
    const double radius = theme.radius.corner;
    // A shadow offset 2 units down sits under the editing box.
    scene.fill(transform, Color::black().with_alpha(0.25f), scene::RoundedRect{box.translate(0, 2), radius});
    scene.fill(transform, colors.canvas, scene::RoundedRect{box, radius});
    scene.stroke(scene::Stroke::of_width(1.5), transform, colors.accent,
                 scene::RoundedRect{box.inset(0.75), radius - 0.75});
    const LineLook look = line_look(theme, size, state.focused, editor_.core().has_selection());
    // The editor is inset by text_inset on the left and right, the same gap the resting text uses.
    editor_.draw(scene, transform, text, box.inset(text_inset, 0, text_inset, 0), look);
}

} // namespace varo_ui::widget
