#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "varo_ui/geometry.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"

#include <cairo.h>

// Text in the platform's font, DejaVu Sans (DejaVu Sans Mono for monospaced
// runs), through Pango and Cairo. Measuring and drawing share one font map
// with fixed settings, so a text measures the same at every device scale
// and draws exactly as wide as it measured: 1 logical unit per point, no
// hinting, unrounded glyph positions, grayscale antialiasing.
//
// Every text is shaped once and kept in a bounded cache keyed by its text,
// size and style, so measuring and drawing it again costs a lookup. Plain
// texts (printable ASCII without underline: cell numbers, labels) are
// shaped as one run of glyphs, without a Pango layout, and drawn straight
// with Cairo, pixel for pixel as Pango would draw them; other texts keep
// the Pango layout they are drawn with.
namespace varo_ui::text_render {

class PangoText final : public TextShaper {
public:
    // `fast` shapes plain texts as runs of glyphs; `layouts` shapes every
    // text as a Pango layout (the reference the fast way must match).
    enum class Shaping { fast, layouts };

    // The cache keeps about `byte_bound` bytes of shaped texts at most.
    explicit PangoText(Shaping shaping = Shaping::fast, std::size_t byte_bound = cache_byte_bound);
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

    // The glyphs of a plain run, positioned as draw would position them
    // under `cr`'s current matrix, which must already include the run's
    // transform, with a box around their ink: the rasterizer reads it to
    // leave out clips that cannot cut the run.
    struct GlyphRun {
        // A reference the caller releases (cairo_scaled_font_destroy).
        cairo_scaled_font_t* font = nullptr;
        // Appended to; in the user space of `cr`'s matrix.
        std::vector<cairo_glyph_t>* glyphs = nullptr;
        // A box around the glyphs' ink, in the same user space.
        Rect ink;
    };
    // False, and nothing appended, when the run is not plain (draw it with
    // draw) or cannot be drawn.
    bool plain_glyphs(cairo_t* cr, const scene::TextRun& run, GlyphRun& out) const;

    // Shaped texts held now and about how much memory they take, for tests
    // of the cache's bounds.
    std::size_t cached_texts() const;
    std::size_t cached_bytes() const;
    // The most shaped texts the cache holds, and about the most memory they
    // take (a single text larger than half of it stays until the next one).
    static constexpr std::size_t cache_bound = 8192;
    static constexpr std::size_t cache_byte_bound = std::size_t{64} << 20;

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
