#include "app/annotation_commands.hpp"

namespace zellix {

void handle_annotation_action(ZellixApp& app, automerge::Document&, AnnotationAction) { app.redraw = true; }

} // namespace zellix
