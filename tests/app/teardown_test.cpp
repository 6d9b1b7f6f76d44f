// The application destroyed while its workers run, as when the window is
// closed in the middle of a save, an import or an export: the workers end
// before it is gone, the save under way completes, and nothing is left
// half-written. Its close step saves what the running save does not hold,
// and writes nothing when nothing changed.
#include "actions/action_builders.hpp"
#include "app/interchange_steps.hpp"
#include "app_test_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

using namespace app_test;

class Teardown : public PrivateFolders {};

TEST_F(Teardown, DestroyingTheAppWithJobsInFlightLeavesTheLastSaveWhole)
{
    const fs::path files = root_ / "files";
    fs::create_directories(files);
    const fs::path source = files / "imported.csv";
    {
        std::string csv;
        for (int row = 0; row < 4000; ++row) {
            csv += std::to_string(row) + ",=A" + std::to_string(row + 1) + "*2,text " + std::to_string(row) + "\n";
        }
        std::ofstream(source, std::ios::binary) << csv;
    }
    const fs::path exported = files / "exported.csv";

    for (const InterchangeDirection direction : {InterchangeDirection::Export, InterchangeDirection::Import}) {
        SCOPED_TRACE(direction == InterchangeDirection::Export ? "export" : "import");
        Heads in_flight;
        {
            ZellixApp app;
            automerge::Document doc;
            ASSERT_TRUE(poll_until_settled(app, doc));
            // Enough cells that the save is still running when the app goes,
            // other texts in each round.
            const std::string prefix = direction == InterchangeDirection::Export ? "e" : "i";
            std::vector<CellEdit> edits;
            for (std::uint32_t row = 0; row < 4000; ++row) {
                for (std::uint32_t col = 0; col < 4; ++col) {
                    edits.push_back({prefix + std::to_string(row * 4 + col), col, row, std::nullopt});
                }
            }
            ASSERT_TRUE(dispatch_action(app.dispatch_state, doc,
                                        make_set_cells_action(app.view.active_sheet, sheet_id_at(app.view, app.view.active_sheet),
                                                              std::move(edits)))
                            .ok());
            const fs::path& path = direction == InterchangeDirection::Export ? exported : source;
            ASSERT_EQ(start_interchange_job(app.interchange, app.persistence.status_message, app.view, doc, direction,
                                            SpreadsheetFormat::Csv, path, {}),
                      std::nullopt);
            app.poll(doc); // starts the save
            ASSERT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::save);
            in_flight = doc.heads();
        }
        // Once the app is gone no worker writes any more: the save it
        // started is the workbook, whole, and no temporary file is left.
        const auto saved = automerge::Document::load(read_bytes(workbook_path()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->heads(), in_flight);
        EXPECT_TRUE(files_starting(workbook_folder(), ".").empty());
        // The export was never taken in: no destination, no temporary file.
        EXPECT_FALSE(fs::exists(exported));
        EXPECT_TRUE(files_starting(files, ".").empty());
    }
}


// The file's inode and modification time: a save replaces the file.
std::pair<ino_t, std::int64_t> file_identity(const fs::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return {0, 0};
    }
    return {status.st_ino, static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

TEST_F(Teardown, ClosingSavesWhatTheRunningSaveMissedAndNothingWhenNothingChanged)
{
    Heads closed_at;
    {
        ZellixApp app;
        automerge::Document doc;
        ASSERT_TRUE(poll_until_settled(app, doc));
        std::vector<CellEdit> edits;
        for (std::uint32_t row = 0; row < 4000; ++row) {
            for (std::uint32_t col = 0; col < 4; ++col) {
                edits.push_back({"c" + std::to_string(row * 4 + col), col, row, std::nullopt});
            }
        }
        const std::string sheet_id = sheet_id_at(app.view, app.view.active_sheet);
        ASSERT_TRUE(dispatch_action(app.dispatch_state, doc, make_set_cells_action(app.view.active_sheet, sheet_id, std::move(edits))).ok());
        app.poll(doc); // starts the save
        ASSERT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::save);
        // Made while the save runs, so not in it: a dispatched edit and
        // text left in the cell editor on A1.
        ASSERT_TRUE(dispatch_action(app.dispatch_state, doc,
                                    make_set_cells_action(app.view.active_sheet, sheet_id, {{"late", 5, 0, std::nullopt}}))
                        .ok());
        for (const char c : std::string("typed")) {
            varo_ui::events::KeyEvent key;
            key.key = varo_ui::events::Key::character(std::string(1, c));
            key.text = std::string(1, c);
            app.handle_event(doc, key, {}, 1);
        }
        ASSERT_TRUE(app.grid.editor.has_value());
        app.before_exit(doc);
        EXPECT_FALSE(app.grid.editor.has_value());
        closed_at = doc.heads();
    }
    const auto saved = automerge::Document::load(read_bytes(workbook_path()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->heads(), closed_at);
    const auto sheet = doc_existing_sheet_map(*saved, 0);
    ASSERT_TRUE(sheet);
    const SheetContents contents = read_sheet_contents(*saved, *sheet, 0);
    ASSERT_NE(contents.raw.find({0, 0}), nullptr);
    EXPECT_EQ(*contents.raw.find({0, 0}), "typed");
    ASSERT_NE(contents.raw.find({5, 0}), nullptr);
    EXPECT_EQ(*contents.raw.find({5, 0}), "late");
    EXPECT_TRUE(files_starting(workbook_folder(), ".").empty());

    // Opened again and closed untouched: the file is not written.
    const auto before = file_identity(workbook_path());
    {
        ZellixApp app;
        automerge::Document doc;
        ASSERT_TRUE(poll_until_settled(app, doc));
        app.before_exit(doc);
        EXPECT_EQ(doc.heads(), closed_at);
    }
    EXPECT_EQ(file_identity(workbook_path()), before);
}

} // namespace
} // namespace zellix
