#pragma once
// What the buttons of the chart and comment cards do.

#include "app/hit_boxes.hpp"
#include "app/zellix_app.hpp"

namespace zellix {

// Reveals, edits (through the palette's prompt), deletes, replies to or
// resolves an annotation of the active sheet; refreshes and redraws.
void handle_annotation_action(ZellixApp& app, automerge::Document& document, AnnotationAction action);

} // namespace zellix
