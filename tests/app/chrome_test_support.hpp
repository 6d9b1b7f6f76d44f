#pragma once
// The window's chrome under test: an open application over the sample
// workbook (no files, no threads), laid out and drawn as one frame of a
// window of a chosen size and scale, with the fixed-width text renderer.

#include "app/document_changes.hpp"
#include "app/zellix_app.hpp"
#include "automerge/document.hpp"
#include "base/a1.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zellix::chrome_test {

inline const varo_ui::theme::Theme& theme()
{
    static const varo_ui::theme::Theme dark = varo_ui::theme::Theme::dark();
    return dark;
}

inline const varo_ui::text_render::TextRenderer& fixed_text()
{
    static const varo_ui::text_render::TextRenderer fixed = varo_ui::text_render::TextRenderer::fixed_width();
    return fixed;
}

// The sample workbook open on its first sheet, "Budget" (A1:G12 filled),
// beside "Sales"; drawn once at 1280 by 800.
struct OpenWindow {
    ZellixApp app;
    automerge::Document doc;
    // What a command that changes the document is given.
    DocumentChanges changes{app, doc};

    OpenWindow()
    {
        app.persistence.screenshot_mode = true;
        app.poll(doc);
        app.poll(doc);
        frame();
    }

    // Lays out and draws one frame.
    varo_ui::scene::Scene frame(double width = 1280, double height = 800, float scale = 1,
                                const varo_ui::presence::PresenceCtx& presence = varo_ui::presence::PresenceCtx::empty())
    {
        varo_ui::scene::Scene scene;
        varo_ui::frame::compose(app, varo_ui::frame::FrameInputs{{width, height}, scale, theme(), fixed_text(), presence, {}},
                                scene);
        return scene;
    }

    SheetContents sheet(std::uint64_t index = 0) const
    {
        return read_sheet_contents(doc, *doc_existing_sheet_map(doc, index), 0);
    }
    std::string raw(const std::string& a1, std::uint64_t index = 0) const
    {
        const auto at = parse_a1(a1);
        const SheetContents contents = sheet(index);
        const std::string* found = contents.raw.find({at->col, at->row});
        return found != nullptr ? *found : std::string();
    }
    std::optional<NumberFormat> format(const std::string& a1) const
    {
        const auto at = parse_a1(a1);
        const SheetContents contents = sheet();
        const NumberFormat* found = contents.formats.find({at->col, at->row});
        return found != nullptr ? std::optional<NumberFormat>(*found) : std::nullopt;
    }
    // Writes cells directly, then refreshes the caches.
    void put(const std::vector<std::pair<std::string, std::string>>& cells)
    {
        auto tx = *doc.transaction();
        for (const auto& [a1, raw] : cells) {
            const auto at = parse_a1(a1);
            EXPECT_TRUE(doc_set_cell_raw(tx, app.view.active_sheet, at->col, at->row, raw));
        }
        tx.commit();
        refresh_after_change(app, doc);
    }
};

} // namespace zellix::chrome_test
