#pragma once

#include <string>

#include "varo_ui/color.hpp"

// The platform's look: colours by role, text sizes and corner radii, in
// logical units.
namespace varo_ui::theme {

struct ThemeColors {
    Color canvas;         // window and editing backgrounds
    Color header;         // bars, bands, buttons at rest
    Color raised;         // menus and panels above the canvas
    Color control;        // scrollbar thumbs and other handles
    Color accent;         // selection, focus, primary actions
    Color text;           // body text
    Color muted_text;     // secondary labels
    Color secondary_text; // longer secondary texts (comment bodies, hints)
    Color error;          // errors and destructive actions
    Color border;         // outlines and separators

    bool operator==(const ThemeColors&) const = default;
};

struct TextSizes {
    double small = 12;
    double body = 13;
    double large = 18;
    double card_button = 11;

    bool operator==(const TextSizes&) const = default;
};

struct Radii {
    double corner = 6; // buttons, boxes, tabs
    double menu = 8;
    double panel = 12;

    bool operator==(const Radii&) const = default;
};

struct Theme {
    std::string name;
    ThemeColors colors;
    TextSizes text;
    Radii radius;

    static Theme dark();
    static Theme light();
    static Theme high_contrast();

    // The same theme with every text size multiplied by `scale`; a scale
    // that is not finite counts as 1, others are clamped to 0.5 to 4.
    Theme with_text_scale(double scale) const;

    bool operator==(const Theme&) const = default;
};

} // namespace varo_ui::theme
