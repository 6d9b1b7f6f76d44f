#pragma once

#include <string>
#include <string_view>

namespace varo_ui {

// Appends `text` in double quotes with '"' and '\' escaped by a backslash
// and control bytes written as \xNN, so the result stays on one line.
void append_quoted(std::string& out, std::string_view text);

} // namespace varo_ui
