/*
 * The default opener ignores the application id and returns a default-constructed document.
 */
#include "varo_ui/persist.hpp"

namespace varo_ui::persist {

automerge::Document open(std::string_view) { return automerge::Document{}; }

} // namespace varo_ui::persist
