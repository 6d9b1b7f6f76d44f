// The status line: the message, the selection's sum, mean and count beside
// it, and the active cell's format name when there is nothing else to say.

#include "app/status_line.hpp"
#include "chrome_test_support.hpp"
#include "grid/grid_selection.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zellix {
namespace {

using chrome_test::OpenWindow;

TEST(StatusLineText, SummaryMessageAndFormatName)
{
    // J1:J4 hold 1, 2, a word and TRUE; the Budget sheet's B2:D2 hold
    // 1200 three times as USD amounts, B12 0.18 as a percent.
    const struct {
        const char* name;
        const char* message;
        const char* from;
        const char* to;
        NumberFormat active;
        const char* line;
    } cases[] = {
        {"two numbers, a word, a boolean", "Ready", "J1", "J4", NumberFormat::none(),
         "Sum 3.00    Avg 1.50    Count 2"},
        {"no message", "", "J1", "J3", NumberFormat::general(), "Sum 3.00    Avg 1.50    Count 2"},
        {"a message first", "  Saved ", "J1", "J3", NumberFormat::none(),
         "Saved    ·    Sum 3.00    Avg 1.50    Count 2"},
        {"shown as the active currency", "Ready", "B2", "D2", NumberFormat::currency(Currency::USD),
         "Sum $3,600.00    Avg $1,200.00    Count 3"},
        {"shown as the active percent", "Ready", "J1", "J2", NumberFormat::percent(),
         "Sum 300.00%    Avg 150.00%    Count 2"},
        {"a date is summed as numbers", "Ready", "J1", "J2", NumberFormat::date(DateFormat::ISO),
         "Sum 3.00    Avg 1.50    Count 2"},
        {"one number: no summary, the format's name", "Ready", "J1", "J1", NumberFormat::none(), "General"},
        {"a general cell says nothing", "Ready", "J1", "J1", NumberFormat::general(), ""},
        {"a formatted cell names its format", "", "B12", "B12", NumberFormat::percent(), "Percent"},
        {"the message alone", "Saved", "J3", "J3", NumberFormat::general(), "Saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow o;
        o.put({{"J1", "1"}, {"J2", "2"}, {"J3", "word"}, {"J4", "TRUE"}});
        const auto from = parse_a1(c.from);
        const auto to = parse_a1(c.to);
        select_range(o.app.grid, from->col, from->row, to->col, to->row);
        o.app.persistence.status_message = c.message;
        EXPECT_EQ(status_line_text(o.app.view, o.app.grid, o.app.persistence.status_message, c.active), c.line);
    }
}

TEST(StatusLineText, EveryCellCountsOnceHoweverTheSelectionIsWalked)
{
    OpenWindow o;
    o.put({{"J1", "1"}, {"J2", "2"}, {"J3", "4"}});
    o.app.persistence.status_message = "Ready";
    // Overlapping ranges, fewer cells than the sheet holds: the cells are walked.
    select_range(o.app.grid, 9, 0, 9, 1);
    add_selection_range(o.app.grid, 9, 1, 9, 2);
    EXPECT_EQ(status_line_text(o.app.view, o.app.grid, o.app.persistence.status_message, NumberFormat::none()), "Sum 7.00    Avg 2.33    Count 3");
    // A whole column, more cells than the sheet holds: the sheet's cells are.
    select_columns(o.app.grid, 9, 9);
    add_selection_range(o.app.grid, 9, 0, 9, 5);
    EXPECT_EQ(status_line_text(o.app.view, o.app.grid, o.app.persistence.status_message, NumberFormat::none()), "Sum 7.00    Avg 2.33    Count 3");

    // Without an evaluation there is nothing to add up.
    o.app.view.evaluation.reset();
    EXPECT_EQ(status_line_text(o.app.view, o.app.grid, o.app.persistence.status_message, NumberFormat::none()), "General");
}

} // namespace
} // namespace zellix
