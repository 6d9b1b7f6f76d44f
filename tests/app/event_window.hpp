#pragma once
// The sample workbook laid out and drawn in a window of a given size (with
// the fixed-width text, so positions are plain arithmetic), and events sent
// to it as the platform sends them.

#include "app/document_changes.hpp"
#include "app/sheet_tabs.hpp"
#include "app/zellix_app.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/theme.hpp"

#include <string>
#include <utility>
#include <vector>

namespace zellix::app_test {

struct EventWindow {
    ZellixApp app;
    automerge::Document doc;
    // What a command that changes the document is given.
    DocumentChanges changes{app, doc};
    varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
    varo_ui::text_render::TextRenderer text = varo_ui::text_render::TextRenderer::fixed_width();
    varo_ui::Size size{1280, 800};

    explicit EventWindow(varo_ui::Size window = {1280, 800}) : size(window)
    {
        app.persistence.screenshot_mode = true;
        app.poll(doc);
        app.poll(doc);
        frame();
    }
    void frame()
    {
        varo_ui::scene::Scene scene;
        const varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();
        varo_ui::frame::compose(app, varo_ui::frame::FrameInputs{size, 1, theme, text, presence, {}}, scene);
    }
    bool send(const varo_ui::events::Event& event, varo_ui::events::Modifiers modifiers = {}, double scale = 1)
    {
        return app.handle_event(doc, event, modifiers, scale);
    }
    bool key(varo_ui::events::Key which, std::string typed = {}, varo_ui::events::Modifiers modifiers = {})
    {
        varo_ui::events::KeyEvent event;
        event.key = std::move(which);
        event.text = std::move(typed);
        return send(event, modifiers);
    }
    bool named(varo_ui::events::NamedKey which, varo_ui::events::Modifiers modifiers = {})
    {
        return key(varo_ui::events::Key::named(which), {}, modifiers);
    }
    void type(const std::string& typed)
    {
        for (const char c : typed) {
            key(varo_ui::events::Key::character(std::string(1, c)), std::string(1, c));
        }
    }
    bool press(varo_ui::Point at, varo_ui::events::PointerButton button = varo_ui::events::PointerButton::primary,
               varo_ui::events::Modifiers modifiers = {})
    {
        return send(varo_ui::events::PointerButtonEvent{button, true, at, 1}, modifiers);
    }
    bool release(varo_ui::Point at, varo_ui::events::PointerButton button = varo_ui::events::PointerButton::primary)
    {
        return send(varo_ui::events::PointerButtonEvent{button, false, at, 1});
    }
    void click(varo_ui::Point at, varo_ui::events::Modifiers modifiers = {})
    {
        press(at, varo_ui::events::PointerButton::primary, modifiers);
        release(at);
    }
    // A command of the tab menu on sheet `index`, as a press on its row runs it.
    void tab_command(std::uint64_t index, TabCommand command, std::uint32_t value)
    {
        sheet_tab_command(app.chrome, app.grid, app.view, changes, index, command, value);
    }
    std::string stored(std::uint32_t col, std::uint32_t row, std::uint64_t sheet = 0) const
    {
        const SheetContents contents = read_sheet_contents(doc, *doc_existing_sheet_map(doc, sheet), sheet);
        const std::string* raw = contents.raw.find({col, row});
        return raw != nullptr ? *raw : std::string();
    }
    // The sheet names in the document, in tab order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (std::uint64_t i = 0; i < doc_sheet_count_existing(doc); ++i) {
            found.push_back(read_sheet_contents(doc, *doc_existing_sheet_map(doc, i), i).name);
        }
        return found;
    }
};

} // namespace zellix::app_test
