// The math functions through formulas, case by case.

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace zellix {
namespace {

using testing::expect_cases;

// SUM() gives -0, so SIGN of it is -1, while SIGN(0) and SIGN of a blank are 1. INT rounds down,
// so -2.5 gives -3. LOG with one argument divides natural logarithms, so LOG(1000) lands just
// below 3 and INT of it gives 2. LOG(2,1) divides ln 2 by ln 1 = 0, giving inf. A base that is
// text or an error is taken as 10, so LOG(100, x) is 2.
TEST(MathFunctions, OneNumber)
{
    // A1:A2 numbers, A9 blank.
    expect_cases({{"A1", "1"}, {"A2", "2"}},
        {
            {"=ABS()", "#ERROR!"},
            {"=ABS(1/0)", "#DIV/0!"},
            {"=ABS(\"x\")", "#VALUE!"},
            {"=ABS(\"-3\")", "3"},
            {"=ABS(TRUE)", "1"},
            {"=ABS(A1:A2)", "#VALUE!"},
            {"=ABS(-2, 1/0)", "2"}, // later arguments are never evaluated
            {"=SIGN(0)", "1"},
            {"=SIGN(-0.5)", "-1"},
            {"=SIGN(A9)", "1"},
            {"=SIGN(SUM())", "-1"},
            {"=INT(2.7)", "2"},
            {"=INT(-2.2)", "-3"},
            {"=INT(-2.5)", "-3"},
            {"=FLOOR(-2.2, 1)", "-3"},
            {"=FLOOR(7, 5)", "7"},
            {"=CEILING(-2.7)", "-2"},
            {"=CEILING(7.2, 5)", "8"},
            {"=SQRT(16)", "4"},
            {"=SQRT(-1)", "nan"},
            {"=EXP(0)", "1"},
            {"=EXP(1000)", "inf"},
            {"=LN(0)", "-inf"},
            {"=LN(-1)", "nan"},
            {"=LOG10(1000)", "3"},
            {"=LOG(8, 2)", "3"},
            {"=LOG(1000)", "2.9999999999999996"},
            {"=INT(LOG(1000))", "2"},
            {"=LOG()", "-inf"},
            {"=LOG(100, \"x\")", "2"},
            {"=LOG(100, 1/0)", "2"},
            {"=LOG(1/0, 2)", "#DIV/0!"},
            {"=LOG(\"x\")", "#VALUE!"},
            {"=LOG(2, 1)", "inf"},
            {"=PI()", "3.141592653589793"},
            {"=PI(1/0)", "3.141592653589793"},
        });
}

// MOD follows the divisor's sign: -7 mod 3 is -7 - 3·floor(-7/3) = -7 + 9 = 2, and 7 mod -3 is 7 -
// 9 = -2. ROUND reports an error or unconvertible text in its number before looking at the digits.
// Digits that are text or an error count as none, so ROUND(1.5, x) is 2. ROUND(1E+300,10) keeps
// its value because scaling would overflow.
TEST(MathFunctions, RoundingAndTwoNumbers)
{
    expect_cases({},
        {
            {"=ROUND(2.5)", "3"},
            {"=ROUND(-2.5)", "-3"},
            {"=ROUND(1234.5678, 2)", "1234.57"},
            {"=ROUND(1234.5678, -2)", "1200"},
            {"=ROUND(1.5, \"x\")", "2"},
            {"=ROUND(1.5, 1/0)", "2"},
            {"=ROUND()", "#ERROR!"},
            {"=ROUND(\"x\", 1/0)", "#VALUE!"},
            {"=ROUND(1/0, 2)", "#DIV/0!"},
            {"=ROUNDUP(1.21, 1)", "1.3"},
            {"=ROUNDUP(-1.21, 1)", "-1.3"},
            {"=ROUNDDOWN(-1.29, 1)", "-1.2"},
            {"=TRUNC(-1.29, 1)", "-1.2"},
            {"=TRUNC(8.9)", "8"},
            {"=ROUND(1E+300, 10)", "1e+300"},
            {"=MOD(7, 3)", "1"},
            {"=MOD(-7, 3)", "2"},
            {"=MOD(7, -3)", "-2"},
            {"=MOD(7, 0)", "#DIV/0!"},
            {"=MOD(7)", "#ERROR!"},
            {"=MOD(7, 3, 1)", "#ERROR!"},
            {"=MOD(\"x\", 1/0)", "#DIV/0!"}, // both are evaluated before either is tested
            {"=MOD(1/0, \"x\")", "#DIV/0!"},
            {"=MOD(\"x\", 2)", "#VALUE!"},
            {"=POWER(2, 10)", "1024"},
            {"=POWER(2)", "#ERROR!"},
            {"=POWER(0, 0)", "1"},
            {"=POWER(-8, 1/3)", "nan"},
        });
}

} // namespace
} // namespace zellix
