/*
 * Tests how a formula's result format is inferred from the explicit formats of the cells it names,
 * through operators and functions, and how cell_display_entry picks the format to show.
 * expect_inferred maps zero-based column and row to formats. A Mixed merge surfaces there as none,
 * while the combine table checks combine_inferred_formats with Mixed visible.
 */
#include "cell_text/result_format.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "formula/parser.hpp"

namespace zellix {
namespace {

using CellMap = std::map<std::pair<std::uint32_t, std::uint32_t>, NumberFormat>;

const NumberFormat usd = NumberFormat::currency(Currency::USD);
const NumberFormat eur = NumberFormat::currency(Currency::EUR);
const NumberFormat none = NumberFormat::none();

struct Case {
    const char* formula; // with its "="
    NumberFormat expected;
};

// The index is built once per call and shared by every case. substr(1) drops the "=" that each
// formula carries.
void expect_inferred(const CellMap& formats, const std::vector<Case>& cases)
{
    const FormatIndex index = make_format_index(formats);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const NumberFormat inferred = infer_formula_result_format(std::string_view(c.formula).substr(1), index);
        EXPECT_EQ(inferred, c.expected) << "got kind " << static_cast<int>(inferred.kind) << " parameter "
                                        << static_cast<int>(inferred.parameter);
    }
}

// Cells by A1 column and row, zero-based.
constexpr std::pair<std::uint32_t, std::uint32_t> A1{0, 0}, A2{0, 1}, A3{0, 2}, B1{1, 0}, C1{2, 0};

TEST(ResultFormat, OperatorsOverTwoLikeCurrencies)
{
    // Add and subtract keep a shared currency, while two currencies under multiply, divide or
    // power give none. A currency with a plain number keeps its format on either side, as in 2^A1.
    // Text joins and comparisons give none, and the unformatted B1 adds nothing.
    expect_inferred({{A1, usd}, {A2, usd}}, {
                                                {"=A1+A2", usd},
                                                {"=A1-A2", usd},
                                                {"=A1*A2", none},
                                                {"=A1/A2", none},
                                                {"=A1^A2", none},
                                                {"=A1*2", usd},
                                                {"=2*A1", usd},
                                                {"=A1/4", usd},
                                                {"=2^A1", usd},
                                                {"=A1&A2", none},
                                                {"=A1>A2", none},
                                                {"=A1=A2", none},
                                                {"=(A1+A2)/2", usd},
                                                {"=-A1", usd},
                                                {"=+A1", usd},
                                                {"=A1+B1", usd},
                                                {"=SUM(A1:A2)", usd},
                                                {"=SUM(A1:A2)/SUM(A1:A2)", none},
                                                {"=A1", usd},
                                            });
}

TEST(ResultFormat, DifferentFormatsMeetAsMixed)
{
    // USD plus EUR is Mixed and stays so through later operators, showing as none. Percent times
    // the empty A3 keeps percent. B1 and C1 are unformatted, so the second range leaves USD alone.
    expect_inferred({{A1, usd}, {A2, eur}, {A3, NumberFormat::percent()}},
                    {
                        {"=A1+A2", none},
                        {"=SUM(A1:A2)", none},
                        {"=SUM(A1,A2)", none},
                        {"=(A1+A2)*2", none},
                        {"=(A1+A2)+A1", none}, // Mixed stays Mixed
                        {"=A1*A3", none},
                        {"=A3*5", NumberFormat::percent()},
                        {"=SUM(A1:A1,B1:C1)", usd},
                        {"=(A1+A2)/(A2+A1)", none},
                        {"=MAX(A1,A2+A1)", none},
                    });
}

TEST(ResultFormat, DatesTimesAndPercent)
{
    // Date minus date gives none, while a date plus a number or a like date keeps the date. Date
    // minus time mixes two kinds. TODAY, NOW and DATE give the ISO date, function names fold case,
    // and TIME gives H24, which clashes with C1's H12.
    const NumberFormat us_date = NumberFormat::date(DateFormat::US);
    expect_inferred({{A1, us_date}, {A2, us_date}, {B1, NumberFormat::percent()},
                     {C1, NumberFormat::time(TimeFormat::H12)}},
                    {
                        {"=A2-A1", none},
                        {"=A1+7", us_date},
                        {"=A1+A2", us_date},
                        {"=A1-7", us_date},
                        {"=A1-C1", none},
                        {"=C1-C1", NumberFormat::time(TimeFormat::H12)},
                        {"=B1*A3", NumberFormat::percent()},
                        {"=-B1", NumberFormat::percent()},
                        {"=B1%", NumberFormat::percent()},
                        {"=TODAY()+1", NumberFormat::date(DateFormat::ISO)},
                        {"=NOW()", NumberFormat::date(DateFormat::ISO)},
                        {"=today()", NumberFormat::date(DateFormat::ISO)},
                        {"=DATE(2024,1,15)", NumberFormat::date(DateFormat::ISO)},
                        {"=TIME(9,0,0)", NumberFormat::time(TimeFormat::H24)},
                        {"=TIME(9,0,0)+C1", none},
                    });
}

TEST(ResultFormat, FunctionsAndTheirArguments)
{
    // ROUND's second argument here is number or text, both inferring as none, so USD survives.
    // AVERAGE and PRODUCT merge their arguments. IF, COUNT, a bare range, SUM with no cell
    // argument and text that does not parse all give none.
    expect_inferred({{A1, usd}, {B1, NumberFormat::number()}, {C1, NumberFormat::text()}},
                    {
                        {"=ROUND(A1,2)", usd},
                        {"=ROUND(A1,B1)", usd}, // number and text formats infer as None
                        {"=round(A1,C1)", usd},
                        {"=IF(A1>0,A1,0)", none},
                        {"=ABS(A1)", usd},
                        {"=INT(A1)", usd},
                        {"=AVERAGE(A1:C1)", usd},
                        {"=PRODUCT(A1,A1)", usd}, // a merge, unlike "*"
                        {"=SUM()", none},
                        {"=SUM(1,2)", none},
                        {"=SUM(A1:XFD1048576)", usd},
                        {"=MEDIAN(XFD1048576:A1)", usd},
                        {"=COUNT(A1:A2)", none},
                        {"=A1:A2", none}, // a range on its own
                        {"=SUM(SUM(A1),ROUND(A1*2,0))", usd},
                        {"=1+", none},
                        {"=foo", none},
                        {"=A1:foo", none},
                    });
}

// Only explicit formats in the index count; nothing follows A1's formula through to B1.
TEST(ResultFormat, AnUnformattedFormulaCellCountsAsUnformatted)
{
    // A1 holds "=B1" and B1 is currency: A1 itself has no explicit format.
    expect_inferred({{B1, usd}}, {{"=A1*2", none}, {"=B1*2", usd}});
}

TEST(ResultFormat, LongOperatorChainsAreWalkedWithoutRecursion)
{
    // Each of the 200,000 "+1" terms combines USD with none under Add, which keeps USD.
    std::string formula = "=A1";
    for (int i = 0; i < 200000; ++i) {
        formula += "+1";
    }
    expect_inferred({{A1, usd}}, {{formula.c_str(), usd}});
    // formula.substr(3) drops "=A1", so mixed is the same chain with "+B1" at the end. The EUR at
    // the very end turns the whole sum Mixed.
    std::string mixed = "=A1" + formula.substr(3) + "+B1";
    expect_inferred({{A1, usd}, {B1, eur}}, {{mixed.c_str(), none}});
}

TEST(ResultFormat, CombineTable)
{
    const auto N = InferredFormat::none();
    const auto M = InferredFormat::mixed();
    const auto U = InferredFormat::currency(Currency::USD);
    const auto E = InferredFormat::currency(Currency::EUR);
    const auto D = InferredFormat::date(DateFormat::ISO);
    struct Row {
        BinaryOp op;
        InferredFormat left, right, result;
    };
    // Add keeps a lone or shared format and turns two different ones Mixed, and Mixed with none
    // stays Mixed. Sub of two dates gives none. Mul of two like formats gives Mixed, while Div of
    // two like ones gives none and of two different currencies gives Mixed. Concat and Ge give
    // none here.
    const Row rows[] = {
        {BinaryOp::Add, U, U, U}, {BinaryOp::Add, U, N, U}, {BinaryOp::Add, N, E, E}, {BinaryOp::Add, U, E, M},
        {BinaryOp::Add, M, N, M}, {BinaryOp::Add, N, N, N}, {BinaryOp::Sub, D, D, N}, {BinaryOp::Sub, U, U, U},
        {BinaryOp::Sub, D, N, D}, {BinaryOp::Mul, U, U, M}, {BinaryOp::Mul, N, U, U}, {BinaryOp::Pow, U, N, U},
        {BinaryOp::Div, U, U, N}, {BinaryOp::Div, U, N, U}, {BinaryOp::Div, N, N, N}, {BinaryOp::Div, M, M, N},
        {BinaryOp::Div, U, E, M}, {BinaryOp::Concat, U, U, N}, {BinaryOp::Ge, U, N, N},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.op));
        EXPECT_EQ(combine_inferred_formats(r.op, r.left, r.right), r.result);
    }
}

TEST(ResultFormat, TimeParametersAreReadAsDisplayReadsThem)
{
    // A time parameter of 1 reads as H12 and 7 reads as H24. Boolean and general infer as none.
    EXPECT_EQ(to_inferred_format(NumberFormat{NumberFormatKind::Time, 1}), InferredFormat::time(TimeFormat::H12));
    EXPECT_EQ(to_inferred_format(NumberFormat{NumberFormatKind::Time, 7}), InferredFormat::time(TimeFormat::H24));
    EXPECT_EQ(to_inferred_format(NumberFormat::boolean()), InferredFormat::none());
    EXPECT_EQ(to_inferred_format(NumberFormat::general()), InferredFormat::none());
}

TEST(CellDisplayEntry, ExplicitThenInferredThenGeneral)
{
    // Arguments are column, row, raw text, the index and the value; an entry holds the raw text,
    // the display text, the column and the row.
    const FormatIndex formats = make_format_index(CellMap{{A1, usd}, {A2, NumberFormat::percent()}});
    const CellValue half = CellValue::number(0.5);

    // A1 has USD itself, so 0.5 shows as "$0.50". A2's own percent wins over the USD its formula
    // would infer, giving "50.00%".
    EXPECT_EQ(cell_display_entry(0, 0, "0.5", formats, &half), (CellDisplayEntry{"0.5", "$0.50", 0, 0}));
    EXPECT_EQ(cell_display_entry(0, 1, "=A1", formats, &half), (CellDisplayEntry{"=A1", "50.00%", 0, 1}));
    // B1 has no format of its own, so the inferred USD applies. A text join, text not starting
    // with "=" and a formula that does not parse fall back to general "0.5", and a null value
    // shows as empty text.
    EXPECT_EQ(cell_display_entry(1, 0, "=A1*2", formats, &half), (CellDisplayEntry{"=A1*2", "$0.50", 1, 0}));
    EXPECT_EQ(cell_display_entry(1, 0, "=A1&\"\"", formats, &half), (CellDisplayEntry{"=A1&\"\"", "0.5", 1, 0}));
    EXPECT_EQ(cell_display_entry(1, 0, " =A1*2", formats, &half), (CellDisplayEntry{" =A1*2", "0.5", 1, 0}));
    EXPECT_EQ(cell_display_entry(1, 0, "=1+", formats, &half), (CellDisplayEntry{"=1+", "0.5", 1, 0}));
    EXPECT_EQ(cell_display_entry(2, 5, "x", formats, nullptr), (CellDisplayEntry{"x", "", 2, 5}));
}

} // namespace
} // namespace zellix
