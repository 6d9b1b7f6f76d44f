/*
 * Builds the three preset themes, which differ only in name and colours. Their text sizes and
 * radii keep the defaults declared in TextSizes and Radii. with_text_scale copies any theme and
 * multiplies only its four text sizes by a bounded factor; name, colours and radii are carried
 * over unchanged.
 */
#include "varo_ui/theme.hpp"

#include <algorithm>
#include <cmath>

namespace varo_ui::theme {

Theme Theme::dark()
{
    Theme theme;
    theme.name = "dark";
    // Designated initializers must follow the member order of ThemeColors. All ten roles are
    // given, so no colour is left default-constructed.
    theme.colors = ThemeColors{
        .canvas = Color::from_hex(0x1E1F22),
        .header = Color::from_hex(0x2B2D31),
        .raised = Color::from_hex(0x34373D),
        .control = Color::from_hex(0x4A4E57),
        .accent = Color::from_hex(0x4C8DF6),
        .text = Color::from_hex(0xE6E8EB),
        .muted_text = Color::from_hex(0x9AA0A8),
        .secondary_text = Color::from_hex(0xB8BDC4),
        .error = Color::from_hex(0xF2696B),
        .border = Color::from_hex(0x43474F),
    };
    return theme;
}

Theme Theme::light()
{
    Theme theme;
    theme.name = "light";
    theme.colors = ThemeColors{
        .canvas = Color::from_hex(0xFFFFFF),
        .header = Color::from_hex(0xF3F4F6),
        .raised = Color::from_hex(0xFFFFFF),
        .control = Color::from_hex(0xC4C9D0),
        .accent = Color::from_hex(0x2F6FEB),
        .text = Color::from_hex(0x1F2328),
        .muted_text = Color::from_hex(0x6B7280),
        .secondary_text = Color::from_hex(0x4B5563),
        .error = Color::from_hex(0xD1242F),
        .border = Color::from_hex(0xD0D5DC),
    };
    return theme;
}

Theme Theme::high_contrast()
{
    Theme theme;
    // The name is hyphenated, unlike the field-style names of the other presets.
    theme.name = "high-contrast";
    theme.colors = ThemeColors{
        .canvas = Color::from_hex(0x000000),
        .header = Color::from_hex(0x101010),
        .raised = Color::from_hex(0x1A1A1A),
        .control = Color::from_hex(0xD0D0D0),
        .accent = Color::from_hex(0xFFD400),
        .text = Color::from_hex(0xFFFFFF),
        .muted_text = Color::from_hex(0xE0E0E0),
        .secondary_text = Color::from_hex(0xF0F0F0),
        .error = Color::from_hex(0xFF7070),
        .border = Color::from_hex(0xFFFFFF),
    };
    return theme;
}

Theme Theme::with_text_scale(double scale) const
{
    // For example, 2 makes body 13 into 26, 10 is clamped to 4 (body 52), 0.1 is clamped to 0.5
    // (body 6.5), and NaN leaves every size unchanged.
    const double factor = std::isfinite(scale) ? std::clamp(scale, 0.5, 4.0) : 1.0;
    // A copy, so the theme it is called on keeps its sizes. Radii are not scaled.
    Theme scaled = *this;
    scaled.text.small *= factor;
    scaled.text.body *= factor;
    scaled.text.large *= factor;
    scaled.text.card_button *= factor;
    return scaled;
}

} // namespace varo_ui::theme
