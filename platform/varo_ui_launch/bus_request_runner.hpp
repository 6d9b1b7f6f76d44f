#pragma once

#include "varo_a11y_bus/bus_requests.hpp"
#include "varo_ui/app_runtime.hpp"

namespace varo_ui::launch {

// Carries out a request from the accessibility bus on the application's
// thread, the way a user would: a control with an id is pressed through
// the application's control activation (a switch toggled); a cell is
// clicked at its centre, which makes it the active cell; an input that
// takes the focus is opened; an input's text is replaced by opening it,
// selecting all its text and typing the new one. Answers whether it was
// handled: a node the application gives no keyboard focus to, a cell
// outside the window and a control the application does not know answer
// false.
bool run_bus_request(app::App& app, const a11y::bus::BusRequest& request);

} // namespace varo_ui::launch
