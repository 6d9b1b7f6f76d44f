#pragma once
// The screenshot mode's frame: a fresh application over a fresh document
// that opens the sample workbook, one named scene applied to it, laid out
// and drawn at the shot's size. render_shot (entry.hpp) turns it into a PNG
// file; tests read the application's state and the drawn scene.

#include "app/zellix_app.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/shot.hpp"
#include "varo_ui/state.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

#include <memory>
#include <optional>
#include <string>

namespace zellix {

// The size of a shot that asks for none: the window's default size.
inline constexpr varo_ui::shot::PixelSize default_shot_size{1280, 800};

struct ShotFrame {
    std::unique_ptr<ZellixApp> app;
    std::unique_ptr<varo_ui::state::State> state;
    varo_ui::scene::Scene scene;
    varo_ui::theme::Theme theme;
    varo_ui::shot::PixelSize size;
};

// The theme a shot draws with: VARO_SHOTS_THEME "light" or "high-contrast"
// (compared exactly), otherwise dark.
varo_ui::theme::Theme shot_theme_from_environment();
// Reduced motion: VARO_SHOTS_REDUCE_MOTION exactly "1", "true" or "yes".
bool shot_reduced_motion_from_environment();

// Builds and draws the frame of one shot: the scene named exactly (no name
// or an unknown one gives the sample workbook as it opens). Copy and paste
// use the process's own clipboard, emptied first; no settings or workbook
// file is read or written. Text is measured by the platform's text, or by
// `text` when given (tests that compare the drawing itself).
ShotFrame compose_shot(const varo_ui::shot::ShotRequest& request,
                       const varo_ui::text_render::TextRenderer* text = nullptr);

} // namespace zellix
