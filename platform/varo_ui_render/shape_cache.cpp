/*
 * Builds shaped texts from Pango glyph strings or layouts and keeps them between frames in a
 * two-generation cache. ShapedText holds a reference to its font or owns its layout, and hands
 * these on when moved, so a cached entry keeps its font alive while the font's scaled font is
 * drawn with. ShapeCache::find looks in the current map, then in the previous one, and moves a hit
 * from the previous one back into the current one. Both that move and insert call make_room first,
 * which may turn the current map into the previous one and drop the old previous map. The byte
 * counts are estimates from footprint, kept per generation beside the maps.
 */
#include "varo_ui_render/shape_cache.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace varo_ui::text_render {

ShapedText::~ShapedText() { release(); }

// Members start out null, so the release inside the assignment frees nothing here.
ShapedText::ShapedText(ShapedText&& other) noexcept { *this = std::move(other); }

ShapedText& ShapedText::operator=(ShapedText&& other) noexcept
{
    // Without this guard, a self-move would release the font and layout and then take back the
    // nulls.
    if (this != &other) {
        release();
        width = other.width;
        baseline = other.baseline;
        height = other.height;
        ink = other.ink;
        // The exchange leaves `other` holding nulls, so its destructor does not unref the
        // references now held here.
        font = std::exchange(other.font, nullptr);
        scaled_font = std::exchange(other.scaled_font, nullptr);
        glyphs = std::move(other.glyphs);
        layout = std::exchange(other.layout, nullptr);
    }
    return *this;
}

void ShapedText::release()
{
    if (font != nullptr) {
        g_object_unref(font);
        font = nullptr;
    }
    // The scaled font is not unreffed, because it belongs to `font` and is only valid while that
    // reference is held.
    scaled_font = nullptr;
    if (layout != nullptr) {
        g_object_unref(layout);
        layout = nullptr;
    }
}

ShapedText ShapedText::from_glyphs(PangoFont* font, PangoGlyphString* glyphs)
{
    ShapedText shaped;
    // A non-Cairo font gives a default ShapedText, so plain() is false and it has no glyphs.
    if (font == nullptr || !PANGO_IS_CAIRO_FONT(font)) {
        return shaped;
    }
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    if (scaled == nullptr || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        return shaped;
    }
    // Positions as Pango's Cairo renderer computes them: empty glyphs take
    // room but draw nothing; a missing glyph would draw a box, which only
    // Pango's own drawing does.
    int x_position = 0;
    // Example: widths 500 (A), 300 (empty), 600 (B) place A at 0 and B at 800; each glyph's
    // x_offset is added to its own position only.
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& info = glyphs->glyphs[i];
        if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) {
            // A fresh empty result is returned, so glyphs collected before the missing one are
            // discarded.
            return ShapedText{};
        }
        if (info.glyph != PANGO_GLYPH_EMPTY) {
            shaped.glyphs.push_back(PlacedGlyph{info.glyph, x_position + info.geometry.x_offset, info.geometry.y_offset});
        }
        x_position += info.geometry.width;
    }
    PangoRectangle logical{};
    pango_glyph_string_extents(glyphs, font, &shaped.ink, &logical);
    shaped.width = pango_glyph_string_get_width(glyphs);
    // logical.y is the line's top relative to the baseline (negative above it), so a y of -12000
    // gives a baseline 12000 units below the top.
    shaped.baseline = -logical.y;
    shaped.height = logical.height;
    // Its own reference keeps the font, and with it `scaled`, alive after the caller lets go;
    // release() drops it.
    shaped.font = PANGO_FONT(g_object_ref(font));
    shaped.scaled_font = scaled;
    return shaped;
}

ShapedText ShapedText::from_layout(PangoLayout* layout)
{
    ShapedText shaped;
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    shaped.width = logical.width;
    shaped.height = logical.height;
    shaped.baseline = pango_layout_get_baseline(layout);
    // No reference is added: the caller's reference becomes this object's and is unreffed in
    // release().
    shaped.layout = layout;
    return shaped;
}

std::size_t ShapeCache::Hash::operator()(const KeyView& key) const noexcept
{
    // The size is hashed by its bit pattern, and the style is packed into one word: weight in the
    // low bits, with monospace, italic and underline at bits 8 to 10.
    std::size_t hash = std::hash<std::string_view>{}(key.text);
    const auto mix = [&hash](std::uint64_t value) { hash ^= value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2); };
    mix(std::bit_cast<std::uint64_t>(key.size));
    mix(static_cast<std::uint64_t>(key.style.weight) | (key.style.monospace ? 0x100u : 0u)
        | (key.style.italic ? 0x200u : 0u) | (key.style.underline ? 0x400u : 0u));
    return hash;
}

std::size_t ShapeCache::footprint(std::string_view text, const ShapedText& shaped)
{
    // A layout keeps the text with its glyphs, clusters and break
    // attributes: a few dozen bytes a character.
    constexpr std::size_t layout_bytes_per_byte = 40;
    // Example: a 10-byte plain text with 10 glyphs counts sizeof(Key) + sizeof(ShapedText) + 74 +
    // 10 * sizeof(PlacedGlyph); with a layout instead, 1024 + 400 more.
    std::size_t bytes = sizeof(Key) + sizeof(ShapedText) + 64 + text.size();
    bytes += shaped.glyphs.size() * sizeof(PlacedGlyph);
    if (shaped.layout != nullptr) {
        bytes += 1024 + text.size() * layout_bytes_per_byte;
    }
    return bytes;
}

const ShapedText* ShapeCache::find(std::string_view text, double size, const scene::TextStyle& style)
{
    const KeyView key{text, size, style};
    // A hit in the current generation changes no byte counts.
    if (const auto found = current_.find(key); found != current_.end()) {
        return &found->second;
    }
    const auto aged = previous_.find(key);
    if (aged == previous_.end()) {
        return nullptr;
    }
    // Still in use: back into the current generation.
    Map::node_type node = previous_.extract(aged);
    // The text and result are unchanged since insert, so this recomputes the bytes added then; min
    // keeps the count from wrapping below zero.
    const std::size_t bytes = footprint(node.key().text, node.mapped());
    previous_bytes_ -= std::min(previous_bytes_, bytes);
    // The node is already out of `previous_`, so a new generation started here cannot drop it.
    make_room(bytes);
    current_bytes_ += bytes;
    return &current_.insert(std::move(node)).position->second;
}

const ShapedText& ShapeCache::insert(std::string_view text, double size, const scene::TextStyle& style, ShapedText shaped)
{
    const std::size_t bytes = footprint(text, shaped);
    make_room(bytes);
    current_bytes_ += bytes;
    // Only here is the text copied into an owned string; lookups compare views.
    return current_.insert_or_assign(Key{std::string(text), size, style}, std::move(shaped)).first->second;
}

void ShapeCache::make_room(std::size_t adding)
{
    // Example: with generation_texts_ 2, a third text starts a new generation however few bytes it
    // adds; a single text larger than generation_bytes_ also starts one, and still goes into the
    // now empty map.
    if (current_.size() < generation_texts_ && current_bytes_ + adding <= generation_bytes_) {
        return;
    }
    // The old previous map is destroyed here, which releases its fonts and layouts.
    previous_ = std::move(current_);
    previous_bytes_ = current_bytes_;
    // A moved-from map is reset explicitly, so the new generation starts empty.
    current_ = Map{};
    current_bytes_ = 0;
}

void ShapeCache::clear()
{
    current_.clear();
    previous_.clear();
    current_bytes_ = 0;
    previous_bytes_ = 0;
}

} // namespace varo_ui::text_render
