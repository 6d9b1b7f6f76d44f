// Automation presses the window's controls by their ids.

#include "app/zellix_app.hpp"

namespace zellix {

bool ZellixApp::activate_control(automerge::Document&, std::string_view, varo_ui::app::ActivationKind)
{
    return false;
}

} // namespace zellix
