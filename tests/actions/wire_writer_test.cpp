// The exact text the writers produce, and the debug text.
#include "actions/action_json.hpp"
#include "actions/debug_text.hpp"
#include "actions/operation_json.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using A = ZellixAction;
using O = ZellixOperation;

// Members are written in declared field order with no whitespace. An empty optional becomes null,
// integers keep every digit up to the 64-bit maximum, and an enum is written as its bare name.
TEST(WireWriter, WritesCompactTextInDeclaredOrder)
{
    constexpr auto u64_max = std::numeric_limits<std::uint64_t>::max();
    const struct {
        ZellixAction action;
        std::string text;
    } cases[] = {
        {A::SetCell{0, "s", 1, 2, "x", std::nullopt},
            R"({"SetCell":{"sheet":0,"sheet_id":"s","col":1,"row":2,"raw":"x","fmt":null}})"},
        {A::SetCell{u64_max, "", 4294967295u, 0, "", "percent"},
            R"({"SetCell":{"sheet":18446744073709551615,"sheet_id":"","col":4294967295,"row":0,"raw":"","fmt":"percent"}})"},
        {A::ImportSheets{}, R"({"ImportSheets":{"sheets":[]}})"},
        {A::ImportSheets{{{"N", "id", {{0, 1, "a", std::nullopt}, {2, 3, "b", "text"}}}}},
            R"({"ImportSheets":{"sheets":[{"name":"N","sheet_id":"id","cells":[{"col":0,"row":1,"raw":"a","fmt":null},{"col":2,"row":3,"raw":"b","fmt":"text"}]}]}})"},
        {A::SetDocSettings{Currency::EUR, std::nullopt, TimeFormat::H12},
            R"({"SetDocSettings":{"currency":"EUR","date_format":null,"time_format":"H12"}})"},
        {A::SetSheetColor{3, "s", std::nullopt}, R"({"SetSheetColor":{"idx":3,"sheet_id":"s","color":null}})"},
        {A::SetCommentResolved{1, "s", "c", true},
            R"({"SetCommentResolved":{"sheet":1,"sheet_id":"s","comment_id":"c","resolved":true}})"},
        // Escaping: quotation mark, reverse solidus, the five short escapes,
        // other controls as \u00xx; DEL, the solidus and non-ASCII unchanged.
        {A::EditComment{0, "s", "c", "\"\\\b\f\n\r\t\x01\x1f\x7f/\xc3\xa9\xf0\x9d\x84\x9e"},
            "{\"EditComment\":{\"sheet\":0,\"sheet_id\":\"s\",\"comment_id\":\"c\",\"body\":"
            "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\x7f/\xc3\xa9\xf0\x9d\x84\x9e\"}}"},
        {A::AddSheet{std::string("a\0b", 3), "id"}, R"({"AddSheet":{"name":"a\u0000b","new_sheet_id":"id"}})"},
        // Bytes that are not UTF-8 would make the text unreadable JSON: each
        // invalid subpart is written as U+FFFD.
        {A::AddSheet{"a\xff\xc3(b\xed\xa0\x80", "id"},
            "{\"AddSheet\":{\"name\":\"a\xef\xbf\xbd\xef\xbf\xbd(b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\","
            "\"new_sheet_id\":\"id\"}}"},
    };
    // The whole text is compared, so any change of member order, spacing or escaping fails here.
    for (const auto& c : cases) {
        EXPECT_EQ(write_action_json(c.action), c.text);
    }
}

// Only a variant with no fields becomes a bare string. ImportCsv has an optional path, so it is
// written as a map even when the path is null.
TEST(WireWriter, OperationsWithoutFieldsAreBareStrings)
{
    EXPECT_EQ(write_operation_json(O::OpenCommandPalette{}), R"("OpenCommandPalette")");
    EXPECT_EQ(write_operation_json(O::ToggleFormulaView{}), R"("ToggleFormulaView")");
    EXPECT_EQ(write_operation_json(O::ImportCsv{}), R"({"ImportCsv":{"path":null}})");
    // The quotation marks inside the path are escaped; the solidus and the space are not.
    EXPECT_EQ(write_operation_json(O::ExportOds{"/tmp/a \"b\".ods"}), R"({"ExportOds":{"path":"/tmp/a \"b\".ods"}})");
    EXPECT_EQ(write_operation_json(O::RevealCell{"s", 3, 4}), R"({"RevealCell":{"sheet_id":"s","col":3,"row":4}})");
}

// action_to_value builds a one-member object keyed by the variant name, with an empty fmt as JSON
// null. The name functions are given default-constructed variants, so only the alternative
// matters.
TEST(WireWriter, ValueFormNamesTheVariant)
{
    const nlohmann::json value = action_to_value(A::SetCell{7, "s", 1, 2, "=A1", std::nullopt});
    ASSERT_TRUE(value.is_object());
    ASSERT_EQ(value.size(), 1u);
    EXPECT_EQ(value.begin().key(), "SetCell");
    EXPECT_EQ(value["SetCell"]["sheet"].get<std::uint64_t>(), 7u);
    EXPECT_TRUE(value["SetCell"]["fmt"].is_null());
    EXPECT_EQ(action_variant_name(A::SetCommentResolved{}), "SetCommentResolved");
    EXPECT_EQ(operation_variant_name(O::GoToCell{}), "GoToCell");
}

// The debug text names each field and quotes and escapes strings, so the newline shows as \n. An
// empty optional appears as null, an enum by its name, and a fieldless operation as its name
// alone. A record such as FormatWrite prints the same way on its own.
TEST(WireWriter, DebugTextNamesFieldsInDeclaredOrder)
{
    EXPECT_EQ(debug_text(A::SetCells{1, "s", {{0, 2, "a\n", std::nullopt}}}),
        R"(SetCells { sheet: 1, sheet_id: "s", cells: [CellWrite { col: 0, row: 2, raw: "a\n", fmt: null }] })");
    EXPECT_EQ(debug_text(A::SetDocSettings{std::nullopt, DateFormat::Long, std::nullopt}),
        "SetDocSettings { currency: null, date_format: Long, time_format: null }");
    EXPECT_EQ(debug_text(O::OpenCommandPalette{}), "OpenCommandPalette");
    EXPECT_EQ(debug_text(FormatWrite{1, 2, "number"}), R"(FormatWrite { col: 1, row: 2, fmt: "number" })");
}

} // namespace
} // namespace zellix
