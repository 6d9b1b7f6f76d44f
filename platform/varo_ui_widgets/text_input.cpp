/*
 * Builds a single-line input through chained rvalue setters, then passes each event to its
 * LineEditor together with the widget's current rectangle. A submitted outcome copies the editor's
 * text into the submission slot, which the host takes once. Drawing optionally paints a box and
 * focus ring first, narrows the area for padding, and then lets the editor draw the text with a
 * look built from the theme.
 */
#include "varo_ui_widgets/text_input.hpp"


namespace varo_ui::widget {

TextInput TextInput::local() { return TextInput{}; }

// Each with_ method works on an rvalue and moves the whole input on, so a chain starting at
// local() needs no named variable.
TextInput TextInput::with_initial_value(std::string text) &&
{
    editor_.set_text(std::move(text));
    return std::move(*this);
}

TextInput TextInput::with_char_filter(CharFilter filter) &&
{
    editor_.set_filter(std::move(filter));
    return std::move(*this);
}

TextInput TextInput::with_id(std::string id) &&
{
    id_ = std::move(id);
    return std::move(*this);
}

TextInput TextInput::with_placeholder(std::string text) &&
{
    placeholder_ = std::move(text);
    return std::move(*this);
}

TextInput TextInput::with_frame(bool on) &&
{
    framed_ = on;
    return std::move(*this);
}

bool TextInput::handle_event(const events::Event& event, const events::Modifiers& modifiers, double window_scale)
{
    // The rectangle is the one last set through move_panel_rect.
    switch (editor_.handle_event(event, modifiers, window_scale, rect())) {
    // A submission still counts as a used event. A later Enter overwrites a submission the host
    // has not yet taken.
    case EventOutcome::submitted:
        submission_ = editor_.text();
        return true;
    case EventOutcome::handled:
        return true;
    case EventOutcome::ignored:
    // A press outside is reported as unused, the same as an ignored event.
    case EventOutcome::pressed_outside:
        return false;
    }
    // Reached only for an outcome value outside the four named cases.
    return false;
}

void TextInput::draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
                     const theme::Theme& theme, const DrawState& state)
{
    const theme::ThemeColors& colors = theme.colors;
    Rect area = rect();
    if (framed_) {
        const double radius = theme.radius.corner;
        scene.fill(transform, colors.canvas, scene::RoundedRect{area, radius});
        if (state.focused) {
            // Each stroke is inset by half its width (0.75 for 1.5, 0.5 for 1) and its radius is
            // shrunk by the same amount, so the line lies inside the fill and follows its corner.
            scene.stroke(scene::Stroke::of_width(1.5), transform, colors.accent,
                         scene::RoundedRect{area.inset(0.75), radius - 0.75});
        } else {
            scene.stroke(scene::Stroke::of_width(1), transform, colors.border,
                         scene::RoundedRect{area.inset(0.5), radius - 0.5});
        }
        // Ten units of padding on the left and right for the text inside the frame. An unframed
        // input hands the editor its whole rectangle.
        area = area.inset(10, 0, 10, 0);
    }
    LineLook look = line_look(theme, text_size_.value_or(theme.text.body), state.focused, editor_.core().has_selection());
    // Set after line_look builds the look, so the widget's own placeholder always replaces
    // whatever line_look put there.
    look.placeholder_text = placeholder_;
    editor_.draw(scene, transform, text, area, look);
}

} // namespace varo_ui::widget
