// What publishing the window's accessibility tree costs per frame: the
// tree laid out flat, and the events between two frames in which one cell
// changed. The application announces only the grid's visible window, so
// the size of the sheet behind it does not enter; the window sizes here
// are the default 1280x800 window (26 rows by 12 columns of cells) and a
// large screen (60 by 30). Process CPU time counts every thread.

#include "varo_a11y_bus/access_bridge.hpp"
#include "varo_a11y_bus/access_snapshot.hpp"
#include "varo_a11y_bus/tree_events.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace varo_ui::a11y::bus {
namespace {

std::string letters(std::size_t column)
{
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return name;
}

// A window like the spreadsheet's with `rows` by `columns` cells shown,
// every cell holding a computed value; `changed` gives one cell a new one.
AccessNode window(std::size_t rows, std::size_t columns, bool changed)
{
    std::vector<AccessNode> lines;
    std::vector<AccessNode> headers;
    for (std::size_t c = 0; c < columns; ++c) {
        headers.push_back(AccessNode(Role::cell).with_label("Column " + letters(c)).with_value(letters(c)).with_position(c + 1, 16384));
    }
    lines.push_back(AccessNode(Role::row).with_label("Column headers").with_children(std::move(headers)));
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<AccessNode> cells;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string name = letters(c) + std::to_string(r + 1);
            const bool this_one = changed && r == rows / 2 && c == columns / 2;
            cells.push_back(AccessNode(Role::cell)
                                .with_label(name)
                                .with_description("Column " + letters(c) + ", row " + std::to_string(r + 1))
                                .with_value(std::to_string(r * 7 + c + (this_one ? 1 : 0)) + " (input: =A1*2)")
                                .with_bounds({56.0 + 108.0 * c, 112.0 + 26.0 * r, 164.0 + 108.0 * c, 138.0 + 26.0 * r})
                                .with_position(c + 1, 16384));
        }
        lines.push_back(AccessNode(Role::row).with_label("Row " + std::to_string(r + 1)).with_position(r + 1, 100000)
                            .with_children(std::move(cells)));
    }
    std::vector<AccessNode> tabs;
    for (int i = 0; i < 8; ++i) {
        tabs.push_back(AccessNode(Role::tab).with_label("Sheet" + std::to_string(i + 1))
                           .with_automation_id("zellix.tab:" + std::to_string(i)).focusable());
    }
    return AccessNode(Role::application).with_label("Spreadsheet").with_children({
        AccessNode(Role::toolbar).with_label("Spreadsheet actions").with_children({
            AccessNode(Role::button).with_label("File menu").with_automation_id("zellix.toolbar.file").focusable(),
            AccessNode(Role::text_input).with_label("Name box").with_value("B3").with_automation_id("zellix.name-box").focusable(),
        }),
        AccessNode(Role::tab_list).with_label("Sheets").with_children(std::move(tabs)),
        AccessNode(Role::grid).with_label("Sheet1").with_value("Active cell B3").with_children(std::move(lines)),
    });
}

void BM_FlattenWindowTree(benchmark::State& state)
{
    const AccessNode tree = window(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)), false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(flatten(tree));
    }
}
BENCHMARK(BM_FlattenWindowTree)->Args({26, 12})->Args({60, 30})->MeasureProcessCPUTime()->UseRealTime();

void BM_EventsBetweenFrames(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    const auto columns = static_cast<std::size_t>(state.range(1));
    const AccessSnapshot before = flatten(window(rows, columns, false));
    const AccessSnapshot after = flatten(window(rows, columns, true));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree_events(before, after));
    }
}
BENCHMARK(BM_EventsBetweenFrames)->Args({26, 12})->Args({60, 30})->MeasureProcessCPUTime()->UseRealTime();

// One frame's publish as the window loop makes it, without a bus to send
// the events to: the tree flattened and swapped in.
void BM_PublishFrame(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    const auto columns = static_cast<std::size_t>(state.range(1));
    const AccessNode frames[2] = {window(rows, columns, false), window(rows, columns, true)};
    // No bus: nothing is sent, only the tree is made ready.
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    BridgeOptions options;
    options.application_name = "bench";
    options.timeout = std::chrono::milliseconds(1);
    std::unique_ptr<AccessBridge> bridge = AccessBridge::start(options);
    bridge->wait_until_settled(std::chrono::seconds(5));
    std::size_t frame = 0;
    for (auto _ : state) {
        bridge->publish(frames[frame++ % 2]);
    }
}
BENCHMARK(BM_PublishFrame)->Args({26, 12})->Args({60, 30})->MeasureProcessCPUTime()->UseRealTime();

} // namespace
} // namespace varo_ui::a11y::bus

BENCHMARK_MAIN();
