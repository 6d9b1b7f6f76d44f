// The window as assistive technology sees it.

#include "app/zellix_app.hpp"

namespace zellix {

varo_ui::a11y::AccessNode ZellixApp::build_access_tree() const
{
    return varo_ui::a11y::AccessNode(varo_ui::a11y::Role::application);
}

} // namespace zellix
