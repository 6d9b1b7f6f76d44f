/*
 * Measures and draws text for the rasterizer with Pango and Cairo. Every text is shaped once into
 * a ShapedText held in a ShapeCache keyed by text, size and style. In fast mode, plain ASCII
 * without underline is shaped as a single glyph run; all other text becomes a Pango layout. One
 * mutex guards the cache and the Pango context, and measure, plain_glyphs and draw each hold it
 * while they use the cached shape. plain_glyphs and draw place glyphs the same way through
 * baseline_start and place_glyphs, so text the rasterizer draws itself matches what draw would
 * produce.
 */
#include "varo_ui_render/pango_text.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "varo_ui_render/shape_cache.hpp"

namespace varo_ui::text_render {
namespace {

// Text sizes above this are treated as undrawable by drawable.
constexpr double max_text_size = 4096;

PangoWeight pango_weight(scene::FontWeight weight)
{
    switch (weight) {
    case scene::FontWeight::regular:
        return PANGO_WEIGHT_NORMAL;
    case scene::FontWeight::medium:
        return PANGO_WEIGHT_MEDIUM;
    case scene::FontWeight::semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case scene::FontWeight::bold:
        return PANGO_WEIGHT_BOLD;
    }
    // Reached only for a weight value outside the four enumerators.
    return PANGO_WEIGHT_NORMAL;
}

// Valid UTF-8 for Pango: invalid bytes become U+FFFD and NUL bytes a space.
std::string valid_text(std::string_view text)
{
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    // Building the string from the C string ends it at the first NUL, so a shorter result means
    // the input held a NUL or was otherwise cut short.
    std::string out(fixed);
    g_free(fixed);
    if (out.size() < text.size()) {
        // g_utf8_make_valid stops at a NUL byte; keep the rest readable.
        out.clear();
        // Each NUL-free piece is made valid on its own and the pieces are joined with spaces:
        // "ab\0cd" becomes "ab" plus ' ' plus "cd", giving "ab cd". A trailing NUL leaves an empty
        // last piece, so "ab\0" becomes "ab ".
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t nul = text.find('\0', start);
            const std::string_view piece = text.substr(start, nul == std::string_view::npos ? text.npos : nul - start);
            gchar* part = g_utf8_make_valid(piece.data(), static_cast<gssize>(piece.size()));
            out += part;
            g_free(part);
            if (nul == std::string_view::npos) {
                break;
            }
            out += ' ';
            start = nul + 1;
        }
    }
    return out;
}

// Printable ASCII only: one script, one direction, no line breaks, tabs or
// characters the font may lack.
bool plain_ascii(std::string_view text)
{
    for (char c : text) {
        // char may be signed, in which case bytes of 0x80 and above are negative; both halves of
        // the test reject them.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

bool drawable(std::string_view text, double size)
{
    // Empty text, a size that is not finite, zero, negative or above 4096, and text longer than
    // G_MAXINT/2 bytes are all refused. The length cap is what lets the shaping code cast the
    // length to int.
    return !text.empty() && std::isfinite(size) && size > 0 && size <= max_text_size
        && text.size() <= static_cast<std::size_t>(G_MAXINT / 2);
}

// Fixed options, with no hinting, hint metrics off and grayscale antialiasing, keep glyph advances
// independent of the device scale, so text measured once fits wherever it is drawn.
cairo_font_options_t* fixed_font_options()
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    return options;
}

PangoFontDescription* font_description(double size, const scene::TextStyle& style)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.monospace ? "DejaVu Sans Mono" : "DejaVu Sans");
    pango_font_description_set_weight(font, pango_weight(style.weight));
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The absolute size is given in Pango units, so a size of 12 is passed as 12 * PANGO_SCALE.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    return font;
}

// PANGO_SCALE units per logical unit: with PANGO_SCALE 1024, 2048 units become 2.0.
double from_pango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

} // namespace

// The Pango context and font map are not used concurrently; every public method takes mutex before
// it touches them or the cache.
struct PangoText::Impl {
    std::mutex mutex;
    Shaping shaping;
    PangoFontMap* font_map = nullptr;
    PangoContext* context = nullptr;
    cairo_font_options_t* options = nullptr;
    ShapeCache cache;

    // ShapeCache receives half of each bound, so the default construction gives it 4096 texts and
    // 32 MiB.
    Impl(Shaping mode, std::size_t byte_bound) : shaping(mode), cache(cache_bound / 2, byte_bound / 2)
    {
        font_map = pango_cairo_font_map_new();
        // At 72 dpi one point is one unit, so font sizes map directly to logical units.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map), 72.0);
        context = pango_font_map_create_context(font_map);
        options = fixed_font_options();
        pango_cairo_context_set_font_options(context, options);
        // Unrounded glyph positions keep a text's width the same whatever scale it is later drawn
        // at.
        pango_context_set_round_glyph_positions(context, FALSE);
    }

    ~Impl()
    {
        cache.clear();
        g_object_unref(context);
        g_object_unref(font_map);
        cairo_font_options_destroy(options);
    }

    // The shaped text, from the cache or shaped now.
    const ShapedText& shaped(std::string_view text, double size, const scene::TextStyle& style)
    {
        if (const ShapedText* found = cache.find(text, size, style)) {
            return *found;
        }
        ShapedText shaped;
        // Fast shaping applies only in fast mode and only to underline-free printable ASCII;
        // Shaping::layouts always reaches the layout branch below.
        if (shaping == Shaping::fast && !style.underline && plain_ascii(text)) {
            shaped = shape_plain(text, size, style);
        }
        // A failed fast attempt yields neither glyphs nor a layout, so the text falls back to a
        // layout. The two attempts never both produce a result.
        if (!shaped.plain() && shaped.layout == nullptr) {
            shaped = shape_layout(text, size, style);
        }
        // The returned reference points into the cache; callers read it while they still hold the
        // mutex.
        return cache.insert(text, size, style, std::move(shaped));
    }

    // One run of glyphs, as a layout of the same text would shape it;
    // empty when the text does not come out as one run in one font with
    // every glyph known.
    ShapedText shape_plain(std::string_view text, double size, const scene::TextStyle& style)
    {
        ShapedText shaped;
        PangoFontDescription* font = font_description(size, style);
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_desc_new(font));
        pango_font_description_free(font);
        const int length = static_cast<int>(text.size());
        // Itemizing splits the text wherever the font or script changes. Exactly one item means
        // one font covers the whole text; otherwise the result stays empty.
        GList* items = pango_itemize(context, text.data(), 0, length, attributes, nullptr);
        pango_attr_list_unref(attributes);
        if (items != nullptr && items->next == nullptr) {
            auto* item = static_cast<PangoItem*>(items->data);
            PangoGlyphString* glyphs = pango_glyph_string_new();
            // PANGO_SHAPE_NONE leaves positions unrounded, matching the context's setting, so the
            // run's advances equal those of a layout of the same text.
            pango_shape_with_flags(text.data() + item->offset, item->length, text.data(), length, &item->analysis, glyphs,
                                   PANGO_SHAPE_NONE);
            shaped = ShapedText::from_glyphs(item->analysis.font, glyphs);
            pango_glyph_string_free(glyphs);
        }
        // Every item in the list is freed, whether or not it was shaped.
        g_list_free_full(items, [](gpointer item) { pango_item_free(static_cast<PangoItem*>(item)); });
        return shaped;
    }

    ShapedText shape_layout(std::string_view text, double size, const scene::TextStyle& style)
    {
        PangoLayout* layout = pango_layout_new(context);
        // Single-paragraph mode keeps any newline on one line instead of starting a new one.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        PangoFontDescription* font = font_description(size, style);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        if (style.underline) {
            PangoAttrList* attributes = pango_attr_list_new();
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
        }
        // pango_layout_set_text needs valid UTF-8; valid_text also removes NUL bytes.
        const std::string valid = valid_text(text);
        pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
        return ShapedText::from_layout(layout);
    }
};

PangoText::PangoText(Shaping shaping, std::size_t byte_bound) : impl_(std::make_unique<Impl>(shaping, byte_bound)) {}

PangoText::~PangoText() = default;

std::shared_ptr<PangoText> PangoText::shared()
{
    // A function-local static is created once, on first use, and thread-safely; every caller
    // shares the same instance and cache.
    static const std::shared_ptr<PangoText> instance = std::make_shared<PangoText>();
    return instance;
}

std::size_t PangoText::cached_texts() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->cache.size();
}

std::size_t PangoText::cached_bytes() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->cache.bytes();
}

double PangoText::measure(std::string_view text, double size, const scene::TextStyle& style) const
{
    // Undrawable text measures 0 and is never shaped or cached.
    if (!drawable(text, size)) {
        return 0;
    }
    std::lock_guard lock(impl_->mutex);
    // With unhinted metrics and unrounded positions the width does not
    // depend on the scale the text is later drawn at.
    return from_pango(impl_->shaped(text, size, style).width);
}

namespace {

// Where a run's first glyph sits: the point Pango would start drawing the
// layout from (through Cairo's current point, as Pango reads it back), on
// the run's baseline. The em box's top lies at the origin; the baseline
// sits below it by the font's ascent share of the size.
Point baseline_start(cairo_t* cr, const scene::TextRun& run, const ShapedText& shaped)
{
    // Example: a layout 11.6 units high with its baseline at 9.3 gives a share of about 0.80. For
    // size 10 the baseline lies 8.0 below origin.y, and the layout's top is moved to 1.3 above
    // origin.y. A zero height falls back to a share of 0.8.
    const double height = from_pango(shaped.height);
    const double layout_baseline = from_pango(shaped.baseline);
    const double ascent_share = height > 0 ? layout_baseline / height : 0.8;
    const double baseline = run.origin.y + run.size * ascent_share;
    cairo_move_to(cr, run.origin.x, baseline - layout_baseline);
    Point start;
    cairo_get_current_point(cr, &start.x, &start.y);
    // The current point is only wanted for its coordinates; clearing the path keeps it from
    // joining later drawing.
    cairo_new_path(cr);
    // Adds the layout baseline back, so start is the baseline point the first glyph is drawn on.
    start.y += static_cast<double>(shaped.baseline) / PANGO_SCALE;
    return start;
}

// The run's glyphs from `start`, as Pango's Cairo renderer places them.
void place_glyphs(const ShapedText& shaped, Point start, std::vector<cairo_glyph_t>& out)
{
    for (const PlacedGlyph& glyph : shaped.glyphs) {
        // Glyph offsets are stored in Pango units relative to the run's start.
        const double x = start.x + static_cast<double>(glyph.x_units) / PANGO_SCALE;
        const double y = glyph.y_units == 0 ? start.y : start.y + static_cast<double>(glyph.y_units) / PANGO_SCALE;
        out.push_back(cairo_glyph_t{glyph.index, x, y});
    }
}

} // namespace

bool PangoText::plain_glyphs(cairo_t* cr, const scene::TextRun& run, GlyphRun& out) const
{
    // Without a vector to append to there is nowhere to put the glyphs, so the call fails before
    // it shapes anything.
    if (!drawable(run.text, run.size) || out.glyphs == nullptr) {
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    const ShapedText& shaped = impl_->shaped(run.text, run.size, run.style);
    if (!shaped.plain()) {
        return false;
    }
    const Point start = baseline_start(cr, run, shaped);
    place_glyphs(shaped, start, *out.glyphs);
    // The added reference belongs to the caller, for example PlacedRun's unique_ptr, and lets the
    // glyphs outlive this lock and any cache eviction.
    out.font = cairo_scaled_font_reference(shaped.scaled_font);
    // The ink rectangle is stored relative to the start point, so the box is offset by start and
    // converted from Pango units.
    out.ink = Rect{start.x + from_pango(shaped.ink.x), start.y + from_pango(shaped.ink.y),
                   start.x + from_pango(shaped.ink.x + shaped.ink.width),
                   start.y + from_pango(shaped.ink.y + shaped.ink.height)};
    return true;
}

void PangoText::draw(cairo_t* cr, const scene::TextRun& run) const
{
    if (!drawable(run.text, run.size)) {
        return;
    }
    std::lock_guard lock(impl_->mutex);
    // save and restore bracket the run's transform and colour so they do not leak into the
    // caller's later drawing.
    cairo_save(cr);
    // Transform fields are mapped into cairo_matrix_t's order xx, yx, xy, yy, x0, y0.
    const cairo_matrix_t matrix{run.transform.xx, run.transform.yx, run.transform.xy,
                                run.transform.yy, run.transform.dx, run.transform.dy};
    cairo_transform(cr, &matrix);
    const ShapedText& shaped = impl_->shaped(run.text, run.size, run.style);
    cairo_set_source_rgba(cr, run.color.r, run.color.g, run.color.b, run.color.a);
    if (shaped.plain()) {
        std::vector<cairo_glyph_t> glyphs;
        place_glyphs(shaped, baseline_start(cr, run, shaped), glyphs);
        cairo_set_scaled_font(cr, shaped.scaled_font);
        // One Cairo call draws the whole run with the cached scaled font, without building a
        // layout.
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    } else {
        // The context keeps the identity matrix: with unhinted metrics a
        // layout's glyph positions scale linearly, so Cairo's matrix alone
        // places them, and cached layouts stay shaped from frame to frame.
        const double height = from_pango(shaped.height);
        const double layout_baseline = from_pango(shaped.baseline);
        const double ascent_share = height > 0 ? layout_baseline / height : 0.8;
        const double baseline = run.origin.y + run.size * ascent_share;
        cairo_move_to(cr, run.origin.x, baseline - layout_baseline);
        pango_cairo_show_layout(cr, shaped.layout);
    }
    cairo_restore(cr);
}

TextRenderer make_text_renderer() { return TextRenderer(PangoText::shared()); }

bool add_font_file(const std::filesystem::path& path)
{
    FcConfig* config = FcConfigGetCurrent();
    // The font is added to fontconfig's current configuration; a missing configuration returns
    // false.
    return config != nullptr
        && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

} // namespace varo_ui::text_render
