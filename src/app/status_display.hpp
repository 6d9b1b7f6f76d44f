#pragma once
// StatusDisplay: what the window shows of the status: the status line about
// the active cell, the pill that carries it and when it fades, and whether
// the loading card is forced on (screenshots). The status message itself
// is the persistence part's.

#include "varo_ui_widgets/status_bubble.hpp"

#include <string>

namespace zellix {

struct StatusDisplay {
    // The active cell's status text; empty when there is nothing to say.
    std::string line;
    varo_ui::status_bubble::StatusBubble bubble{varo_ui::status_bubble::default_hold};
    // The pill stays shown, whatever the pointer does, once a change poked it.
    bool pill_shown = false;
    // The loading card is drawn even when the workbook is open.
    bool loading_shown = false;
};

} // namespace zellix
