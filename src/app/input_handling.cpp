// The window's input. So far: the clipboard shortcuts.

#include "app/clipboard_commands.hpp"
#include "app/zellix_app.hpp"

#include <string>

namespace zellix {

namespace {

// The character of a key press with the shortcut modifier, lower-cased;
// empty for anything else.
std::string shortcut_character(const varo_ui::events::Event& event, const varo_ui::events::Modifiers& modifiers)
{
    const auto* key = std::get_if<varo_ui::events::KeyEvent>(&event);
    if (key == nullptr || key->state == varo_ui::events::KeyState::released || key->composing
        || !modifiers.shortcut()) {
        return {};
    }
    const std::string* character = key->key.character();
    if (character == nullptr || character->size() != 1) {
        return {};
    }
    const char c = (*character)[0];
    return std::string(1, c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

} // namespace

bool ZellixApp::handle_event(automerge::Document& document, const varo_ui::events::Event& event,
                             const varo_ui::events::Modifiers& modifiers, double /*window_scale*/)
{
    if (!workbook_open || grid.editor) {
        return false;
    }
    const std::string shortcut = shortcut_character(event, modifiers);
    if (shortcut == "c" || shortcut == "x") {
        copy_selection(*this, shortcut == "x");
        return true;
    }
    if (shortcut == "v") {
        paste_clipboard(*this, document);
        return true;
    }
    return false;
}

} // namespace zellix
