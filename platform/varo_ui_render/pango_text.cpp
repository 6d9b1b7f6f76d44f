#include "varo_ui_render/pango_text.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace varo_ui::text_render {
namespace {

// Cached layouts and widths are dropped whole when a cache grows past this.
constexpr std::size_t cache_limit = 4096;
constexpr double max_text_size = 4096;

struct LayoutKey {
    std::string text;
    double size;
    scene::TextStyle style;

    bool operator<(const LayoutKey& other) const
    {
        return std::tie(text, size, style.weight, style.monospace, style.italic, style.underline)
            < std::tie(other.text, other.size, other.style.weight, other.style.monospace, other.style.italic,
                       other.style.underline);
    }
};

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
    return PANGO_WEIGHT_NORMAL;
}

// Valid UTF-8 for Pango: invalid bytes become U+FFFD and NUL bytes a space.
std::string valid_text(std::string_view text)
{
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(fixed);
    g_free(fixed);
    if (out.size() < text.size()) {
        // g_utf8_make_valid stops at a NUL byte; keep the rest readable.
        out.clear();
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

cairo_font_options_t* fixed_font_options()
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    return options;
}

} // namespace

struct PangoText::Impl {
    std::mutex mutex;
    PangoFontMap* font_map = nullptr;
    PangoContext* context = nullptr;
    cairo_font_options_t* options = nullptr;
    // Shaped layouts by text and font; they stay valid while the context's
    // scale is unchanged (translations do not invalidate them).
    std::map<LayoutKey, PangoLayout*> layouts;
    std::map<LayoutKey, double> widths;

    Impl()
    {
        font_map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map), 72.0);
        context = pango_font_map_create_context(font_map);
        options = fixed_font_options();
        pango_cairo_context_set_font_options(context, options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }

    ~Impl()
    {
        drop_layouts();
        g_object_unref(context);
        g_object_unref(font_map);
        cairo_font_options_destroy(options);
    }

    void drop_layouts()
    {
        for (auto& [key, layout] : layouts) {
            g_object_unref(layout);
        }
        layouts.clear();
    }

    PangoLayout* layout_for(const LayoutKey& key)
    {
        const auto found = layouts.find(key);
        if (found != layouts.end()) {
            return found->second;
        }
        if (layouts.size() >= cache_limit) {
            drop_layouts();
        }
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, key.style.monospace ? "DejaVu Sans Mono" : "DejaVu Sans");
        pango_font_description_set_weight(font, pango_weight(key.style.weight));
        pango_font_description_set_style(font, key.style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(font, key.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        if (key.style.underline) {
            PangoAttrList* attributes = pango_attr_list_new();
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
        }
        const std::string text = valid_text(key.text);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        layouts.emplace(key, layout);
        return layout;
    }
};

PangoText::PangoText() : impl_(std::make_unique<Impl>()) {}

PangoText::~PangoText() = default;

std::shared_ptr<PangoText> PangoText::shared()
{
    static const std::shared_ptr<PangoText> instance = std::make_shared<PangoText>();
    return instance;
}

double PangoText::measure(std::string_view text, double size, const scene::TextStyle& style) const
{
    if (text.empty() || !std::isfinite(size) || size <= 0 || size > max_text_size
        || text.size() > static_cast<std::size_t>(G_MAXINT / 2)) {
        return 0;
    }
    std::lock_guard lock(impl_->mutex);
    LayoutKey key{std::string(text), size, style};
    const auto cached = impl_->widths.find(key);
    if (cached != impl_->widths.end()) {
        return cached->second;
    }
    // The width of the very layout the text is drawn with; with unhinted
    // metrics and unrounded positions it does not depend on the scale.
    PangoRectangle logical{};
    pango_layout_get_extents(impl_->layout_for(key), nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    if (impl_->widths.size() >= cache_limit) {
        impl_->widths.clear();
    }
    impl_->widths.emplace(std::move(key), width);
    return width;
}

void PangoText::draw(cairo_t* cr, const scene::TextRun& run) const
{
    if (run.text.empty() || !std::isfinite(run.size) || run.size <= 0 || run.size > max_text_size
        || run.text.size() > static_cast<std::size_t>(G_MAXINT / 2)) {
        return;
    }
    std::lock_guard lock(impl_->mutex);
    cairo_save(cr);
    const cairo_matrix_t matrix{run.transform.xx, run.transform.yx, run.transform.xy,
                                run.transform.yy, run.transform.dx, run.transform.dy};
    cairo_transform(cr, &matrix);

    // The context keeps the identity matrix: with unhinted metrics a
    // layout's glyph positions scale linearly, so Cairo's matrix alone
    // places them, and cached layouts stay shaped from frame to frame.
    PangoLayout* layout = impl_->layout_for(LayoutKey{run.text, run.size, run.style});

    // The em box's top lies at the origin: the baseline sits below it by
    // the font's ascent share of the size.
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    const double layout_height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double layout_baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double ascent_share = layout_height > 0 ? layout_baseline / layout_height : 0.8;
    const double baseline = run.origin.y + run.size * ascent_share;

    cairo_set_source_rgba(cr, run.color.r, run.color.g, run.color.b, run.color.a);
    cairo_move_to(cr, run.origin.x, baseline - layout_baseline);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

TextRenderer make_text_renderer() { return TextRenderer(PangoText::shared()); }

bool add_font_file(const std::filesystem::path& path)
{
    FcConfig* config = FcConfigGetCurrent();
    return config != nullptr
        && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

} // namespace varo_ui::text_render
