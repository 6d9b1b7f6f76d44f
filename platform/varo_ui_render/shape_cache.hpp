#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "varo_ui/scene.hpp"

// Shaped texts kept between frames, keyed by text, size and style.
namespace varo_ui::text_render {

// One glyph of a plain run: its index in the font and its offset from the
// run's start on the baseline, in Pango units.
struct PlacedGlyph {
    unsigned long index = 0;
    int x_units = 0;
    int y_units = 0;
};

// A text shaped once: its width, the line's baseline and height, and
// either one run of glyphs in one font (a plain text) or the Pango layout
// it is drawn with. Holds references to the font or the layout.
class ShapedText {
public:
    ShapedText() = default;
    ~ShapedText();
    ShapedText(ShapedText&& other) noexcept;
    ShapedText& operator=(ShapedText&& other) noexcept;
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;

    // A plain run from shaped glyphs; empty when a glyph is missing from
    // the font or the font has no Cairo face.
    static ShapedText from_glyphs(PangoFont* font, PangoGlyphString* glyphs);
    // Takes over `layout`.
    static ShapedText from_layout(PangoLayout* layout);

    bool plain() const noexcept { return scaled_font != nullptr; }

    // In Pango units.
    int width = 0;
    int baseline = 0;
    int height = 0;
    // The ink of a plain run, relative to its start on the baseline.
    PangoRectangle ink{};
    // A plain run: its font (Cairo's, owned by `font`) and glyphs.
    PangoFont* font = nullptr;
    cairo_scaled_font_t* scaled_font = nullptr;
    std::vector<PlacedGlyph> glyphs;
    PangoLayout* layout = nullptr;

private:
    void release();
};

// A map from (text, size, style) to shaped texts in two generations: when
// the current generation holds `generation_texts` texts or about
// `generation_bytes` bytes, the previous one is dropped and the current one
// becomes the previous. A text found in the previous generation moves back
// into the current one, so texts in use (a window's worth of cells) stay
// while texts no longer drawn age out, and the cache never holds more than
// twice a generation. Lookups take the text as a view: finding a cached
// text allocates nothing.
class ShapeCache {
public:
    ShapeCache(std::size_t generation_texts, std::size_t generation_bytes)
        : generation_texts_(generation_texts == 0 ? 1 : generation_texts), generation_bytes_(generation_bytes)
    {
    }

    const ShapedText* find(std::string_view text, double size, const scene::TextStyle& style);
    const ShapedText& insert(std::string_view text, double size, const scene::TextStyle& style, ShapedText shaped);
    std::size_t size() const noexcept { return current_.size() + previous_.size(); }
    // About how much memory the cached texts take.
    std::size_t bytes() const noexcept { return current_bytes_ + previous_bytes_; }
    void clear();

    // About how much memory one cached text takes.
    static std::size_t footprint(std::string_view text, const ShapedText& shaped);

private:
    struct Key {
        std::string text;
        double size = 0;
        scene::TextStyle style;
    };
    struct KeyView {
        std::string_view text;
        double size = 0;
        scene::TextStyle style;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& key) const noexcept;
        std::size_t operator()(const Key& key) const noexcept { return (*this)(KeyView{key.text, key.size, key.style}); }
    };
    struct Equal {
        using is_transparent = void;
        static KeyView view(const Key& key) { return {key.text, key.size, key.style}; }
        static const KeyView& view(const KeyView& key) { return key; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept
        {
            const KeyView& x = view(a);
            const KeyView& y = view(b);
            return x.size == y.size && x.style == y.style && x.text == y.text;
        }
    };
    using Map = std::unordered_map<Key, ShapedText, Hash, Equal>;

    // Starts a new generation when the current one is full, before `adding`
    // more bytes go in.
    void make_room(std::size_t adding);

    std::size_t generation_texts_;
    std::size_t generation_bytes_;
    Map current_;
    Map previous_;
    std::size_t current_bytes_ = 0;
    std::size_t previous_bytes_ = 0;
};

} // namespace varo_ui::text_render
