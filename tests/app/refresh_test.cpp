#include "actions/action_builders.hpp"
#include "actions/resource_ids.hpp"
#include "app/clipboard_commands.hpp"
#include "app/persistence_replies.hpp"
#include "app/sheet_selection.hpp"
#include "app_test_support.hpp"
#include "base/a1.hpp"
#include "cell_text/value_display.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_settings.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_selection.hpp"
#include "app/interchange_steps.hpp"
#include "interchange/spreadsheet_import.hpp"

#include <gtest/gtest.h>

#include <random>

namespace zellix {
namespace {

using namespace app_test;

// An open application over the sample workbook, without files or threads.
struct OpenSample {
    ZellixApp app;
    automerge::Document doc;
    // What a command that changes the document is given.
    DocumentChanges changes{app, doc};

    OpenSample()
    {
        app.persistence.screenshot_mode = true;
        app.poll(doc);
        // The first refresh put the settings in place; the next reads them.
        app.poll(doc);
    }
};

TEST(Refresh, NothingMovedReadsNothing)
{
    OpenSample s;
    const auto values = s.app.grid.values;
    const auto names = s.app.view.sheet_names.data();
    s.app.clear_redraw_flags();
    refresh_after_change(s.app, s.doc);
    EXPECT_FALSE(s.app.needs_redraw());
    EXPECT_EQ(s.app.grid.values, values);
    EXPECT_EQ(s.app.view.sheet_names.data(), names);
}

TEST(Refresh, SwitchingSheetsEvaluatesOnlyThatSheet)
{
    OpenSample s;
    const Heads heads = *s.app.view.refresh_heads;
    const auto snapshots = s.app.view.sheet_snapshots[0].cells.data();
    const auto names = s.app.view.sheet_names.data();
    s.app.view.active_sheet = 1;
    refresh_after_change(s.app, s.doc);
    EXPECT_EQ(s.app.view.evaluation_sheet, 1u);
    EXPECT_EQ(shown(s.app, "A2"), "North");
    EXPECT_EQ(*s.app.view.refresh_heads, heads);
    EXPECT_EQ(s.app.view.sheet_snapshots[0].cells.data(), snapshots);
    EXPECT_EQ(s.app.view.sheet_names.data(), names);
    EXPECT_TRUE(s.app.needs_redraw());
}

// A change that reaches the document between two refreshes is read by the
// next one, also when that one comes from a switch of sheets.
TEST(Refresh, AChangeBeforeASheetSwitchIsRead)
{
    OpenSample s;
    automerge::Document peer = s.doc.fork();
    edit(peer, [](automerge::Transaction& tx) {
        written(doc_rename_sheet(tx, 0, "Budget 2024"));
        written(set_cell_by_a1(tx, 1, "B2", "1"));
    });
    ASSERT_TRUE(s.doc.merge(peer));
    select_sheet(s.app.grid, s.app.view, s.changes, 1);
    EXPECT_EQ(s.app.view.sheet_names[0], "Budget 2024");
    EXPECT_EQ(s.app.persistence.status_message, "Sheet: Sales");
    EXPECT_EQ(shown(s.app, "F2"), "43.501,00 €");
    EXPECT_EQ(s.app.view.sheet_snapshots[0].name, "Budget 2024");
}

TEST(Refresh, AWorkbookWithoutSheetsClampsTheActiveSheet)
{
    ZellixApp app;
    automerge::Document doc;
    app.view.active_sheet = 3;
    refresh_after_change(app, doc);
    EXPECT_EQ(app.view.active_sheet, 0u);
    EXPECT_TRUE(app.view.sheet_names.empty());
    EXPECT_TRUE(app.grid.values->empty());
}

TEST(Refresh, DisplayFormatsAreTheCellsOwnElseTheFormulasInferred)
{
    OpenSample s;
    (void)dispatch_action(s.app.dispatch_state, s.doc,
                                     make_set_cells_action(0, sheet_id_at(s.app.view, 0),
                                                           {{"=B2+C2", 0, 20, std::nullopt},
                                                            {"=B2+C2", 1, 20, NumberFormat::number()},
                                                            {"15", 2, 20, std::nullopt}}));
    refresh_after_change(s.app, s.doc);
    EXPECT_EQ(*s.app.grid.formats->find({0, 20}), NumberFormat::currency(Currency::USD));
    EXPECT_EQ(*s.app.grid.formats->find({1, 20}), NumberFormat::number());
    EXPECT_EQ(s.app.grid.formats->find({2, 20}), nullptr);
    EXPECT_EQ(shown(s.app, "A21"), "$2,400.00");
    EXPECT_EQ(shown(s.app, "B21"), "2,400.00");
}

// ------------------------------------------------------------------ the
// refresh that follows changes against a fresh read of the same document

// Everything the refresh caches, compared with what a new application reads
// from a copy of the document.
void expect_same_caches(const ZellixApp& kept, const automerge::Document& doc, const std::string& step)
{
    SCOPED_TRACE(step);
    ZellixApp fresh;
    automerge::Document copy = doc.fork();
    fresh.persistence.workbook_open = true;
    fresh.view.active_sheet = kept.view.active_sheet;
    fresh.view.locale = kept.view.locale;
    refresh_after_change(fresh, copy);
    ASSERT_EQ(kept.view.active_sheet, fresh.view.active_sheet);
    EXPECT_EQ(kept.view.sheet_names, fresh.view.sheet_names);
    EXPECT_EQ(kept.view.sheet_colors, fresh.view.sheet_colors);
    EXPECT_EQ(kept.view.doc_settings, fresh.view.doc_settings);
    ASSERT_EQ(kept.view.sheet_snapshots.size(), fresh.view.sheet_snapshots.size());
    for (std::size_t i = 0; i < kept.view.sheet_snapshots.size(); ++i) {
        EXPECT_EQ(kept.view.sheet_snapshots[i].sheet_id, fresh.view.sheet_snapshots[i].sheet_id) << i;
        EXPECT_EQ(kept.view.sheet_snapshots[i].name, fresh.view.sheet_snapshots[i].name) << i;
        EXPECT_EQ(kept.view.sheet_snapshots[i].cells, fresh.view.sheet_snapshots[i].cells) << i;
    }
    const auto same_map = [](const auto& a, const auto& b) {
        return std::equal(a.keys().begin(), a.keys().end(), b.keys().begin(), b.keys().end())
            && std::equal(a.values().begin(), a.values().end(), b.values().begin(), b.values().end());
    };
    EXPECT_TRUE(same_map(*kept.grid.raw_inputs, *fresh.grid.raw_inputs));
    EXPECT_TRUE(same_map(*kept.grid.values, *fresh.grid.values));
    const auto same_formats = [](const SheetFormats& a, const SheetFormats& b) {
        if (!std::equal(a.keys().begin(), a.keys().end(), b.keys().begin(), b.keys().end())) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a.value_at(i) == b.value_at(i))) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(same_formats(*kept.grid.formats, *fresh.grid.formats));
    EXPECT_EQ(kept.view.charts, fresh.view.charts);
    EXPECT_EQ(kept.view.comments, fresh.view.comments);

    // What the grid shows in each cell of the range the steps write.
    for (std::uint32_t row = 0; row < 14; ++row) {
        for (std::uint32_t col = 0; col < 8; ++col) {
            const std::string a1 = format_a1(col, row);
            EXPECT_EQ(shown(kept, a1), shown(fresh, a1)) << a1;
        }
    }

    // The search: the same entries, found by the same queries.
    const ZellixSearchProvider kept_search(kept.search_catalog);
    const ZellixSearchProvider fresh_search(fresh.search_catalog);
    EXPECT_EQ(kept_search.stats(), fresh_search.stats());
    const auto found = [](const ZellixSearchProvider& provider, std::string_view query) {
        std::vector<std::string> results;
        for (const auto& result : provider.search_limited(query, 100000)) {
            results.push_back(result.group + "|" + result.title + "|" + result.subtitle.value_or("-") + "|"
                              + result.action);
        }
        std::sort(results.begin(), results.end());
        return results;
    };
    for (const char* query : {"word", "big", "small", "x", "Sheet", "Extra", "Imported", "1", "2", "=", "€", "%"}) {
        EXPECT_EQ(found(kept_search, query), found(fresh_search, query)) << query;
    }
    for (const SheetSnapshot& sheet : fresh.view.sheet_snapshots) {
        for (const CellDisplayEntry& cell : sheet.cells) {
            const std::string id = cell_resource_id(sheet.sheet_id, cell.col, cell.row);
            EXPECT_EQ(find_search_hit(kept.search_catalog, id), find_search_hit(fresh.search_catalog, id)) << id;
        }
    }
}

std::string random_raw(std::mt19937& random)
{
    const auto cell = [&] { return format_a1(random() % 6, random() % 12); };
    switch (random() % 9) {
    case 0:
        return "";
    case 1:
        return std::to_string(static_cast<int>(random() % 200) - 50);
    case 2:
        return "word" + std::to_string(random() % 5);
    case 3:
        return "=" + cell() + "+" + cell();
    case 4:
        return "=SUM(" + cell() + ":" + cell() + ")";
    case 5:
        return "=IF(" + cell() + ">10,\"big\",\"small\")";
    case 6:
        return "=IFERROR(" + cell() + "*2,0)";
    case 7:
        return "=COUNTIF(A1:F12,\">5\")";
    default:
        return "=" + cell() + "&\"x\"";
    }
}

// Edits, pastes, imports, inserts and deletes of rows, columns and sheets,
// peers' changes and switches, each followed by the refresh: its caches, the
// search entries and the shown values are those of a fresh read.
TEST(Refresh, FollowingChangesGivesWhatAFreshReadGives)
{
    std::mt19937 random(2024);
    OpenSample s;
    ZellixApp& app = s.app;
    automerge::Document& doc = s.doc;
    expect_same_caches(app, doc, "opened");
    for (int step = 0; step < 400; ++step) {
        const std::uint64_t sheet = app.view.active_sheet;
        const std::string id = sheet_id_at(app.view, sheet);
        const unsigned kind = random() % 29;
        std::string what;
        if (kind < 11) {
            std::vector<CellEdit> edits;
            const int count = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < count; ++i) {
                std::optional<NumberFormat> format;
                if (random() % 4 == 0) {
                    format = random() % 2 ? NumberFormat::percent() : NumberFormat::currency(Currency::EUR);
                }
                edits.push_back({random_raw(random), static_cast<std::uint32_t>(random() % 6),
                                 static_cast<std::uint32_t>(random() % 12), format});
            }
            what = "cells";
            (void)dispatch_action(app.dispatch_state, doc, make_set_cells_action(sheet, id, std::move(edits)));
        } else if (kind < 13) {
            what = "format";
            (void)dispatch_action(
                app.dispatch_state, doc,
                make_set_formats_action(sheet, id,
                                        {{static_cast<std::uint32_t>(random() % 6),
                                          static_cast<std::uint32_t>(random() % 12), NumberFormat::number()}}));
        } else if (kind == 13) {
            what = "switch";
            DocumentChanges changes{app, doc};
            select_sheet(app.grid, app.view, changes, random() % app.view.sheet_names.size());
        } else if (kind == 14) {
            what = "add sheet";
            (void)dispatch_action(app.dispatch_state, doc, make_add_sheet_action("Extra" + std::to_string(step)));
        } else if (kind == 15) {
            what = "a peer's edit on another sheet";
            automerge::Document peer = doc.fork();
            edit(peer, [&](automerge::Transaction& tx) {
                const std::uint64_t other = (sheet + 1) % std::max<std::uint64_t>(doc_sheet_count_existing(doc), 1);
                written(doc_set_cell_raw(tx, other, random() % 6, random() % 12, random_raw(random)));
            });
            ASSERT_TRUE(doc.merge(peer));
        } else if (kind == 16) {
            what = "a peer's edit on this sheet";
            automerge::Document peer = doc.fork();
            edit(peer, [&](automerge::Transaction& tx) {
                written(doc_set_cell_raw(tx, sheet, random() % 6, random() % 12, random_raw(random)));
            });
            ASSERT_TRUE(doc.merge(peer));
        } else if (kind == 17) {
            what = "chart";
            (void)dispatch_action(app.dispatch_state, doc, make_put_chart_action(sheet, id, "c", false, 0, 0, 2, 2));
        } else if (kind == 18) {
            what = "move";
            if (app.view.sheet_names.size() > 1) {
                (void)dispatch_action(app.dispatch_state, doc,
                                                 ZellixAction::MoveSheet{sheet, id, (sheet + 1) % app.view.sheet_names.size(), std::nullopt, std::nullopt});
            }
        } else if (kind == 20) {
            what = "paste";
            const std::uint32_t col = random() % 5;
            const std::uint32_t row = random() % 10;
            select_range(app.grid, col, row, col + random() % 2, row + random() % 3);
            copy_selection(app.grid, app.clipboard, app.persistence.status_message, random() % 4 == 0);
            select_cell(app.grid, random() % 6, random() % 12);
            DocumentChanges changes{app, doc};
            paste_clipboard(app.grid, app.view, app.clipboard, changes);
        } else if (kind == 21) {
            what = "import";
            std::vector<ImportedSheet> sheets;
            std::uint64_t counted = 0;
            for (unsigned n = 1 + random() % 2; n > 0; --n) {
                std::vector<CellEdit> cells;
                for (unsigned c = random() % 8; c > 0; --c) {
                    std::optional<NumberFormat> format;
                    if (random() % 4 == 0) {
                        format = random() % 2 ? NumberFormat::percent() : NumberFormat::currency(Currency::EUR);
                    }
                    cells.push_back({random_raw(random), static_cast<std::uint32_t>(random() % 6),
                                     static_cast<std::uint32_t>(random() % 12), format});
                }
                sheets.push_back(build_imported_sheet("Imported" + std::to_string(step), std::move(cells), counted));
            }
            // As a file's import does, showing the last imported sheet, or
            // dispatched alone.
            if (random() % 2 == 0) {
                (void)dispatch_import(app.dispatch_state, app.view, doc, std::move(sheets));
            } else {
                (void)dispatch_action(app.dispatch_state, doc, make_import_action(std::move(sheets)));
            }
        } else if (kind == 22) {
            what = "insert row";
            (void)dispatch_action(app.dispatch_state, doc,
                                             ZellixAction::InsertRow{sheet, id, static_cast<std::uint32_t>(random() % 12)});
        } else if (kind == 23) {
            what = "delete row";
            (void)dispatch_action(app.dispatch_state, doc,
                                             ZellixAction::DeleteRow{sheet, id, static_cast<std::uint32_t>(random() % 12)});
        } else if (kind == 24) {
            what = "insert column";
            (void)dispatch_action(
                app.dispatch_state, doc, ZellixAction::InsertColumn{sheet, id, static_cast<std::uint32_t>(random() % 6)});
        } else if (kind == 25) {
            what = "delete column";
            (void)dispatch_action(
                app.dispatch_state, doc, ZellixAction::DeleteColumn{sheet, id, static_cast<std::uint32_t>(random() % 6)});
        } else if (kind == 26) {
            what = "delete sheet";
            if (app.view.sheet_names.size() > 1) {
                (void)dispatch_action(app.dispatch_state, doc, ZellixAction::DeleteSheet{sheet, id});
            }
        } else if (kind == 27) {
            what = "a peer's rename";
            automerge::Document peer = doc.fork();
            edit(peer, [&](automerge::Transaction& tx) {
                written(doc_rename_sheet(tx, sheet, "Renamed" + std::to_string(step)));
            });
            ASSERT_TRUE(doc.merge(peer));
        } else {
            what = "settings";
            (void)dispatch_action(
                app.dispatch_state, doc,
                ZellixAction::SetDocSettings{random() % 2 ? std::optional(Currency::GBP) : std::nullopt, std::nullopt,
                                             std::nullopt});
        }
        refresh_after_change(app, doc);
        expect_same_caches(app, doc, std::to_string(step) + ": " + what);
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace zellix
