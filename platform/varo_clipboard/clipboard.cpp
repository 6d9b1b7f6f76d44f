/*
 * Chooses between SDL's desktop clipboard and a mutex-guarded string in the process each time copy
 * or paste runs. A change to the forced flag or to SDL's video state therefore takes effect on the
 * next call.
 */
#include "varo_clipboard/clipboard.hpp"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace varo_ui::text_selection {
namespace {

// Atomic, so the flag can be read and set without a lock.
std::atomic<bool> in_process_forced{false};

struct InProcessStore {
    std::mutex mutex;
    std::string text;
};

// A function-local static, built on first use; its mutex guards text against concurrent copy and
// paste.
InProcessStore& in_process_store()
{
    static InProcessStore store;
    return store;
}

} // namespace

ClipboardBackend clipboard_backend()
{
    if (in_process_forced.load() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return ClipboardBackend::in_process;
    }
    return ClipboardBackend::desktop;
}

void force_in_process_clipboard(bool force) { in_process_forced.store(force); }

void clipboard_copy(std::string_view text)
{
    switch (clipboard_backend()) {
    case ClipboardBackend::desktop:
        // SDL takes a NUL-terminated string, which the temporary std::string provides.
        SDL_SetClipboardText(std::string(text).c_str());
        return;
    case ClipboardBackend::in_process: {
        InProcessStore& store = in_process_store();
        std::lock_guard lock(store.mutex);
        store.text.assign(text);
        return;
    }
    }
}

std::optional<std::string> clipboard_paste()
{
    switch (clipboard_backend()) {
    case ClipboardBackend::desktop: {
        if (SDL_HasClipboardText() == SDL_FALSE) {
            return std::nullopt;
        }
        char* text = SDL_GetClipboardText();
        if (text == nullptr) {
            return std::nullopt;
        }
        std::string copy(text);
        // SDL hands out its own buffer, which must be released with SDL_free; this happens only
        // after its text is copied.
        SDL_free(text);
        return copy.empty() ? std::nullopt : std::optional<std::string>(std::move(copy));
    }
    case ClipboardBackend::in_process: {
        InProcessStore& store = in_process_store();
        std::lock_guard lock(store.mutex);
        return store.text.empty() ? std::nullopt : std::optional<std::string>(store.text);
    }
    }
    return std::nullopt;
}

} // namespace varo_ui::text_selection
