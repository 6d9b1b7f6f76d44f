#pragma once

#include <cstdlib>
#include <string>

namespace ui_probe {

// The fontconfig file that pins the tests' fonts, beside the tests.
inline std::string pinned_fonts_file(const std::string& source_dir)
{
    return source_dir + "/tests/platform/fonts/fonts.conf";
}

// Makes this process use only the pinned fonts; call before any text is
// measured.
inline void pin_fonts(const std::string& source_dir)
{
    ::setenv("FONTCONFIG_FILE", pinned_fonts_file(source_dir).c_str(), 1);
}

} // namespace ui_probe
