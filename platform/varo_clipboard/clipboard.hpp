#pragma once

#include <optional>
#include <string>
#include <string_view>

// The clipboard for plain text. While SDL's video subsystem runs (the
// application's window is up) this is the desktop's clipboard, which SDL
// speaks on X11 and Wayland alike; otherwise (screenshots, tests, anything
// without a window) it is a store inside the process, so such runs never
// read or write the user's clipboard. Call from the thread that runs SDL's
// video subsystem.
namespace varo_ui::text_selection {

enum class ClipboardBackend { desktop, in_process };

// Puts `text` on the clipboard. The desktop clipboard carries C strings:
// text after a NUL character does not reach it.
void clipboard_copy(std::string_view text);

// The clipboard's text; absent when it holds none (or an empty text).
std::optional<std::string> clipboard_paste();

// The clipboard that copy and paste use now.
ClipboardBackend clipboard_backend();

// Keeps copy and paste on the in-process store even while SDL's video runs
// (screenshot mode renders with a window of its own), or lets them use the
// desktop clipboard again.
void force_in_process_clipboard(bool force);

} // namespace varo_ui::text_selection
