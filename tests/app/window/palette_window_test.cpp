// The real program driven through its command palette: the shortcut opens
// it, typed words find a command, a typed argument goes with it, and a
// sheet's "open" shows that sheet. What each command did is read back from
// the workbook the program saves.

#include "app_window.hpp"
#include "tests/doc/doc_test_support.hpp"

namespace zellix {
namespace {

using namespace window_test;

class PaletteWindow : public AppWindow {
protected:
    // The workbook the program opens: "Sheet1" with A2 "x", and "Second".
    void seed_workbook() const
    {
        automerge::Document doc;
        test::edit(doc, [](automerge::Transaction& tx) {
            test::written(doc_add_sheet(tx, "Sheet1", "sheet-one"));
            test::written(doc_add_sheet(tx, "Second", "sheet-two"));
            test::written(set_cell_by_a1(tx, 0, "A2", "x"));
        });
        fs::create_directories(workbook().parent_path());
        const std::vector<std::uint8_t> bytes = doc.save();
        std::ofstream(workbook(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The sheet at a position of the saved workbook; none while unreadable.
    std::optional<SheetContents> saved_sheet(std::uint64_t index) const
    {
        const auto doc = load(workbook());
        const auto map = doc ? doc_existing_sheet_map(*doc, index) : std::nullopt;
        if (!map) {
            return std::nullopt;
        }
        return read_sheet_contents(*doc, *map, 0);
    }

    // Presses a key, or types a text, into the program's window.
    void key(const std::string& name)
    {
        xdo({"windowfocus", "--sync", window_});
        xdo({"key", "--clearmodifiers", name});
        std::this_thread::sleep_for(150ms);
    }
    void type(const std::string& text)
    {
        xdo({"windowfocus", "--sync", window_});
        xdo({"type", "--delay", "30", text});
        std::this_thread::sleep_for(150ms);
    }

    // Opens the palette with its shortcut, finds the command by typing part
    // of its label and runs it.
    void run_command(const std::string& words)
    {
        key("ctrl+k");
        type(words);
        key("Return");
    }

    std::string window_;
};

TEST_F(PaletteWindow, CommandsFoundByTypingRunWithTheirArguments)
{
    seed_workbook();
    auto program = start(ZELLIX_PROGRAM, "palette");
    ASSERT_TRUE(wait_until([&] { return !(window_ = window_id()).empty(); }, 30s)) << err("palette");
    // The workbook opens and its first save settles.
    std::this_thread::sleep_for(2s);

    // "Insert row above…" of Sheet1, with the row typed in its prompt.
    run_command("insert row above sheet1");
    type("1");
    key("Return");
    ASSERT_TRUE(wait_until(
        [&] {
            const auto sheet = saved_sheet(0);
            return sheet && sheet->raw.find({0, 2}) != nullptr;
        },
        10s))
        << err("palette");
    const auto first = saved_sheet(0);
    EXPECT_EQ(*first->raw.find({0, 2}), "x");
    EXPECT_EQ(first->raw.find({0, 1}), nullptr);

    // The second sheet's "open" shows it: the next command acts on it.
    run_command("open sheet second");
    run_command("format as currency");
    ASSERT_TRUE(wait_until(
        [&] {
            const auto sheet = saved_sheet(1);
            return sheet && sheet->formats.find({0, 0}) != nullptr;
        },
        10s))
        << err("palette");
    EXPECT_EQ(saved_sheet(1)->formats.find({0, 0})->kind, NumberFormatKind::Currency);
    EXPECT_EQ(saved_sheet(0)->formats.find({0, 0}), nullptr);

    EXPECT_EQ(program->end(SIGTERM), 0);
    EXPECT_EQ(err("palette"), "");
    EXPECT_EQ(read_text(scratch_.path() / "palette.out"), "");
}

} // namespace
} // namespace zellix
