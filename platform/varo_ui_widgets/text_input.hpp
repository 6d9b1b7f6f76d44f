#pragma once

#include <optional>
#include <string>
#include <utility>

#include "varo_ui_widgets/line_editor.hpp"
#include "varo_ui_widgets/widget.hpp"

namespace varo_ui::widget {

// A single-line text field. The host places it (move_panel_rect), sends it
// events and draws it; Enter submits, and the host reads the submission
// once. Without a frame only the text, selection and caret are drawn (the
// host draws the box around it); with one the input draws its own box and
// focus ring.
class TextInput final : public Widget {
public:
    // An empty input whose text lives in the widget, with no id, filter
    // or frame.
    static TextInput local();

    TextInput with_initial_value(std::string text) &&;
    // Typed and pasted characters the filter refuses are left out.
    TextInput with_char_filter(CharFilter filter) &&;
    TextInput with_id(std::string id) &&;
    // Shown in the muted colour while the text is empty.
    TextInput with_placeholder(std::string text) &&;
    TextInput with_frame(bool on = true) &&;

    const std::string& id() const noexcept { return id_; }
    const std::string& text() const noexcept { return editor_.text(); }
    void set_text(std::string text) { editor_.set_text(std::move(text)); }
    void select_all() { editor_.select_all(); }
    const text_edit::EditCore& edit_core() const noexcept { return editor_.core(); }
    const std::string& placeholder() const noexcept { return placeholder_; }

    // The text size; the theme's body size until one is set.
    void set_text_size(double size) { text_size_ = size; }
    std::optional<double> text_size() const noexcept { return text_size_; }

    // The text as it was when Enter was pressed, once: the call clears it.
    std::optional<std::string> take_submission() { return std::exchange(submission_, std::nullopt); }
    bool has_submission() const noexcept { return submission_.has_value(); }

    // Keys as LineEditor reads them, input-method compositions, and the
    // primary button inside the rectangle (and drags it started).
    bool handle_event(const events::Event& event, const events::Modifiers& modifiers,
                      double window_scale = 1) override;
    void draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
              const theme::Theme& theme, const DrawState& state = {}) override;

private:
    TextInput() = default;

    std::string id_;
    LineEditor editor_;
    std::string placeholder_;
    bool framed_ = false;
    std::optional<double> text_size_;
    std::optional<std::string> submission_;
};

} // namespace varo_ui::widget
