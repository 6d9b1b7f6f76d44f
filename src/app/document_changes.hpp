#pragma once
// What a command may ask of the application beyond the parts it is given:
// have the document take an action, bring what the application read from
// the document up to date, and tell the user. A command that changes the
// workbook takes the parts it reads or changes itself (the grid, the view,
// the chrome) and this, never the whole application.
//
// The view and grid a command holds are the application's own: after
// `refresh` they show the document as it now is.

#include "actions/zellix_action.hpp"
#include "automerge/document.hpp"

#include <string>

namespace zellix {

class ZellixApp;

class DocumentChanges {
public:
    DocumentChanges(ZellixApp& app, automerge::Document& document) noexcept : app_(app), document_(document) {}

    automerge::Document& document() const noexcept { return document_; }

    // Describes the action and has the platform apply it. A refusal changes
    // nothing and its own text goes to the status line. Returns whether the
    // document took it.
    bool apply(ZellixAction action);
    // Brings the caches (the workbook view, the grid's cells, the search
    // catalog) up to date with the document.
    void refresh();
    // `apply`, then `refresh` when the document took it.
    bool apply_and_refresh(ZellixAction action);
    // Puts the text on the status line and asks for the window to be drawn
    // again.
    void say(std::string text);

private:
    ZellixApp& app_;
    automerge::Document& document_;
};

} // namespace zellix
