/*
 * Tests fill_series, which extends a run of source cells over a number of targets. It handles
 * numbers by constant step or least squares, dates by months or days, month and day names, text
 * ending in digits, and a copy cycle that repeats sources and shifts their formulas. Each
 * FillSource pairs raw text, its parsed value and a format. Each FilledCell gives the raw text and
 * format written. fill_copy_cycle and the linear helpers are also tested directly, including their
 * saturating edges.
 */
#include "fill/fill_series.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fill/linear_series.hpp"
#include "formula/date_serial.hpp"
#include "formula/number_text.hpp"

namespace zellix {
namespace {

constexpr NumberFormat general = NumberFormat::general();
constexpr NumberFormat iso_date = NumberFormat::date(DateFormat::ISO);

// The raw text comes from number_to_raw, so raw and value always describe the same number.
FillSource number(double x, NumberFormat format = general)
{
    return {number_to_raw(x), CellValue::number(x), format};
}

FillSource text(std::string s, NumberFormat format = general)
{
    return {s, CellValue::text(s), format};
}

// A date is only a serial number under a date format; a date format over text does not count, as
// tested below.
FillSource date(std::int64_t y, std::uint32_t m, std::uint32_t d, NumberFormat format = iso_date)
{
    return number(serial_from_date(y, m, d), format);
}

std::vector<std::string> raws(const std::vector<FilledCell>& cells)
{
    std::vector<std::string> out;
    for (const FilledCell& c : cells) {
        out.push_back(c.raw);
    }
    return out;
}

// The last two arguments are column and row offsets: (0, 1) fills downward, while (1, 0) moves
// across columns, as the copy cycle test shows.
std::vector<FilledCell> fill_down(const std::vector<FillSource>& sources, std::size_t count)
{
    return fill_series(sources, count, 0, 1);
}

struct SeriesCase {
    std::string name;
    std::vector<FillSource> sources;
    std::vector<std::string> expected;
};

// Each case fills as many cells as it expects, and SCOPED_TRACE names the failing case.
void expect_series(const std::vector<SeriesCase>& cases)
{
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raws(fill_down(c.sources, c.expected.size())), c.expected);
    }
}

TEST(FillSeries, Numbers)
{
    // Two numbers give a constant step. Three are fitted by least squares over positions 0, 1 and
    // 2: for 1, 3, 4 the slope is 1.5 and the intercept 7/6, giving 5.6667 at position 3 and
    // 7.1667 at position 4.
    expect_series({
        {"constant step", {number(1), number(2)}, {"3", "4", "5"}},
        {"negative step", {number(10), number(7)}, {"4", "1", "-2"}},
        {"decimal step within tolerance", {number(0.1), number(0.2)}, {"0.3", "0.4"}},
        {"least squares", {number(1), number(3), number(4)}, {"5.6666666667", "7.1666666667"}},
        {"least squares", {number(2), number(4), number(8)}, {"10.6666666667", "13.6666666667"}},
        {"single number repeats", {number(5)}, {"5", "5", "5"}},
        {"equal numbers repeat", {number(-2.5), number(-2.5)}, {"-2.5", "-2.5"}},
    });
    // Formats follow the sources in turn.
    const std::vector<FilledCell> cells =
        fill_down({number(1, NumberFormat::number()), number(2, NumberFormat::percent())}, 3);
    // Result i takes the format of source i modulo the source count: number, percent, number.
    EXPECT_EQ(cells, (std::vector<FilledCell>{
                         {"3", NumberFormat::number()}, {"4", NumberFormat::percent()}, {"5", NumberFormat::number()}}));
    EXPECT_EQ(fill_down({number(5, NumberFormat::number())}, 2),
              (std::vector<FilledCell>{{"5", NumberFormat::number()}, {"5", NumberFormat::number()}}));
}

std::string date_raw(std::int64_t y, std::uint32_t m, std::uint32_t d) { return number_to_raw(serial_from_date(y, m, d)); }

TEST(FillSeries, DatesByMonthsAndDays)
{
    // Dates with equal days of month step by months and clamp to each month's end, working from
    // the source day rather than the previous result: after Jan 31, February gives 29 but March is
    // back to 31. Different days step by days: Feb 29 plus 29 days is Mar 29. For Jan 1, Feb 1,
    // Apr 1, days 0, 31 and 91 fit a 45.5-day slope, about 131.7 days out at position 3, which the
    // test expects as May 12.
    expect_series({
        {"different days: a day series", {date(2024, 1, 31), date(2024, 2, 29)},
         {date_raw(2024, 3, 29), date_raw(2024, 4, 27)}},
        {"two months", {date(2024, 1, 31), date(2024, 3, 31)}, {date_raw(2024, 5, 31), date_raw(2024, 7, 31)}},
        {"month ends clamp", {date(2023, 12, 31), date(2024, 1, 31)},
         {date_raw(2024, 2, 29), date_raw(2024, 3, 31), date_raw(2024, 4, 30)}},
        {"non-leap february", {date(2022, 11, 30), date(2022, 12, 30)},
         {date_raw(2023, 1, 30), date_raw(2023, 2, 28), date_raw(2023, 3, 30)}},
        {"century years", {date(2099, 12, 29), date(2100, 1, 29)}, {date_raw(2100, 2, 28)}},
        {"negative month step", {date(2024, 5, 31), date(2024, 3, 31)},
         {date_raw(2024, 1, 31), date_raw(2023, 11, 30), date_raw(2023, 9, 30)}},
        {"back across a year", {date(2024, 2, 15), date(2024, 1, 15)}, {date_raw(2023, 12, 15)}},
        {"negative day step", {date(2024, 3, 2), date(2024, 3, 1)}, {date_raw(2024, 2, 29), date_raw(2024, 2, 28)}},
        {"single date counts days", {date(2023, 12, 31)}, {date_raw(2024, 1, 1), date_raw(2024, 1, 2)}},
        {"equal dates repeat", {date(2024, 6, 1), date(2024, 6, 1)}, {date_raw(2024, 6, 1), date_raw(2024, 6, 1)}},
        {"times of day are dropped", {number(serial_from_date(2024, 1, 15) + 0.75, iso_date)}, {date_raw(2024, 1, 16)}},
        {"months three apart", {date(2024, 1, 30), date(2024, 4, 30), date(2024, 7, 30)}, {date_raw(2024, 10, 30)}},
        {"uneven months: least squares over days", {date(2024, 1, 1), date(2024, 2, 1), date(2024, 4, 1)},
         {date_raw(2024, 5, 12)}},
    });
    // Every result takes the last source's date style.
    const NumberFormat us = NumberFormat::date(DateFormat::US);
    // Unlike numbers, dates do not cycle formats: every result takes the last source's style.
    const auto cells = fill_down({date(2024, 1, 1), date(2024, 1, 2, us)}, 2);
    ASSERT_EQ(cells.size(), 2U);
    EXPECT_EQ(cells[0].format, us);
    EXPECT_EQ(cells[1].format, us);
    // A date format over a text is not a date series.
    EXPECT_EQ(raws(fill_down({text("x", iso_date)}, 2)), (std::vector<std::string>{"x", "x"}));
}

TEST(FillSeries, MonthAndDayNames)
{
    // Names match regardless of case and surrounding space, and the result keeps the style of the
    // list they come from. A short name is looked up first, so "May" continues with Jun, while
    // "June" selects long names. Uneven or zero steps count by one, and names from different lists
    // just repeat.
    expect_series({
        {"weekday", {text("Mon")}, {"Tue", "Wed"}},
        {"wraps", {text("Sat")}, {"Sun", "Mon"}},
        {"step two", {text("Jan"), text("Mar")}, {"May", "Jul", "Sep", "Nov", "Jan"}},
        {"step back", {text("Mar"), text("Feb")}, {"Jan", "Dec"}},
        {"written as listed", {text("jan")}, {"Feb"}},
        {"short list first", {text("May")}, {"Jun"}},
        {"long list", {text("may"), text("June")}, {"July", "August"}},
        {"long days", {text("SUNDAY"), text("tuesday")}, {"Thursday", "Saturday", "Monday"}},
        {"uneven steps count by one", {text("Jan"), text("Feb"), text("Apr")}, {"May"}},
        {"equal names count by one", {text("Mon"), text("Mon")}, {"Tue"}},
        {"trimmed", {text(" Tue ")}, {"Wed"}},
        {"empty value: the raw text", {FillSource{"  Fri", CellValue{}, general}}, {"Sat"}},
        {"mixed lists repeat", {text("Jan"), text("Mon")}, {"Jan", "Mon"}},
    });
    // Formats cycle through the sources as for numbers.
    const auto cells = fill_down({text("Mon", NumberFormat::text()), text("Tue")}, 2);
    EXPECT_EQ(cells, (std::vector<FilledCell>{{"Wed", NumberFormat::text()}, {"Thu", general}}));
}

TEST(FillSeries, TextEndingInANumber)
{
    // The trailing digits step like numbers, and the width is set by the source with the fewest
    // digits: Q1, Q010 step by 9 with width 1, giving Q19 and Q28. Three sources use least
    // squares: 2, 1, 1 gives 1/3, -1/6 and -2/3, which round to a0, a0 and a-1. The -1/6 is
    // printed without a minus sign.
    expect_series({
        {"counts on", {text("Item 1")}, {"Item 2", "Item 3"}},
        {"zero-filled", {text("Q01"), text("Q03")}, {"Q05", "Q07"}},
        {"widens", {text("a9")}, {"a10", "a11"}},
        {"widens past the fill", {text("Q098"), text("Q099")}, {"Q100"}},
        {"fewest digits set the width", {text("Q1"), text("Q010")}, {"Q19", "Q28"}},
        {"negative numbers are not filled", {text("Q03"), text("Q01")}, {"Q-1", "Q-3"}},
        {"no negative zero", {text("a2"), text("a1"), text("a1")}, {"a0", "a0", "a-1"}},
        {"digits only", {text("007")}, {"008"}},
        {"non-ASCII prefix", {text("Größe 7")}, {"Größe 8"}},
        {"different prefixes repeat", {text("x1"), text("y2")}, {"x1", "y2", "x1"}},
        {"digits too long for a number repeat", {text("a" + std::string(400, '9'))}, {"a" + std::string(400, '9')}},
        {"trailing space is not a number", {text("Item 1 ")}, {"Item 1 "}},
    });
    // Formats follow the sources in turn.
    const auto cells = fill_down({text("r1", NumberFormat::text()), text("r2")}, 2);
    // Formats cycle through the sources as for plain numbers.
    EXPECT_EQ(cells, (std::vector<FilledCell>{{"r3", NumberFormat::text()}, {"r4", general}}));
}

TEST(FillSeries, CopyCycleMovesFormulas)
{
    const FillSource b1{"=B1", CellValue::number(1), general};
    const FillSource b2{"=B2", CellValue::number(2), NumberFormat::percent()};
    // With two sources, each copy sits two rows below the source it repeats, so =B1 becomes =B3,
    // then =B5.
    EXPECT_EQ(fill_down({b1, b2}, 4), (std::vector<FilledCell>{{"=B3", general},
                                                              {"=B4", NumberFormat::percent()},
                                                              {"=B5", general},
                                                              {"=B6", NumberFormat::percent()}}));
    // With offsets (1, 0), a single source shifts one column per target.
    EXPECT_EQ(raws(fill_series(std::vector<FillSource>{b1}, 2, 1, 0)), (std::vector<std::string>{"=C1", "=D1"}));
    // Any formula makes the whole fill a copy cycle, numbers beside it included.
    EXPECT_EQ(raws(fill_down({number(1), b1}, 4)), (std::vector<std::string>{"1", "=B3", "1", "=B5"}));
    // A formula after leading white space counts, but only "=" first is moved.
    EXPECT_EQ(raws(fill_down({FillSource{" =A1", CellValue::number(0), general}, number(1)}, 2)),
              (std::vector<std::string>{" =A1", "1"}));
    // Anything else repeats as it is.
    EXPECT_EQ(raws(fill_down({text("abc"), FillSource{"TRUE", CellValue::boolean(true), general}}, 3)),
              (std::vector<std::string>{"abc", "TRUE", "abc"}));
    // Distances saturate rather than wrap.
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // Both offsets saturate rather than wrap, so the copy lands on the last column letters
    // (MWLQKWV) and the top row number (4294967295).
    EXPECT_EQ(raws(fill_copy_cycle(std::vector<FillSource>{b1}, 1, max, max)),
              (std::vector<std::string>{"=MWLQKWV4294967295"}));
}

TEST(FillSeries, NoSourcesOrNoTargets)
{
    // An empty source list or a zero count gives no cells.
    EXPECT_TRUE(fill_series({}, 3, 0, 1).empty());
    EXPECT_TRUE(fill_down({number(1), number(2)}, 0).empty());
    EXPECT_TRUE(fill_copy_cycle({}, 3, 0, 1).empty());
}

TEST(FillLinearValue, EdgesOfTheArithmetic)
{
    const std::vector<double> none;
    const std::vector<double> one{4.0};
    const std::vector<double> three{1.0, 3.0, 4.0};
    // No values give 0, and a single value is constant for the linear fill. The step fill adds one
    // per position instead: 4 + 5 = 9.
    EXPECT_EQ(fill_linear_value(none, 0, 5), 0.0);
    EXPECT_EQ(fill_linear_value(one, 1, 5), 4.0);
    EXPECT_EQ(fill_step_value(one, 1, 5), 9.0);
    EXPECT_EQ(fill_step_value(none, 0, 5), 0.0);
    // Only the first n values count; n beyond the values reads no further.
    EXPECT_EQ(fill_linear_value(three, 2, 3), 7.0);
    EXPECT_EQ(fill_linear_value(three, 99, 3), fill_linear_value(three, 3, 3));
    // Positions saturate at 4294967295.
    EXPECT_EQ(fill_step_value(one, 1, std::numeric_limits<std::size_t>::max()), 4.0 + 4294967295.0);
    EXPECT_EQ(fill_linear_value(std::vector<double>{0.0, 1.0}, 2, std::numeric_limits<std::size_t>::max()),
              4294967295.0);
}

} // namespace
} // namespace zellix
