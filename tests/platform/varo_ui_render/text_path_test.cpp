// Plain texts are shaped without Pango layouts and drawn as glyphs, with
// clips that cannot cut them left out. None of that may change a pixel:
// every scene here is drawn both ways and compared byte for byte.
#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>

#include "ui_probe/pinned_fonts.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/pango_text.hpp"
#include "varo_ui_render/raster.hpp"

#include <gtest/gtest.h>

namespace {

using namespace varo_ui;
using text_render::PangoText;

// Fonts are pinned once for the suite, so both shaping paths see the same fonts.
class TextPath : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_probe::pin_fonts(ZELLIX_SOURCE_DIR); }
};

// Cells of numbers and words that fit, overflow or touch their clips, at
// fractional positions; labels without clips; every style; texts that are
// not plain; texts under transforms, in opacity layers and rounded clips.
scene::Scene varied_scene(const text_render::TextRenderer& text, const theme::Theme& theme)
{
    const theme::ThemeColors& c = theme.colors;
    const Transform none;
    scene::Scene s;
    s.fill(none, c.canvas, Rect{0, 0, 640, 400});
    s.push_clip(none, Rect{20.5, 20, 620, 300.25});
    // Fractional cell sizes put most texts and clip edges between device pixels.
    const double cell_w = 53.37;
    const double cell_h = 17.3;
    // 14 rows by 11 columns, each cell with its own clip.
    for (int row = 0; row < 14; ++row) {
        for (int column = 0; column < 11; ++column) {
            const double x0 = 20.5 + column * cell_w;
            const double y0 = 20 + row * cell_h;
            // Rows divisible by 3 get at most three digits and the others up to eight, so some
            // numbers overflow their cells.
            std::string value = std::to_string((row * 7919 + column * 104729) % (row % 3 == 0 ? 1000 : 100000000));
            // Columns 1, 5 and 9 hold words instead: Total on even rows and a longer label on odd
            // ones.
            if (column % 4 == 1) {
                value = row % 2 == 0 ? "Total" : "Q" + std::to_string(row) + " sales, Jan";
            }
            // Rect takes corners; the clip is inset 1 on each side of the cell.
            s.push_clip(none, Rect{x0 + 1, y0, x0 + cell_w - 1, y0 + cell_h});
            const double w = text.measure(value, 10);
            // Numbers are right-aligned 4 in from the cell's right edge by their measured width,
            // and words are left-aligned 4 in. For example, row 0, column 0 spans 20.5 to 73.87,
            // so its number starts at 69.87 - w and sits (17.3 - 10) / 2 = 3.65 below the row's
            // top.
            const bool right = column % 4 != 1;
            text.draw_text(s, value, 10, row == 5 ? c.error : c.text, none,
                           {right ? x0 + cell_w - 4 - w : x0 + 4, y0 + (cell_h - 10) / 2});
            // pop_layer also closes a clip pushed with push_clip, so each cell's clip ends here.
            s.pop_layer();
        }
    }
    s.pop_layer();
    for (int column = 0; column < 11; ++column) {
        // Column labels A to K, centred and without clips.
        const std::string label(1, static_cast<char>('A' + column));
        const double w = text.measure(label, theme.text.small);
        text.draw_text(s, label, theme.text.small, c.muted_text, none, {20.5 + column * cell_w + (cell_w - w) / 2, 4});
    }
    scene::TextStyle bold;
    bold.weight = scene::FontWeight::bold;
    scene::TextStyle italic_mono;
    italic_mono.italic = true;
    italic_mono.monospace = true;
    scene::TextStyle underlined;
    underlined.underline = true;
    text.draw_text_styled(s, "Bold heading", 18, c.text, none, bold, {20, 310});
    text.draw_text_styled(s, "=SUM(A1:B2)", 13, c.accent, none, italic_mono, {180, 312});
    text.draw_text_styled(s, "Link", 13, c.accent, none, underlined, {330, 312});
    text.draw_text(s, "caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5\xE6\x9C\xAC \xE2\x96\xBE", 13, c.text, none, {400, 312});
    text.draw_text(s, "tab\there", 13, c.text, none, {540, 312});
    text.draw_text(s, "Scaled and moved", 12, c.text, Transform{1.5, 0, 0, 1.5, 20.3, 330.7}, {0, 0});
    text.draw_text(s, "Rotated", 12, c.text, Transform{0.8, 0.6, -0.6, 0.8, 300, 330}, {0, 0});
    text.draw_text(s, "Half alpha", 12, c.text.with_alpha_factor(0.5f), none, {420, 340});
    s.push_layer(0.6f, none, Rect{480, 330, 630, 390});
    text.draw_text(s, "In a faded layer", 12, c.text, none, {484, 340});
    text.draw_text(s, "and another", 12, c.text, none, {484, 360});
    s.pop_layer();
    s.push_clip(none, scene::RoundedRect{Rect{20, 370, 200, 395}, 8});
    text.draw_text(s, "In a rounded clip", 12, c.text, none, {24, 376});
    s.pop_layer();
    s.push_clip(none, Rect{220, 370, 300, 395});
    text.draw_text(s, "Two runs", 12, c.text, none, {222, 372});
    text.draw_text(s, "in one", 12, c.muted_text, none, {222, 384});
    s.pop_layer();
    return s;
}

// Renders onto a fresh ARGB32 surface at the given scale and returns its raw bytes, stride padding
// included, for a byte-for-byte comparison. elide sets elide_text_clips.
std::vector<unsigned char> render(const scene::Scene& scene, double scale, const PangoText& text, bool elide)
{
    const int width = static_cast<int>(640 * scale);
    const int height = static_cast<int>(400 * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The raster size is given in device pixels, for example 800x500 at scale 1.25.
    raster::RasterOptions options{scale, Size{static_cast<double>(width), static_cast<double>(height)}};
    options.elide_text_clips = elide;
    const raster::RasterReport report = raster::rasterize(cr, scene, options, text);
    // This expectation runs inside the helper, so it applies to every render a test makes.
    EXPECT_EQ(report.skipped, 0u);
    cairo_destroy(cr);
    // Flushing after cairo_destroy makes pending drawing land before the data is read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> bytes(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * height);
    cairo_surface_destroy(surface);
    return bytes;
}

TEST_F(TextPath, FastShapingAndGlyphDrawingMatchPangoLayoutsPixelForPixel)
{
    const auto fast = std::make_shared<PangoText>(PangoText::Shaping::fast);
    const auto reference = std::make_shared<PangoText>(PangoText::Shaping::layouts);
    for (const theme::Theme& theme : {theme::Theme::dark(), theme::Theme::light()}) {
        SCOPED_TRACE(theme.name);
        const scene::Scene fast_scene = varied_scene(text_render::TextRenderer(fast), theme);
        const scene::Scene reference_scene = varied_scene(text_render::TextRenderer(reference), theme);
        // The dumps are compared first, so any later pixel difference comes from drawing, not from
        // widths or positions.
        ASSERT_EQ(scene::dump(fast_scene), scene::dump(reference_scene)) << "widths and positions differ";
        // 1.25 puts glyph origins at fractional device positions.
        for (double scale : {1.0, 2.0, 1.25}) {
            SCOPED_TRACE(scale);
            // The reference is always drawn with every clip kept. The fast text must match it both
            // with clips left out and with clips kept.
            const std::vector<unsigned char> expected = render(reference_scene, scale, *reference, false);
            EXPECT_TRUE(render(fast_scene, scale, *fast, true) == expected);
            EXPECT_TRUE(render(fast_scene, scale, *fast, false) == expected);
        }
    }
}

TEST_F(TextPath, ShapedTextsStayWithinTheCacheBound)
{
    PangoText text;
    // The same text must measure the same whether it is still cached or was evicted among 20,000
    // distinct texts.
    const double first = text.measure("1234", 10, {});
    for (int i = 0; i < 20'000; ++i) {
        text.measure(std::to_string(i) + "x", 10, {});
        if (i % 1000 == 0) {
            EXPECT_EQ(text.measure("1234", 10, {}), first);
        }
    }
    // The number of cached texts stays within cache_bound, but the cache is not emptied.
    EXPECT_LE(text.cached_texts(), PangoText::cache_bound);
    EXPECT_GT(text.cached_texts(), 0u);

    // Long texts count by their size: with room for about 8 MB, texts of
    // 40,000 bytes (plain and not) come and go within it.
    constexpr std::size_t bound = std::size_t{8} << 20;
    PangoText small(PangoText::Shaping::fast, bound);
    for (int i = 0; i < 12; ++i) {
        // Each 40,000-byte text uses a different letter. Odd ones get a two-byte non-ASCII tail,
        // so plain and non-plain texts alternate.
        std::string long_text(40'000, static_cast<char>('a' + i % 26));
        if (i % 2 == 1) {
            long_text += "\xC3\xA9";
        }
        EXPECT_GT(small.measure(long_text, 10, {}), 0);
        EXPECT_LE(small.cached_bytes(), bound);
    }
    // Fewer than 12 remain, so at least one long text was evicted to stay within the byte bound.
    EXPECT_LT(small.cached_texts(), 12u);
}

} // namespace
