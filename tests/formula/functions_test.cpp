// The aggregate, criteria, logical and lookup functions, case by case.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/aggregate_functions.hpp"
#include "formula/criteria.hpp"
#include "formula/evaluator.hpp"
#include "test_support.hpp"

namespace zellix {
namespace {

using testing::expect_cases;
using testing::FormulaCase;

// Worked from the fixed cells: SUM(A1:A3) is 1 + 3 = 4 because the text 5 in A2 is skipped, and
// PRODUCT(C1:C4) is 3·1·2·10 = 60. MEDIAN(3,1,2,10) sorts to 1, 2, 3, 10 and averages the middle
// pair to 2.5. COUNTA(A1:A5) is 4 because A5's empty text counts and only A4 is blank. An empty
// SUM gives -0, not 0. SUM over the whole grid meets the error in B1 and returns it.
TEST(AggregateFunctions, NumbersBlanksTextsAndErrors)
{
    // A1:A3 = 1, the text 5, 3; A4 blank; A5 = ""; B1 an error; C1:C4 numbers.
    expect_cases({{"A1", "1"}, {"A2", "=\"5\""}, {"A3", "3"}, {"A5", "=\"\""}, {"B1", "=1/0"}, {"C1", "3"},
                     {"C2", "1"}, {"C3", "2"}, {"C4", "10"}},
        {
            {"=SUM(1,\"2\",TRUE)", "2"},
            {"=SUM(A1:A3)", "4"},
            {"=SUM(1,1/0)", "#DIV/0!"},
            {"=SUM(A1:B1)", "#DIV/0!"},
            {"=SUM()", "-0"},
            {"=SUM(A4)", "-0"},
            {"=PRODUCT()", "1"},
            {"=PRODUCT(C1:C4)", "60"},
            {"=AVERAGE()", "#DIV/0!"},
            {"=AVERAGE(C1:C4)", "4"},
            {"=MEDIAN()", "#NUM!"},
            {"=MEDIAN(3,1,2,10)", "2.5"},
            {"=MEDIAN(C1:C4)", "2.5"},
            {"=MEDIAN(5)", "5"},
            {"=MEDIAN(1,-0,0)", "0"},
            {"=MIN()", "0"},
            {"=MAX()", "0"},
            {"=MIN(C1:C4,-1)", "-1"},
            {"=MAX(C1:C4)", "10"},
            {"=MAX(-1,A4)", "-1"}, // a blank is no number
            {"=COUNT(1,1/0)", "1"},
            {"=COUNT(A1:A5,TRUE)", "2"},
            {"=COUNTA(1,1/0)", "2"},
            {"=COUNTA(A1:A5)", "4"},
            {"=COUNTBLANK(A1:A5)", "1"},
            {"=COUNTBLANK(A1:A5,A9)", "2"},
            {"=COUNTBLANK(A1:XFD1048576)", "17179869175"}, // 16384 * 1048576 - 9
            {"=SUM(A1:XFD1048576)", "#DIV/0!"},
            {"=SUM(C1:XFD1048576)", "16"},
        });
}

TEST(AggregateFunctions, MedianUsesTheTotalOrderAndAvoidsOverflow)
{
    std::vector<double> numbers{1e308, 1.5e308};
    // The plain (a + b) / 2 would overflow, since 2.5e308 is above the largest double. The
    // expected 1.25e308 requires the midpoint to be found without forming that sum.
    EXPECT_EQ(median_of(numbers), 1.25e308);
    numbers = {-0.0, 0.0};
    EXPECT_EQ(median_of(numbers), 0.0);
    numbers = {};
    // With no numbers there is no median; in the formula cases MEDIAN() reports this as #NUM!.
    EXPECT_EQ(median_of(numbers), std::nullopt);
}

TEST(CriteriaFunctions, TheCriterionLanguage)
{
    // One row per check: the cell value, the criterion as a formula would pass it, and whether
    // matches_criterion should accept it.
    struct Match {
        CellValue value;
        CellValue criterion;
        bool matches;
    };
    const auto n = CellValue::number;
    const auto t = [](std::string_view s) { return CellValue::text(s); };
    // A criterion that starts with a comparison compares numbers and turns number-like texts such
    // as 7 into numbers; spaces around the operator and operand are allowed. A blank reads as 0
    // for <5 and <>5. A bare = matches blanks and the empty text, and a bare <> matches any
    // non-blank. Plain texts compare with case, =Apple matches Apple, and * is an ordinary
    // character, so abc* matches only abc*. TRUE matches 1 and the text TRUE, and equal errors
    // match.
    const Match cases[] = {
        {n(6), t(">5"), true},
        {t("7"), t(">5"), true},
        {t("abc"), t(">5"), false},
        {CellValue{}, t("<5"), true},
        {CellValue{}, t("<>5"), true},
        {n(5), t("<>5"), false},
        {t("abc"), t("<>5"), false},
        {CellValue{}, t("="), true},
        {t(""), t("="), true},
        {t("x"), t("="), false},
        {t("x"), t("<>"), true},
        {CellValue{}, t("<>"), false},
        {t("apple"), t("apple"), true},
        {t("Apple"), t("apple"), false},
        {t("Apple"), t("=Apple"), true},
        {t("abcd"), t("abc*"), false},
        {t("abc*"), t("abc*"), true},
        {n(5), n(5), true},
        {t("5"), n(5), true},
        {t(" 5 "), n(5), true},
        {n(5), t(" >= 5 "), true},
        {t("b"), t(">a"), false}, // text operands only with = and <>
        {CellValue::error(ErrorKind::NotAvailable), CellValue::error(ErrorKind::NotAvailable), true},
        {CellValue::boolean(true), n(1), true},
        {CellValue::boolean(true), t("TRUE"), true},
    };
    for (const Match& c : cases) {
        // describe renders both sides, so a failing case names its value and its criterion.
        EXPECT_EQ(matches_criterion(c.value, c.criterion), c.matches)
            << testing::describe(c.value) << " against " << testing::describe(c.criterion);
    }
}

// SUMIF(A1:A4, <2, B1:B4) matches A1 and the blank A4, so it sums B1 + B4 = 50, and AVERAGEIF
// averages that to 25. SUMIF(A1:A3, >0, B1:B2) matches three rows but only B1 and B2 exist, giving
// 30. SUMIFS with >1 and x keeps only row 3, giving 30. AVERAGEIFS over the x rows gives 80 / 3.
// The whole-grid COUNTIF counts 17179869184 positions less the 14 filled cells. AVERAGEIF over
// column F divides 100 by 1048576, so blank positions in the average range count toward the
// divisor.
TEST(CriteriaFunctions, SumsCountsAndAveragesByPosition)
{
    // A = 1, 2, 3, blank; B = 10, 20, 30, 40; C = x, y, x, x; D1 an error.
    expect_cases({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "10"}, {"B2", "20"}, {"B3", "30"}, {"B4", "40"},
                     {"C1", "x"}, {"C2", "y"}, {"C3", "x"}, {"C4", "x"}, {"D1", "=1/0"}, {"E1", "abc"},
                     {"E2", "ABC"}},
        {
            {"=COUNTIF(A1:A4,\">2\")", "1"},
            {"=COUNTIF(A1:A4,\"<2\")", "2"}, // the blank counts as 0
            {"=COUNTIF(E1:E2,\"abc\")", "1"},
            {"=COUNTIF(E1:E2,\"abc*\")", "0"},
            {"=COUNTIF(A1:A4)", "#ERROR!"},
            {"=COUNTIF(A1:D1,D1)", "1"}, // an error criterion is matched as its text
            {"=SUMIF(A1:A3,\">0\",B1:B2)", "30"},
            {"=SUMIF(A1:A4,\">1\")", "5"},
            {"=SUMIF(A1:A4,\"<2\",B1:B4)", "50"},
            {"=SUMIF(A1:A4,\"z\")", "0"},
            {"=SUMIF(A1)", "#ERROR!"},
            {"=AVERAGEIF(A1:A4,\"<2\",B1:B4)", "25"},
            {"=AVERAGEIF(A1:A3,\"z\")", "#DIV/0!"},
            {"=SUMIFS(B1:B4,A1:A4,\">1\",C1:C4,\"x\")", "30"},
            {"=SUMIFS(B1:B4,A1:A4,\"<3\",C1:C4,\"x\")", "50"},
            {"=SUMIFS(B1:B4)", "0"},
            {"=SUMIFS()", "#ERROR!"},
            {"=SUMIFS(B1:B4,A1:A4,D1)", "#DIV/0!"},
            {"=COUNTIFS(A1:A3,D1)", "#DIV/0!"},
            {"=COUNTIFS(A1:A4,\">=1\",C1:C4,\"x\")", "2"},
            {"=COUNTIFS(A1:B4,\">=1\",C1:C4,\"x\")", "3"}, // positions 0..3 of A1:B4 are A1 B1 A2 B2
            {"=COUNTIFS()", "0"},
            {"=AVERAGEIFS(B1:B4,C1:C4,\"x\")", "26.666666666666668"},
            {"=AVERAGEIFS(B1:B4,C1:C4,\"q\")", "#DIV/0!"},
            {"=COUNTIF(A1:XFD1048576,\"\")", "17179869170"}, // every blank of the grid
            {"=SUMIF(A1:A1048576,\"\",B1:B1048576)", "40"},
            {"=AVERAGEIF(F1:F1048576,\"\",B1:B1048576)", "9.5367431640625e-05"}, // 100 / 1048576
        });
}

// IFERROR(B1,0) catches the cycle error of the self-referencing B1, while AND(B1:B2) passes it on
// as #CYCLE!. IFNA replaces only #N/A, so 1/0 stays #DIV/0!. SWITCH compares texts without case
// and matches an error by its text, so 1/0 finds the case #DIV/0!. XOR is TRUE for an odd count of
// TRUE. AND and OR read blanks as FALSE and skip texts. NOT turns any text, even TRUE, and any
// error into #VALUE!, and reads a blank as FALSE.
TEST(LogicalFunctions, ConditionsAndConnectives)
{
    expect_cases({{"A1", "1"}, {"A3", "TRUE"}, {"B1", "=B1"}, {"C1", "FALSE"}, {"C2", "x"}},
        {
            {"=IF(1/0,1,2)", "#DIV/0!"},
            {"=IF(TRUE,1,1/0)", "1"},
            {"=IF(FALSE,1)", "FALSE"},
            {"=IF(\"abc\",1,2)", "1"},
            {"=IF(\"FALSE\",1,2)", "2"},
            {"=IF(TRUE)", "#ERROR!"},
            {"=IFS(FALSE,1)", "#N/A"},
            {"=IFS()", "#N/A"},
            {"=IFS(1/0,1,TRUE,2)", "#DIV/0!"},
            {"=IFS(FALSE,1/0,TRUE,2)", "2"},
            {"=IFS(FALSE,1,TRUE)", "#N/A"},
            {"=IFERROR(B1,0)", "0"},
            {"=IFERROR(1,1/0)", "1"},
            {"=IFERROR(1)", "#ERROR!"},
            {"=IFNA(1/0,0)", "#DIV/0!"},
            {"=IFNA(VLOOKUP(9,A1:A2,1,FALSE),\"none\")", "\"none\""},
            {"=SWITCH(2,1,\"a\",2,\"b\")", "\"b\""},
            {"=SWITCH(3,1,\"a\",\"z\")", "\"z\""},
            {"=SWITCH(3,1,\"a\")", "#N/A"},
            {"=SWITCH(\"B\",\"b\",1)", "1"},
            {"=SWITCH(1/0,\"#DIV/0!\",1)", "1"},
            {"=SWITCH()", "#ERROR!"},
            {"=TRUE()", "TRUE"},
            {"=FALSE(1/0)", "FALSE"},
            {"=AND()", "TRUE"},
            {"=OR()", "FALSE"},
            {"=XOR()", "FALSE"},
            {"=XOR(TRUE,TRUE,TRUE)", "TRUE"},
            {"=XOR(TRUE,TRUE)", "FALSE"},
            {"=AND(A1:A3)", "FALSE"}, // A2 is blank
            {"=AND(A1,A3)", "TRUE"},
            {"=AND(\"TRUE\")", "TRUE"}, // a text is skipped
            {"=AND(C2)", "TRUE"},
            {"=OR(1/0,TRUE)", "#DIV/0!"},
            {"=OR(C1:C2)", "FALSE"},
            {"=OR(A2:A1048576)", "TRUE"},
            {"=AND(C2:XFD1048576)", "FALSE"}, // a text skipped, blanks FALSE
            {"=AND(B1:B2)", "#CYCLE!"},
            {"=NOT(0)", "TRUE"},
            {"=NOT(\"\")", "#VALUE!"},
            {"=NOT(A9)", "TRUE"},
            {"=NOT(1/0)", "#VALUE!"},
            {"=NOT(\"TRUE\")", "#VALUE!"},
            {"=NOT(2)", "FALSE"},
            {"=NOT(1,2)", "#ERROR!"},
        });
}

TEST(LookupFunctions, TablesAndPositions)
{
    // A1:B3 = 1 x, 2 y, 3 z; D1:D3 = 1, 3, 2; E1:E3 = p, q, r; C1:C3 = 5, 4, 3.
    expect_cases({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "x"}, {"B2", "y"}, {"B3", "z"}, {"C1", "5"},
                     {"C2", "4"}, {"C3", "3"}, {"D1", "1"}, {"D2", "3"}, {"D3", "2"}, {"E1", "p"}, {"E2", "q"},
                     {"E3", "r"}, {"G1", "apple"}, {"H1", "Banana"}, {"I1", "cherry"}},
        {
            {"=VLOOKUP(2,A1:B3,2)", "\"y\""},
            {"=VLOOKUP(2.5,A1:B3,2)", "\"y\""},
            {"=VLOOKUP(0,A1:B3,2)", "#N/A"},
            {"=VLOOKUP(2,A1:B3,3)", "#REF!"},
            {"=VLOOKUP(2,A1:B3,0)", "#VALUE!"},
            {"=VLOOKUP(2,A1:B3,\"x\")", "#VALUE!"},
            {"=VLOOKUP(4,A1:B3,2,FALSE)", "#N/A"},
            {"=VLOOKUP(3,A1:B3,2,0)", "\"z\""},
            {"=VLOOKUP(\"3\",A1:B3,2,FALSE)", "\"z\""},
            {"=VLOOKUP(99,A1:B3,2,\"x\")", "\"z\""}, // a flag that does not convert keeps approximate
            {"=VLOOKUP(2,D1:E3,2)", "\"p\""},         // stops at 3, unsorted
            {"=VLOOKUP(1/0,A1:B3,2)", "#DIV/0!"},
            {"=VLOOKUP(2,5,2)", "#REF!"},
            {"=VLOOKUP(2,A1:B3)", "#ERROR!"},
            {"=VLOOKUP(0,A4:B9,2,FALSE)", "empty"}, // a blank equals 0
            {"=VLOOKUP(\"Y\",B1:B3,1,FALSE)", "\"y\""},
            {"=HLOOKUP(\"banana\",G1:I2,1,FALSE)", "\"Banana\""},
            {"=HLOOKUP(\"b\",G1:I1,1)", "\"apple\""},
            {"=HLOOKUP(\"c\",G1:I1,1)", "\"Banana\""}, // compared lower-cased
            {"=HLOOKUP(\"a\",G1:I1,2)", "#REF!"},
            {"=INDEX(A1:C3,2,3)", "4"},
            {"=INDEX(A1:C3,2)", "2"},
            {"=INDEX(A1:C1,2)", "\"x\""},
            {"=INDEX(A1:C3,4)", "#REF!"},
            {"=INDEX(A1:C3,0,1)", "#VALUE!"},
            {"=INDEX(A1:C3)", "#VALUE!"},
            {"=INDEX()", "#REF!"},
            {"=INDEX(7,1)", "#REF!"},
            {"=INDEX(B2,1)", "\"y\""},
            {"=INDEX(A1:C3,2,\"x\")", "2"},
            {"=MATCH(3,D1:D3,0)", "2"},
            {"=MATCH(4,A1:A3)", "3"},
            {"=MATCH(0,A1:A3)", "#N/A"},
            {"=MATCH(4,C1:C3,-1)", "2"},
            {"=MATCH(6,C1:C3,-1)", "#N/A"},
            {"=MATCH(2,A1:C3,0)", "2"}, // the first column of a block
            {"=MATCH(\"q\",E1:E3,0)", "2"},
            {"=MATCH(\"cherry\",G1:I1,0)", "3"},
            {"=MATCH(1/0,A1:A3,0)", "#N/A"},
            {"=MATCH(1,7)", "#N/A"},
            {"=MATCH(1)", "#ERROR!"},
            {"=CHOOSE(2,\"a\",\"b\")", "\"b\""},
            {"=CHOOSE(2.9,\"a\",\"b\")", "\"b\""},
            {"=CHOOSE(3,\"a\",\"b\")", "#VALUE!"},
            {"=CHOOSE(0,\"a\")", "#VALUE!"},
            {"=CHOOSE()", "#VALUE!"},
            {"=CHOOSE(1/0,1)", "#VALUE!"},
            {"=CHOOSE(1,\"a\",1/0)", "\"a\""},
        });
}

// MATCH(9,A1:A1048576) reaches row 1048576 because every blank below reads as 0, which is not
// above 9. With -1, every value down the column is at least -1, so that walk also runs to the last
// row.
TEST(LookupFunctions, MatchingByPositionWithBlanks)
{
    // A column with a gap: 1, blank, 3, 5 down A1:A4.
    expect_cases({{"A1", "1"}, {"A3", "3"}, {"A4", "5"}, {"B1", "a"}, {"B2", "b"}, {"B3", "c"}, {"B4", "d"}},
        {
            {"=MATCH(0,A1:A4,0)", "2"},       // the blank equals 0
            {"=MATCH(\"\",A1:A4,0)", "2"},    // and the empty text
            {"=MATCH(4,A1:A4)", "3"},         // the blank sorts as 0 and is passed
            {"=MATCH(-1,A2:A4)", "#N/A"},     // stops at once at the blank
            {"=VLOOKUP(5,A1:B4,2)", "\"d\""},
            {"=VLOOKUP(5,A1:B1048576,2)", "empty"}, // the blanks below sort as 0 and are passed too
            {"=MATCH(9,A1:A1048576)", "1048576"},
            {"=MATCH(-1,A1:A1048576,-1)", "1048576"},
        });
}

} // namespace
} // namespace zellix

namespace zellix {
namespace {

// Lookups repeated over one long table go through the pass's shared index;
// they must still stop where the walk stops, blanks (read as 0) included.
TEST(LookupFunctions, RepeatedLookupsIntoOrderedTables)
{
    std::vector<SheetCells::Entry> cells;
    for (std::uint32_t r = 0; r < 40; ++r) {
        if (r != 20) { // A: -20 .. -1, a blank, 1 .. 19
            cells.push_back({{0, r}, std::to_string(r < 20 ? static_cast<int>(r) - 20 : static_cast<int>(r) - 20)});
        }
        if (r < 20) { // B: 20 .. 1, then blanks
            cells.push_back({{1, r}, std::to_string(20 - static_cast<int>(r))});
        }
        // Column C holds v1 to v40, so a lookup returning column 3 names the row it stopped at.
        cells.push_back({{2, r}, "v" + std::to_string(r + 1)});
    }
    // In column A, -5 sits in row 16 and 7 in row 28, so MATCH(7.5) stops at 28. VLOOKUP over
    // A22:C40 starts at the value 1, so 7.5 gives v28 and 99 runs to v40. Column B runs from 20
    // down to 1, then blanks. MATCH(0.5, B, -1) stops at the 1 in row 20, while 0 is met by every
    // blank down to row 40. The first blank, and the exact match for the empty text, is B21.
    const FormulaCase cases[] = {
        {"=MATCH(-5,A1:A40)", "16"},
        {"=MATCH(-0.5,A1:A40)", "20"}, // stops at the blank, which reads as 0
        {"=MATCH(7.5,A1:A40)", "28"},  // the blank (0) is passed
        {"=MATCH(-30,A1:A40)", "#N/A"},
        {"=VLOOKUP(7.5,A22:C40,3)", "\"v28\""},
        {"=VLOOKUP(99,A22:C40,3)", "\"v40\""},
        {"=MATCH(0.5,B1:B40,-1)", "20"},
        {"=MATCH(0,B1:B40,-1)", "40"},
        {"=MATCH(21,B1:B40,-1)", "#N/A"},
        {"=MATCH(13,A1:A40,0)", "34"},
        {"=MATCH(0,A1:A40,0)", "21"},
        {"=MATCH(\"\",B1:B40,0)", "21"},
    };
    std::uint32_t row = 0;
    for (const FormulaCase& c : cases) {
        for (std::uint32_t copy = 0; copy < 3; ++copy) {
            // Each formula goes into columns K, L and M of its row, so the same lookup is asked
            // three times in one pass, and every copy must give the expected value.
            cells.push_back({{10 + copy, row}, c.formula});
        }
        ++row;
    }
    const SheetValues values = evaluate_sheet_values(SheetCells::from_entries(std::move(cells)));
    row = 0;
    for (const FormulaCase& c : cases) {
        for (std::uint32_t copy = 0; copy < 3; ++copy) {
            // find is dereferenced without a check, so every formula cell is expected to hold a
            // value.
            EXPECT_EQ(testing::describe(*values.find({10 + copy, row})), c.expected) << c.formula << " copy " << copy;
        }
        ++row;
    }
}

} // namespace
} // namespace zellix
