#pragma once
// Stand-ins for the platform widgets the window uses (the command palette,
// the status bubble, the editable label of a tab rename, the text input of
// the name box) and for the internal clipboard, until the real ones are
// built in. Each keeps the field's place and its initial state.

#include <chrono>
#include <optional>

namespace zellix {

// The command palette, built empty; closed.
struct CommandPaletteSlot {
    bool open = false;
};

struct EditableLabelSlot {};

struct TextInputSlot {};

// The internal clipboard of copied cells.
struct CellClipboardSlot {};

// The status bubble: holds how long a poked line stays shown and when it
// was poked; shows nothing at start.
struct StatusBubbleSlot {
    using Clock = std::chrono::steady_clock;

    std::chrono::nanoseconds duration = std::chrono::seconds(1) + std::chrono::nanoseconds(900'000'000);
    std::optional<Clock::time_point> poked_at;

    void poke(Clock::time_point now) { poked_at = now; }
    bool needs_frame(Clock::time_point now) const { return poked_at && now - *poked_at < duration; }
};

} // namespace zellix
