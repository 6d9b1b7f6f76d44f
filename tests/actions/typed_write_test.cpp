#include "actions/typed_write.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zellix {
namespace {

struct Case {
    WriteOrigin origin;
    const char* typed;
    const char* raw;
    std::optional<NumberFormat> format;
};

const char* origin_name(WriteOrigin origin)
{
    switch (origin) {
    case WriteOrigin::Edit:
        return "edit";
    case WriteOrigin::Paste:
        return "paste";
    case WriteOrigin::Import:
        return "import";
    }
    return "?";
}

TEST(TypedCellWrite, EachOriginWritesTheTextAsItsRuleSays)
{
    constexpr auto edit = WriteOrigin::Edit;
    constexpr auto paste = WriteOrigin::Paste;
    constexpr auto import = WriteOrigin::Import;
    const NumberFormat general = NumberFormat::general();
    const NumberFormat text = NumberFormat::text();
    const NumberFormat percent = NumberFormat::percent();
    const NumberFormat euro = NumberFormat::currency(Currency::EUR);
    const NumberFormat date = NumberFormat::date(DateFormat::ISO);
    const Case cases[] = {
        // An empty text clears the cell: the edit keeps its format, the
        // paste resets it, the import sets none.
        {edit, "", "", std::nullopt},
        {paste, "", "", general},
        {import, "", "", std::nullopt},
        // A plain number implies no format of its own.
        {edit, "42", "42", std::nullopt},
        {paste, "42", "42", general},
        {import, "42", "42", std::nullopt},
        // A formula is stored as typed with no format.
        {edit, "=A1+1", "=A1+1", std::nullopt},
        {paste, "=A1+1", "=A1+1", general},
        {import, "=A1+1", "=A1+1", std::nullopt},
        // A recognised number is stored canonically when typed or pasted;
        // an imported text stays as it came and gives only its format.
        {edit, "50%", "0.5", percent},
        {paste, "50%", "0.5", percent},
        {import, "50%", "50%", percent},
        {edit, "2024-02-03", "45325", date},
        {paste, "2024-02-03", "45325", date},
        {import, "2024-02-03", "2024-02-03", date},
        // The default currency settles "1.234,50 €".
        {edit, "1.234,50 €", "1234.5", euro},
        {paste, "1.234,50 €", "1234.5", euro},
        {import, "1.234,50 €", "1.234,50 €", euro},
        // An apostrophe forces text and is dropped, except from an import.
        {edit, "'007", "007", text},
        {paste, "'007", "007", text},
        {import, "'007", "'007", text},
        {edit, "hello", "hello", text},
        {paste, "hello", "hello", text},
        {import, "hello", "hello", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(origin_name(c.origin)) + " '" + c.typed + "'");
        const CellEdit write = typed_cell_write(c.origin, c.typed, 3, 7, Currency::EUR);
        EXPECT_EQ(write, (CellEdit{c.raw, 3, 7, c.format}));
    }
}

} // namespace
} // namespace zellix
