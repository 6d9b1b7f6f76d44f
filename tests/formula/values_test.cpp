/*
 * Pins down CellValue and the conversions around it: building values of each kind, copying and
 * moving texts, equality, conversion to text and number, truth, reading raw cell input with
 * literal_value, and two kinds of comparison. compare_values serves the formula operators, and
 * values_equal with value_less_or_equal serves lookups. Small helpers build one value of each kind
 * so the case tables stay short.
 */
#include "formula/values.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace zellix {
namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(std::string s) { return CellValue::text(std::move(s)); }
CellValue boolean(bool b) { return CellValue::boolean(b); }
CellValue err(ErrorKind k) { return CellValue::error(k); }

// Texts up to 14 bytes sit inside the value, longer ones in a block it owns:
// copies, moves and assignments across that boundary must keep every text.
TEST(CellValue, TextsOfEveryLengthSurviveCopiesMovesAndAssignments)
{
    // Lengths 14 and 15 sit on either side of the inline limit, so the copies, moves and
    // assignments below go from inline to block storage, from block to inline, and between texts
    // stored alike.
    const std::string texts[] = {"", "a", std::string(14, 'b'), std::string(15, 'c'), std::string(300, 'd')};
    for (const std::string& s : texts) {
        SCOPED_TRACE(s.size());
        CellValue original = txt(s);
        ASSERT_TRUE(original.is_text());
        EXPECT_EQ(original.as_text(), s);
        EXPECT_EQ(CellValue::text(std::string_view(s)), original);

        CellValue copy = original;
        original = num(1); // the copy owns its text
        EXPECT_EQ(copy.as_text(), s);

        CellValue moved = std::move(copy);
        EXPECT_TRUE(copy.is_empty()); // a move leaves the value empty
        EXPECT_EQ(moved.as_text(), s);

        // Assigning onto targets of every length covers both storage forms for source and target
        // alike. Equality with the target's old text must then hold only when the two texts match.
        for (const std::string& other : texts) {
            CellValue target = txt(other);
            target = moved;
            EXPECT_EQ(target.as_text(), s);
            EXPECT_EQ(target == txt(other), s == other);
        }
        // Self-assignment through a reference must keep the text, whether it is inline or in a
        // block.
        const CellValue& same = moved;
        moved = same;
        EXPECT_EQ(moved.as_text(), s);

        // take_text hands out the text and leaves the value empty.
        EXPECT_EQ(moved.take_text(), s);
        EXPECT_TRUE(moved.is_empty());
    }
}

TEST(CellValue, KindsAndEquality)
{
    EXPECT_EQ(CellValue{}.kind(), CellValue::Kind::Empty);
    EXPECT_EQ(num(-0.5).kind(), CellValue::Kind::Number);
    EXPECT_EQ(num(-0.5).as_number(), -0.5);
    EXPECT_EQ(txt("x").kind(), CellValue::Kind::Text);
    EXPECT_EQ(boolean(true).kind(), CellValue::Kind::Boolean);
    EXPECT_TRUE(boolean(true).as_bool());
    EXPECT_FALSE(boolean(false).as_bool());
    // Each of the codes 0 to 7 must round-trip through an error value.
    for (std::uint8_t code = 0; code < 8; ++code) {
        EXPECT_EQ(err(static_cast<ErrorKind>(code)).as_error(), static_cast<ErrorKind>(code));
    }
    // Number equality is numeric: NaN is unequal to itself, and 0.0 equals -0.0.
    EXPECT_NE(num(nan_value), num(nan_value));
    EXPECT_EQ(num(0.0), num(-0.0));
    // The same bytes in different kinds differ.
    EXPECT_NE(num(0), CellValue{});
    EXPECT_NE(boolean(false), err(ErrorKind::DivZero));
    EXPECT_NE(txt(""), CellValue{});
    EXPECT_NE(boolean(true), num(1));
}

TEST(Values, ErrorTextsInCodeOrder)
{
    // The index into this table is the error code, so the order must follow ErrorKind's numbering.
    const char* const texts[] = {"#DIV/0!", "#NAME?", "#REF!", "#VALUE!", "#N/A", "#NUM!", "#CYCLE!", "#ERROR!"};
    for (std::uint8_t code = 0; code < 8; ++code) {
        const auto kind = static_cast<ErrorKind>(code);
        EXPECT_EQ(error_text(kind), texts[code]);
        EXPECT_EQ(value_to_text(err(kind)), texts[code]);
    }
}

TEST(Values, ValueToText)
{
    EXPECT_EQ(value_to_text(CellValue{}), "");
    EXPECT_EQ(value_to_text(num(42)), "42");
    // Numbers are shown so that 0.1 + 0.2 reads 0.3 and 1/3 shows ten 3s, and NaN is shown as
    // #NUM!.
    EXPECT_EQ(value_to_text(num(0.1 + 0.2)), "0.3");
    EXPECT_EQ(value_to_text(num(1.0 / 3.0)), "0.3333333333");
    EXPECT_EQ(value_to_text(num(nan_value)), "#NUM!");
    EXPECT_EQ(value_to_text(txt(" a b ")), " a b ");
    EXPECT_EQ(value_to_text(boolean(true)), "TRUE");
    EXPECT_EQ(value_to_text(boolean(false)), "FALSE");
}

TEST(Values, ValueToNumber)
{
    struct Case {
        CellValue value;
        std::optional<double> number;
    };
    // Empty counts as 0, and booleans as 1 and 0. A text is trimmed of Unicode white space and
    // must then read whole as a number, spellings of inf included. Thousands separators, currency
    // signs, percents, hex prefixes, trailing letters and error values give nullopt.
    const Case cases[] = {
        {CellValue{}, 0.0},
        {num(-2.5), -2.5},
        {boolean(true), 1.0},
        {boolean(false), 0.0},
        {txt(" 7.5 "), 7.5},
        {txt("\u00A042\u3000"), 42.0}, // Unicode white space trims too
        {txt("1e3"), 1000.0},
        {txt("-inf"), -inf},
        {txt("+5"), 5.0},
        {txt("7.5x"), std::nullopt},
        {txt(""), std::nullopt},
        {txt("   "), std::nullopt},
        {txt("abc"), std::nullopt},
        {txt("1,000"), std::nullopt},
        {txt("$5"), std::nullopt},
        {txt("12%"), std::nullopt},
        {txt("0x10"), std::nullopt},
        {err(ErrorKind::DivZero), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_to_number(c.value), c.number) << value_to_text(c.value);
    }
    // NaN never compares equal, so EXPECT_EQ cannot check it; the text NaN is checked with isnan
    // instead.
    const auto nan_text = value_to_number(txt("NaN"));
    ASSERT_TRUE(nan_text.has_value());
    EXPECT_TRUE(std::isnan(*nan_text));
}

TEST(Values, Truth)
{
    struct Case {
        CellValue value;
        bool truth;
    };
    // Here only empty, zero, false, an error value and texts equal to FALSE in any letter case are
    // false. NaN is true because it is not zero.
    const Case cases[] = {
        {CellValue{}, false},
        {num(0), false},
        {num(-0.0), false},
        {num(2), true},
        {num(nan_value), true},
        {boolean(true), true},
        {boolean(false), false},
        {txt(""), false},
        {txt("FALSE"), false},
        {txt("false"), false},
        {txt("fAlSe"), false},
        {txt(" FALSE"), true}, // no trimming
        {txt("TRUE"), true},
        {txt("no"), true},
        {txt("0"), true}, // texts are not read as numbers for truth
        {err(ErrorKind::NotAvailable), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_is_true(c.value), c.truth) << value_to_text(c.value);
    }
}

TEST(Values, LiteralValue)
{
    struct Case {
        const char* raw;
        CellValue value;
    };
    // Blank input is empty. A trailing percent, with or without a space before it, divides by 100.
    // Boolean words are matched after trimming and full upper-casing. Anything else stays text,
    // spaces included.
    const Case cases[] = {
        {"", CellValue{}},
        {"   ", CellValue{}},
        {"\t\u2003", CellValue{}},
        {" 42 ", num(42)},
        {"3%", num(0.03)},
        {"12 %", num(0.12)},
        {" -50% ", num(-0.5)},
        {"1e3", num(1000)},
        {"1e400", num(inf)},
        // Only a text with digits is a number: the words stay text.
        {"inf", txt("inf")},
        {" -Infinity ", txt(" -Infinity ")},
        {"NaN", txt("NaN")},
        {"nan%", txt("nan%")},
        {"+5", num(5)},
        {"true", boolean(true)},
        {" False ", boolean(false)},
        {"TRUE", boolean(true)},
        {"fal\u017Fe", boolean(false)}, // long s upper-cases to S
        {" hello ", txt(" hello ")},
        {"5%%", txt("5%%")},
        {"%", txt("%")},
        {"1,000", txt("1,000")},
        {"TRUE%", txt("TRUE%")},
        {"truee", txt("truee")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(literal_value(c.raw), c.value) << '"' << c.raw << '"';
    }
    // -0.0 == 0.0 holds, so EXPECT_EQ cannot see whether the sign survived; the bit patterns are
    // compared instead.
    const CellValue minus_zero = literal_value("-0");
    ASSERT_TRUE(minus_zero.is_number());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(minus_zero.as_number()), std::bit_cast<std::uint64_t>(-0.0));
}

TEST(Values, CompareValues)
{
    struct Case {
        BinaryOp op;
        CellValue left;
        CellValue right;
        bool result;
    };
    // Each side is read as a number when it can be. When both are numbers they compare
    // numerically; otherwise both are compared as their texts, byte by byte and case-sensitively.
    const Case cases[] = {
        {BinaryOp::Eq, txt("5"), num(5), true},          // both read as numbers
        {BinaryOp::Eq, CellValue{}, num(0), true},       // empty is 0
        {BinaryOp::Eq, CellValue{}, txt(""), true},      // "" is no number: texts "" and ""
        {BinaryOp::Lt, num(10), txt("9a"), true},        // texts "10" < "9a"
        {BinaryOp::Eq, boolean(true), txt("TRUE"), true}, // texts TRUE and TRUE
        {BinaryOp::Eq, boolean(true), num(1), true},     // both numeric
        {BinaryOp::Eq, txt("abc"), txt("ABC"), false},   // case-sensitive
        {BinaryOp::Lt, txt("ABC"), txt("abc"), true},
        {BinaryOp::Lt, txt("B"), txt("a"), true},        // byte order
        {BinaryOp::Lt, txt("ab"), txt("abc"), true},     // a prefix is smaller
        {BinaryOp::Gt, txt("\u00E9"), txt("z"), true},   // bytes compare unsigned
        {BinaryOp::Ne, num(1), num(2), true},
        {BinaryOp::Le, num(2), num(2), true},
        {BinaryOp::Ge, num(1), num(2), false},
        {BinaryOp::Gt, num(-inf), num(-1e308), false},
        {BinaryOp::Eq, num(0.0), num(-0.0), true},
        {BinaryOp::Eq, err(ErrorKind::NotAvailable), txt("#N/A"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_values(c.op, c.left, c.right), boolean(c.result))
            << value_to_text(c.left) << " op " << int(c.op) << ' ' << value_to_text(c.right);
    }
    // A NaN on either side gives #VALUE!, including the text nan, which reads as a number. So does
    // any operator that is not a comparison, even a value outside the enum such as 200.
    const CellValue value_error = err(ErrorKind::ValueError);
    EXPECT_EQ(compare_values(BinaryOp::Eq, txt("nan"), num(1)), value_error);
    EXPECT_EQ(compare_values(BinaryOp::Ne, num(1), num(nan_value)), value_error);
    for (BinaryOp op : {BinaryOp::Add, BinaryOp::Pow, BinaryOp::Concat, static_cast<BinaryOp>(200)}) {
        EXPECT_EQ(compare_values(op, num(1), num(1)), value_error);
    }
}

TEST(Values, LookupEqualityAndOrdering)
{
    // Lookup equality folds only ASCII case, reads texts as numbers (so 5 equals the text 5),
    // treats an empty value as equal to an empty text, and matches errors to their text in any
    // case. NaN never matches, and trailing spaces count.
    EXPECT_TRUE(values_equal(txt("abc"), txt("ABC")));
    EXPECT_TRUE(values_equal(txt("5"), num(5)));
    EXPECT_TRUE(values_equal(txt(""), CellValue{}));
    EXPECT_TRUE(values_equal(err(ErrorKind::DivZero), txt("#div/0!")));
    EXPECT_FALSE(values_equal(txt("\u00E9"), txt("\u00C9"))); // only ASCII folds
    EXPECT_FALSE(values_equal(num(nan_value), num(nan_value)));
    EXPECT_FALSE(values_equal(txt("a"), txt("a ")));

    // Texts are ordered after full lower-casing, so B sorts after a. A text that reads as a number
    // compares as a number, so 2 is at most the text 10. The text 2 against 10x compares as text,
    // though, and NaN on either side gives false.
    EXPECT_FALSE(value_less_or_equal(txt("B"), txt("a"))); // lower-cased: b > a
    EXPECT_TRUE(value_less_or_equal(txt("a"), txt("B")));
    EXPECT_TRUE(value_less_or_equal(txt("ABC"), txt("abc")));
    EXPECT_TRUE(value_less_or_equal(txt("\u00C9"), txt("\u00E9"))); // full Unicode lower-casing
    EXPECT_TRUE(value_less_or_equal(num(2), txt("10")));
    EXPECT_FALSE(value_less_or_equal(txt("2"), txt("10x"))); // texts: "2" > "10x"
    EXPECT_TRUE(value_less_or_equal(CellValue{}, num(0)));
    EXPECT_FALSE(value_less_or_equal(num(nan_value), num(1)));
    EXPECT_FALSE(value_less_or_equal(num(1), num(nan_value)));
}

} // namespace
} // namespace zellix
