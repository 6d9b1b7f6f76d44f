#include "cell_text/reference_rewrite.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/a1.hpp"

namespace zellix {
namespace {

enum class Op { InsertRow, DeleteRow, InsertColumn, DeleteColumn };

std::string rewrite(Op op, std::string_view raw, std::uint32_t at)
{
    switch (op) {
    case Op::InsertRow:
        return rewrite_formula_refs_insert_row(raw, at);
    case Op::DeleteRow:
        return rewrite_formula_refs_delete_row(raw, at);
    case Op::InsertColumn:
        return rewrite_formula_refs_insert_column(raw, at);
    case Op::DeleteColumn:
        return rewrite_formula_refs_delete_column(raw, at);
    }
    return {};
}

TEST(ReferenceRewrite, StructuralEdits)
{
    struct Case {
        Op op;
        std::uint32_t at;
        std::string raw;
        std::string expected;
    };
    const Case cases[] = {
        // Rows at and below the insertion move; rows above stay.
        {Op::InsertRow, 0, "=A1", "=A2"},
        {Op::InsertRow, 5, "=A1", "=A1"},
        {Op::InsertRow, 5, "=A6", "=A7"},
        {Op::InsertRow, 5, "=a1+b6", "=A1+B7"}, // accepted tokens are always written upper-case
        {Op::InsertRow, 0, "=$A$1+A$1+$A1", "=$A$2+A$2+$A2"},
        {Op::InsertRow, 0, "=SUM(A1:B3)*2", "=SUM(A2:B4)*2"},
        {Op::InsertColumn, 1, "=A1+B1+$C$9", "=A1+C1+$D$9"},
        {Op::InsertColumn, 0, "=Z1+AZ2", "=AA1+BA2"},
        // A deleted reference becomes #REF! as a whole token.
        {Op::DeleteColumn, 1, "=B1+C1", "=#REF!+B1"},
        {Op::DeleteColumn, 1, "=$C$1", "=$B$1"},
        {Op::DeleteColumn, 1, "=$B$1*2", "=#REF!*2"},
        {Op::DeleteRow, 2, "=A2+A3+A4", "=A2+#REF!+A3"},
        {Op::DeleteRow, 9, "=A3", "=A3"},
        // A range loses only the deleted line: it shrinks, whichever of its
        // lines that was, and is #REF! only when it held nothing else.
        {Op::DeleteRow, 0, "=SUM(A1:A5)", "=SUM(A1:A4)"},
        {Op::DeleteRow, 2, "=SUM(A1:A5)", "=SUM(A1:A4)"},
        {Op::DeleteRow, 4, "=SUM(A1:A5)", "=SUM(A1:A4)"},
        {Op::DeleteRow, 4, "=SUM(A5:A1)+SUM(B5:C6)", "=SUM(A4:A1)+SUM(B5:C5)"}, // corners either way round
        {Op::DeleteRow, 0, "=SUM($A$1:b$2)", "=SUM($A$1:B$1)"},
        {Op::DeleteRow, 1, "=SUM(A1 : A2)", "=SUM(A1 : A1)"},
        {Op::DeleteRow, 0, "=SUM(A1:C1)+A1:A1+1", "=SUM(#REF!)+#REF!+1"},
        {Op::DeleteRow, 0, "=SUM(A1 : C1, A2)", "=SUM(#REF!, A1)"},
        {Op::DeleteColumn, 0, "=SUM(A1:C9)&SUM(A1:A9)", "=SUM(A1:B9)&SUM(#REF!)"},
        {Op::DeleteColumn, 2, "=SUM(A1:C9)&SUM(C1:E9)", "=SUM(A1:B9)&SUM(C1:D9)"},
        {Op::DeleteColumn, 2, "=SUM(C1:C9)", "=SUM(#REF!)"},
        // A deleted column does not touch a range's rows, nor a row its columns.
        {Op::DeleteRow, 0, "=SUM(A2:B1)", "=SUM(A1:B1)"},
        // Without two readable ends there is no range: each token by itself.
        {Op::DeleteRow, 0, "=SUM(A1:A0)+A1:foo+A1:SUM(B1)", "=SUM(#REF!:A0)+#REF!:foo+#REF!:SUM(#REF!)"},
        {Op::DeleteRow, 0, "=A1:B2:C1", "=A1:B1:#REF!"},
        // Function names, string literals and number exponents are untouched.
        {Op::InsertRow, 0, "=SUM(A1)", "=SUM(A2)"},
        {Op::InsertRow, 0, "=SUM (A1)", "=SUM (A2)"},
        {Op::InsertRow, 0, "=LOG10(A1)+LOG10", "=LOG10(A2)+LOG11"},
        {Op::InsertRow, 0, "=\"A1\"&A1", "=\"A1\"&A2"},
        {Op::InsertRow, 0, "=A1&\"A1", "=A2&\"A1"}, // unterminated literal runs to the end
        {Op::InsertRow, 0, "=\"\"&A1&\"\"", "=\"\"&A2&\"\""},
        {Op::InsertRow, 0, "=1E5+A1", "=1E5+A2"},
        {Op::InsertRow, 0, "=1.5E3+x.A1", "=1.5E3+x.A1"},
        {Op::DeleteColumn, 0, "=1E5", "=1E5"},
        // Tokens that are not of the reference form, or do not read, stay as written.
        {Op::InsertRow, 0, "=A0+a1b2+$$A1+A$$1+TRUE+#REF!", "=A0+a1b2+$$A1+A$$1+TRUE+#REF!"},
        {Op::InsertRow, 0, "=A4294967296", "=A4294967296"},
        {Op::InsertRow, 0, "=MWLQKWW1+ZZZZZZZ1", "=MWLQKWW1+ZZZZZZZ1"}, // letters beyond 32 bits
        // The written row number saturates at the 32-bit limit.
        {Op::InsertRow, 0, "=A4294967295+A4294967294", "=A4294967295+A4294967295"},
        {Op::DeleteRow, 0, "=A4294967295", "=A4294967294"},
        // Only a text starting with "=" is a formula.
        {Op::InsertRow, 0, "A1", "A1"},
        {Op::DeleteRow, 0, " =A1", " =A1"},
        {Op::InsertColumn, 0, "", ""},
        {Op::DeleteColumn, 0, "=", "="},
        // Non-ASCII text before, inside and between tokens; white space before "(" is Unicode's.
        {Op::InsertRow, 0, "=\"日本 A1\"&A1&\"é\"", "=\"日本 A1\"&A2&\"é\""},
        {Op::InsertRow, 0, "=ÄA1+A1€", "=ÄA2+A2€"},
        {Op::InsertRow, 0, "=LOG10\u3000(A1)+LOG10\u00A0(A1)", "=LOG10\u3000(A2)+LOG10\u00A0(A2)"},
        {Op::InsertRow, 0, "=\xFF" "A1\xE2\x82", "=\xFF" "A2\xE2\x82"}, // invalid UTF-8 is kept byte for byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw + " at " + std::to_string(c.at));
        EXPECT_EQ(rewrite(c.op, c.raw, c.at), c.expected);
    }
}

TEST(ReferenceRewrite, InsertColumnSaturatesAtTheLastColumn)
{
    const std::uint32_t last_readable = std::numeric_limits<std::uint32_t>::max() - 1;
    const std::string raw = "=" + column_letters(last_readable) + "1";
    EXPECT_EQ(rewrite_formula_refs_insert_column(raw, 0),
              "=" + column_letters(std::numeric_limits<std::uint32_t>::max()) + "1");
}

TEST(ReferenceRewrite, ShiftMovesRelativePartsOnly)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const std::string last_column = column_letters(std::numeric_limits<std::uint32_t>::max());
    struct Case {
        std::string raw;
        std::int64_t dc;
        std::int64_t dr;
        std::string expected;
    };
    const Case cases[] = {
        {"=A1+$B$2+C$3", 1, 2, "=B3+$B$2+D$3"},
        {"=SUM(A1:B2)/$A1", 0, 1, "=SUM(A2:B3)/$A2"},
        {"=C5", -1, -2, "=B3"},
        // Held at the top-left edge and at the 32-bit limits.
        {"=A1", -5, -5, "=A1"},
        {"=C3+$C$3", min, min, "=A1+$C$3"},
        {"=A1", max, max, "=" + last_column + "4294967295"},
        {"=A99999999999", 0, 1, "=A4294967295"},
        // Row 0 reads here and lands on row 1; "$"-marked parts keep what was written.
        {"=A0", 1, 0, "=B1"},
        {"=A0", 0, 5, "=A5"},
        {"=$A$0+$A$099999999999", 3, 3, "=$A$0+$A$99999999999"},
        {"=A99999999999999999999", 0, 1, "=A99999999999999999999"}, // beyond 64 bits: not a reference
        // Zero deltas and non-formulas return the text unchanged, lower case included.
        {"=a1", 0, 0, "=a1"},
        {"=a1", 0, 1, "=A2"},
        {"A1", 1, 1, "A1"},
        {"=\"A1\"&SUM(A1)&1E5", 0, 1, "=\"A1\"&SUM(A2)&1E5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(shift_formula_references(c.raw, c.dc, c.dr), c.expected);
    }
}

} // namespace
} // namespace zellix
