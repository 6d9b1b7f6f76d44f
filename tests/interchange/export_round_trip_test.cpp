#include "interchange/ods_export.hpp"
#include "interchange/spreadsheet_import.hpp"
#include "interchange/xlsx_export.hpp"

#include "evaluated_sheet.hpp"
#include "export_test_support.hpp"

namespace zellix {
namespace {

using test::evaluated_sheet;
using test::ScratchFolder;

std::vector<SheetTable> workbook()
{
    return {
        evaluated_sheet("Calc",
                  {
                      {"A1", "10"},
                      {"B1", "=A1*2"},
                      {"C1", "=SUM($A$1:B1)"},
                      {"D1", "=ROUND(C1/7,2)"},
                      {"E1", "=IF(A1>5,\"big, really\",\"small\")"},
                      {"F1", "=1/0"},
                      {"G1", "=Z99"},
                      {"H1", "=A1>5"},
                      {"A2", "1234.5", NumberFormat::currency(Currency::EUR)},
                      {"B2", "45306", NumberFormat::date(DateFormat::US)},
                      {"C2", "TRUE", NumberFormat::boolean()},
                      {"D2", "42", NumberFormat::text()},
                      {"E2", "<b> & \"q\""},
                      {"C4", "0.1"},
                  }),
        evaluated_sheet("Second", {{"B2", "=2^10"}, {"C3", "Ünïcode ✓"}}),
    };
}

// What a file format keeps of a workbook: ODS references carry no "$"
// marks, and only XLSX marks a number as a date and a cached error as an
// error value (which the reader names by its kind: "#Div0").
struct Carried {
    bool absolute_marks = true;
    bool dates = true;
    bool error_values = true;
};

std::optional<std::string> without_dollars(std::optional<std::string> formula)
{
    if (formula) {
        std::erase(*formula, '$');
    }
    return formula;
}

// Exporting and importing again gives back every cell's text and formula
// at its place, and the formats that the file format carries: booleans,
// texts kept as text and, in XLSX, dates.
void expect_round_trip(const std::vector<SheetTable>& exported, const std::vector<SheetTable>& imported,
                       const std::vector<std::string>& names, Carried carried)
{
    ASSERT_EQ(imported.size(), exported.size());
    for (std::size_t s = 0; s < exported.size(); ++s) {
        EXPECT_EQ(imported[s].name, names[s]);
        const auto& before = exported[s].stored();
        const auto& after = imported[s].stored();
        ASSERT_EQ(after.size(), before.size()) << names[s];
        for (std::size_t i = 0; i < before.size(); ++i) {
            const std::string where = names[s] + "!" + format_a1(before[i].col, before[i].row);
            EXPECT_EQ(after[i].col, before[i].col) << where;
            EXPECT_EQ(after[i].row, before[i].row) << where;
            if (before[i].cell.error && carried.error_values) {
                EXPECT_EQ(after[i].cell.text, "#Div0") << where; // the workbook's one error is =1/0
            } else {
                EXPECT_EQ(after[i].cell.text, before[i].cell.text) << where;
            }
            EXPECT_EQ(after[i].cell.formula,
                      carried.absolute_marks ? before[i].cell.formula : without_dollars(before[i].cell.formula))
                << where;
            const NumberFormat format = before[i].cell.format;
            if (format.kind == NumberFormatKind::Boolean || format.kind == NumberFormatKind::Text) {
                EXPECT_EQ(after[i].cell.format, format) << where;
            }
            if (format.kind == NumberFormatKind::Date && carried.dates) {
                EXPECT_EQ(after[i].cell.format, NumberFormat::date(DateFormat::ISO)) << where;
            }
        }
    }
}

TEST(ExportRoundTrip, XlsxAndOdsGiveBackCellsFormulasAndFormats)
{
    const std::vector<SheetTable> tables = workbook();
    ScratchFolder folder;

    ASSERT_EQ(export_xlsx(folder / "book.xlsx", tables), std::nullopt);
    const auto from_xlsx = import_xlsx(folder / "book.xlsx");
    ASSERT_TRUE(from_xlsx) << from_xlsx.error();
    expect_round_trip(tables, *from_xlsx, {"Calc", "Second"}, Carried{});

    ASSERT_EQ(export_ods(folder / "book.ods", tables), std::nullopt);
    const auto from_ods = import_ods(folder / "book.ods");
    ASSERT_TRUE(from_ods) << from_ods.error();
    expect_round_trip(tables, *from_ods, {"Calc", "Second"}, Carried{false, false, false});
}

} // namespace
} // namespace zellix
