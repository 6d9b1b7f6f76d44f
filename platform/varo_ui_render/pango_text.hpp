#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"

typedef struct _cairo cairo_t;

// Text in the platform's font, DejaVu Sans (DejaVu Sans Mono for monospaced
// runs), through Pango and Cairo. Measuring and drawing share one font map
// with fixed settings, so a text measures the same at every device scale
// and draws exactly as wide as it measured: 1 logical unit per point, no
// hinting, unrounded glyph positions, grayscale antialiasing.
namespace varo_ui::text_render {

class PangoText final : public TextShaper {
public:
    PangoText();
    ~PangoText() override;
    PangoText(const PangoText&) = delete;
    PangoText& operator=(const PangoText&) = delete;

    // The instance every renderer of the process shares.
    static std::shared_ptr<PangoText> shared();

    double measure(std::string_view text, double size, const scene::TextStyle& style) const override;
    // Draws the run with `cr`'s current matrix as the scene's (the run's
    // own transform is applied here); runs that cannot be drawn (a size
    // that is not positive and finite, or above 4096) are skipped.
    void draw(cairo_t* cr, const scene::TextRun& run) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A TextRenderer measuring with the shared PangoText.
TextRenderer make_text_renderer();

// Makes a font file available to the platform's text (call before the
// first text is measured); false when fontconfig refuses the file.
bool add_font_file(const std::filesystem::path& path);

} // namespace varo_ui::text_render
