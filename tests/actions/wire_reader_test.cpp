// What the action and operation readers accept, and the exact message of
// each refusal.
#include "actions/action_json.hpp"
#include "actions/operation_json.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using A = ZellixAction;
using O = ZellixOperation;

// The reader lists every action variant in this order when it meets an unknown name. The whole
// text is compared, so adding, renaming or reordering a variant means editing these 24 names.
constexpr std::string_view all_action_names =
    "`ImportSheets`, `SetCell`, `SetFormat`, `SetCells`, `SetFormats`, `AddSheet`, `InsertSheet`, "
    "`DeleteSheet`, `RenameSheet`, `MoveSheet`, `DuplicateSheet`, `SetSheetColor`, `InsertRow`, "
    "`DeleteRow`, `InsertColumn`, `DeleteColumn`, `SetDocSettings`, `PutChart`, `DeleteChart`, "
    "`PutComment`, `ReplyComment`, `EditComment`, `DeleteComment`, `SetCommentResolved`";
// These are the eleven operation names in the order the operation reader reports them. A name that
// only the action enum knows, such as SetCell, is unknown to the operation reader and gets this
// list.
constexpr std::string_view all_operation_names =
    "`ImportCsv`, `ImportXlsx`, `ImportOds`, `ExportCsv`, `ExportXlsx`, `ExportOds`, "
    "`OpenCommandPalette`, `GoToCell`, `ToggleFormulaView`, `RevealSheet`, `RevealCell`";
// The nine currency names are reported both for a bare string such as "eur" and for the map form
// {"eur":null}, because names are matched with case.
constexpr std::string_view all_currencies = "`USD`, `EUR`, `GBP`, `JPY`, `CHF`, `CAD`, `AUD`, `CNY`, `INR`";

// Builds the refusal for an unrecognised variant name. For example, unknown("h24", "`H24`, `H12`")
// gives "unknown variant `h24`, expected one of `H24`, `H12`".
std::string unknown(std::string_view name, std::string_view names)
{
    return "unknown variant `" + std::string(name) + "`, expected one of " + std::string(names);
}

// A SetCell content with one member replaced, for the scalar cases.
std::string set_cell_with(std::string_view member)
{
    // The prefix ends in a comma, so the member passed in must be non-empty. The prefix leaves out
    // col and fmt, so set_cell_with(R"("col":1)") is an accepted SetCell with fmt absent, and each
    // scalar case varies only the member it adds.
    return R"({"SetCell":{"sheet":0,"sheet_id":"s","row":0,"raw":"x",)" + std::string(member) + "}}";
}

// Gives depth opening brackets followed by as many closing ones; for example, nested_arrays(3) is
// "[[[]]]". Inside the two enclosing objects it adds depth levels, so 125 stays within the bound
// of 128 and 200 passes it.
std::string nested_arrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(WireReader, AcceptsEveryFormOfAnAction)
{
    // Every map and sequence form below must read back to this value. Its fields run in the order
    // sheet, sheet_id, col, row, raw, fmt, the same order the sequence form lists them.
    const A::SetCell cell{0, "s", 1, 2, "x", std::nullopt};
    // The accepted forms cover several cases. fmt may be an explicit null or absent, and members
    // may come in any order. Unknown members of any shape are skipped, "Row" included, since names
    // are matched with case. The sequence form works, as does whitespace around every token. The
    // full 64- and 32-bit ranges are read, and -0 is read as 0. JSON escapes become UTF-8 with the
    // NUL byte kept, and {"EUR":null} is the map form of a currency.
    const struct {
        std::string json;
        ZellixAction expected;
    } cases[] = {
        {R"({"SetCell":{"sheet":0,"sheet_id":"s","col":1,"row":2,"raw":"x","fmt":null}})", cell},
        {R"({"SetCell":{"sheet":0,"sheet_id":"s","col":1,"row":2,"raw":"x"}})", cell},
        {R"({"SetCell":{"raw":"x","row":2,"col":1,"sheet_id":"s","sheet":0}})", cell},
        {R"({"SetCell":{"note":{"deep":[1,{"x":null}],"raw":5},"sheet":0,"sheet_id":"s","col":1,"row":2,"raw":"x","Row":"?"}})", cell},
        {R"({"SetCell":[0,"s",1,2,"x",null]})", cell},
        {" \t\r\n{ \"SetCell\" : [ 0 , \"s\" , 1 , 2 , \"x\" , null ] }\n ", cell},
        {R"({"SetCell":[0,"s",1,2,"x","percent"]})", A::SetCell{0, "s", 1, 2, "x", "percent"}},
        {R"({"SetCell":{"sheet":18446744073709551615,"sheet_id":"s","col":4294967295,"row":-0,"raw":"x"}})",
            A::SetCell{std::numeric_limits<std::uint64_t>::max(), "s", 4294967295u, 0, "x", std::nullopt}},
        {R"({"SetCell":{"sheet":0,"sheet_id":"\u00e9\ud834\udd1e\/\u0000","col":1,"row":2,"raw":"x"}})",
            A::SetCell{0, "\xc3\xa9\xf0\x9d\x84\x9e/" + std::string(1, '\0'), 1, 2, "x", std::nullopt}},
        {R"({"DeleteSheet":[3,"a"]})", A::DeleteSheet{3, "a"}},
        {R"({"ImportSheets":{"sheets":[]}})", A::ImportSheets{}},
        {R"({"ImportSheets":[[["N","id",[[0,1,"a",null],{"raw":"b","row":3,"col":2,"fmt":"text"}]]]]})",
            A::ImportSheets{{{"N", "id", {{0, 1, "a", std::nullopt}, {2, 3, "b", "text"}}}}}},
        {R"({"SetFormats":{"sheet":1,"sheet_id":"s","cells":[[4,5,"date:ISO"]]}})",
            A::SetFormats{1, "s", {{4, 5, "date:ISO"}}}},
        {R"({"SetDocSettings":{"currency":null,"date_format":null,"time_format":null}})", A::SetDocSettings{}},
        {R"({"SetDocSettings":{}})", A::SetDocSettings{}},
        {R"({"SetDocSettings":{"currency":{"EUR":null},"time_format":"H12"}})",
            A::SetDocSettings{Currency::EUR, std::nullopt, TimeFormat::H12}},
        {R"({"SetSheetColor":[1,"s",5]})", A::SetSheetColor{1, "s", 5u}},
        {R"({"SetCommentResolved":{"sheet":0,"sheet_id":"s","comment_id":"c","resolved":false}})",
            A::SetCommentResolved{0, "s", "c", false}},
    };
    for (const auto& c : cases) {
        const auto read = deserialize_action(c.json);
        // ASSERT stops at the first refused text, so *read is never dereferenced on an error. The
        // message shows the described error with its position.
        ASSERT_TRUE(read.has_value()) << c.json << "\n" << describe_json_error(read.error());
        EXPECT_EQ(*read, c.expected) << c.json;
    }
}

TEST(WireReader, AcceptsEveryFormOfAnOperation)
{
    // An operation without fields is accepted as a bare string or as its name mapped to null.
    // ImportCsv's path may be null, absent or a one-element sequence, and unknown members such as
    // "x" are skipped as for actions.
    const struct {
        std::string json;
        ZellixOperation expected;
    } cases[] = {
        {R"("OpenCommandPalette")", O::OpenCommandPalette{}},
        {R"({"ToggleFormulaView":null})", O::ToggleFormulaView{}},
        {R"({"ImportCsv":{"path":null}})", O::ImportCsv{}},
        {R"({"ImportCsv":{}})", O::ImportCsv{}},
        {R"({"ImportCsv":[null]})", O::ImportCsv{}},
        {R"({"ExportXlsx":["/home/u/a.xlsx"]})", O::ExportXlsx{"/home/u/a.xlsx"}},
        {R"({"GoToCell":{"reference":"B7","x":[]}})", O::GoToCell{"B7"}},
        {R"({"RevealCell":["s",3,4]})", O::RevealCell{"s", 3, 4}},
        {R"({"RevealSheet":{"sheet_id":"s"}})", O::RevealSheet{"s"}},
    };
    for (const auto& c : cases) {
        const auto read = deserialize_operation(c.json);
        ASSERT_TRUE(read.has_value()) << c.json << "\n" << describe_json_error(read.error());
        EXPECT_EQ(*read, c.expected) << c.json;
    }
}

// The refusals run from the outer variant to the map and sequence forms, then records nested in
// lists, scalar ranges and types, the settings enums, string encoding, and finally raw syntax and
// nesting depth. A whole number written as 1.0 or 1e2 is still refused as floating point. "01"
// stops the number after 0, so the 1 is reported as a missing separator. A byte order mark is not
// skipped. Malformed UTF-8 is refused even inside the skipped note member.
TEST(WireReader, RefusesMalformedActionsWithExactMessages)
{
    // Each message is compared in full, so rewording any refusal in the reader means editing the
    // matching text here.
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        // The variant.
        {R"("SetCell")", "invalid type: unit variant, expected struct variant"},
        {R"("setcell")", unknown("setcell", all_action_names)},
        {R"({"setcell":{}})", unknown("setcell", all_action_names)},
        {R"({})", "invalid value: empty map, expected map with a single key"},
        {R"({"DeleteSheet":[1,"a"],"DeleteSheet":[1,"a"]})",
            "invalid value: map with more than one key, expected map with a single key"},
        {"5", "invalid type: integer `5`, expected enum ZellixAction"},
        {"[]", "invalid type: sequence, expected enum ZellixAction"},
        {"null", "invalid type: null, expected enum ZellixAction"},
        {R"({"SetCell":5})", "invalid type: integer `5`, expected struct variant ZellixAction::SetCell"},
        {R"({"SetCell":"x\n"})", R"(invalid type: string "x\n", expected struct variant ZellixAction::SetCell)"},
        {R"({"SetCell":null})", "invalid type: null, expected struct variant ZellixAction::SetCell"},
        // Map form.
        {R"({"SetCell":{"sheet":0,"sheet_id":"s","col":1,"row":2}})", "missing field `raw`"},
        {R"({"SetCell":{"sheet_id":"s","col":1,"row":2}})", "missing field `sheet`"},
        {R"({"SetFormat":{"sheet":0,"sheet_id":"s","col":1,"row":2}})", "missing field `fmt`"},
        {R"({"SetCell":{"row":1,"row":1}})", "duplicate field `row`"},
        // The duplicate is reported where it stands, before later faults.
        {R"({"SetCell":{"row":1,"row":"?", "col":[)", "duplicate field `row`"},
        // Sequence form.
        {R"({"DeleteSheet":[3]})", "invalid length 1, expected struct variant ZellixAction::DeleteSheet with 2 elements"},
        {R"({"ImportSheets":[]})", "invalid length 0, expected struct variant ZellixAction::ImportSheets with 1 element"},
        {R"({"SetCell":[0,"s",1,2,"x"]})", "invalid length 5, expected struct variant ZellixAction::SetCell with 6 elements"},
        {R"({"DeleteSheet":[3,"a",4]})",
            "too many elements in array, expected struct variant ZellixAction::DeleteSheet with 2 elements"},
        // Records in lists.
        {R"({"SetCells":{"sheet":0,"sheet_id":"s","cells":{}}})", "invalid type: map, expected a sequence"},
        {R"({"SetCells":[0,"s",[5]]})", "invalid type: integer `5`, expected struct CellWrite"},
        {R"({"SetCells":[0,"s",[[1]]]})", "invalid length 1, expected struct CellWrite with 4 elements"},
        {R"({"SetCells":[0,"s",[{"col":1,"row":1}]]})", "missing field `raw`"},
        {R"({"SetFormats":[0,"s",[true]]})", "invalid type: boolean `true`, expected struct FormatWrite"},
        {R"({"SetFormats":[0,"s",[[1,2]]]})", "invalid length 2, expected struct FormatWrite with 3 elements"},
        {R"({"ImportSheets":[["x"]]})", R"(invalid type: string "x", expected struct ImportedSheet)"},
        {R"({"ImportSheets":[[[]]]})", "invalid length 0, expected struct ImportedSheet with 3 elements"},
        // Scalars.
        {set_cell_with(R"("col":4294967296)"),
            "invalid value: integer `4294967296`, expected a 32-bit unsigned integer"},
        {set_cell_with(R"("col":-1)"), "invalid value: integer `-1`, expected a 32-bit unsigned integer"},
        {set_cell_with(R"("col":1.0)"), "invalid type: floating point `1.0`, expected a 32-bit unsigned integer"},
        {set_cell_with(R"("col":1e2)"), "invalid type: floating point `1e2`, expected a 32-bit unsigned integer"},
        {set_cell_with(R"("col":"1")"), R"(invalid type: string "1", expected a 32-bit unsigned integer)"},
        {set_cell_with(R"("col":null)"), "invalid type: null, expected a 32-bit unsigned integer"},
        {R"({"DeleteSheet":[18446744073709551616,"s"]})",
            "invalid value: integer `18446744073709551616`, expected a 64-bit unsigned integer"},
        {R"({"DeleteSheet":[0,5]})", "invalid type: integer `5`, expected a string"},
        {R"({"SetCommentResolved":[0,"s","c","yes"]})", R"(invalid type: string "yes", expected a boolean)"},
        {R"({"SetSheetColor":[0,"s",-3]})", "invalid value: integer `-3`, expected a 32-bit unsigned integer"},
        // Settings inside SetDocSettings.
        {R"({"SetDocSettings":{"currency":"eur"}})", unknown("eur", all_currencies)},
        {R"({"SetDocSettings":{"currency":{"eur":null}}})", unknown("eur", all_currencies)},
        {R"({"SetDocSettings":{"date_format":"iso"}})", unknown("iso", "`ISO`, `US`, `EU`, `Long`")},
        {R"({"SetDocSettings":{"time_format":"h24"}})", unknown("h24", "`H24`, `H12`")},
        {R"({"SetDocSettings":{"currency":{"EUR":null,"USD":null}}})",
            "invalid value: map with more than one key, expected map with a single key"},
        {R"({"SetDocSettings":{"currency":{}}})", "invalid value: empty map, expected map with a single key"},
        {R"({"SetDocSettings":{"currency":{"EUR":{}}}})", "invalid type: map, expected null"},
        {R"({"SetDocSettings":{"currency":1}})", "invalid type: integer `1`, expected string or map"},
        {R"({"SetDocSettings":{"currency":"EUR","currency":"EUR"}})", "duplicate field `currency`"},
        // Texts that are not UTF-8, or that name half a surrogate pair.
        {set_cell_with(R"("col":1,"fmt":"\ud800")"), "lone surrogate in a string escape"},
        {set_cell_with(R"("col":1,"fmt":"\udc00\ud800")"), "lone surrogate in a string escape"},
        {set_cell_with(R"("col":1,"fmt":"\ud800\u0041")"), "lone surrogate in a string escape"},
        {set_cell_with(R"("col":1,"fmt":"\ud800")"), "lone surrogate in a string escape"},
        {set_cell_with("\"col\":1,\"fmt\":\"\xff\""), "invalid UTF-8 in a string"},
        {set_cell_with("\"col\":1,\"fmt\":\"\xc0\xaf\""), "invalid UTF-8 in a string"},
        {set_cell_with("\"col\":1,\"fmt\":\"\xed\xa0\x80\""), "invalid UTF-8 in a string"},
        {set_cell_with("\"col\":1,\"fmt\":\"\xf4\x90\x80\x80\""), "invalid UTF-8 in a string"},
        {set_cell_with("\"col\":1,\"fmt\":\"\xe2\x82\""), "invalid UTF-8 in a string"},
        {set_cell_with("\"col\":1,\"note\":\"\xff\""), "invalid UTF-8 in a string"},
        {set_cell_with("\"col\":1,\"fmt\":\"a\tb\""), "control character in a string"},
        {set_cell_with(R"("col":1,"fmt":"\x")"), "invalid escape in a string"},
        {set_cell_with(R"("col":1,"fmt":"\u12G4")"), "invalid hexadecimal digit in a \\u escape"},
        // Syntax, trailing text and nesting.
        {"", "unexpected end of input, expected a value"},
        {R"({"SetCell":{"sheet":01}})", "expected `,` or `}`"},
        {R"({"SetCell":{"sheet":0,}})", "expected a member name in quotation marks"},
        {R"({"DeleteSheet":[1,]})", "expected a value"},
        {R"({"DeleteSheet":[1 "s"]})", "expected `,` or `]`"},
        {R"({"DeleteSheet":[-,"s"]})", "invalid number"},
        {R"({"DeleteSheet":[1.,"s"]})", "invalid number"},
        {R"({"DeleteSheet":[1,"s"]} x)", "trailing characters after the value"},
        {R"({"DeleteSheet":[1,"s"]}{})", "trailing characters after the value"},
        {R"({"DeleteSheet":{"idx":1 "sheet_id":"s"}})", "expected `,` or `}`"},
        {R"({"DeleteSheet":{"idx" 1}})", "expected `:`"},
        {R"({"DeleteSheet":{"x":nul}})", "expected a value"},
        {R"({"DeleteSheet":{"x":[1,2)", "unexpected end of input inside an array"},
        {"\xef\xbb\xbf{}", "expected a value"},
        {R"({"DeleteSheet":{"idx":1,"sheet_id":"s","note":)" + nested_arrays(200) + "}}",
            "nesting deeper than 128 levels"},
    };
    // Only the message is checked here; the position each error carries is tested in
    // ErrorsCarryTheirPosition.
    for (const auto& c : cases) {
        const auto read = deserialize_action(c.json);
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error().message, c.message) << c.json;
    }
}

// A name known only to the action enum, such as SetCell, is an unknown variant here. Also refused
// are a fieldless operation mapped to anything but null and a variant with fields given as a bare
// string.
TEST(WireReader, RefusesMalformedOperationsWithExactMessages)
{
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {R"("ImportCsv")", "invalid type: unit variant, expected struct variant"},
        {R"("GoToCell")", "invalid type: unit variant, expected struct variant"},
        {R"("opencommandpalette")", unknown("opencommandpalette", all_operation_names)},
        {R"({"SetCell":{}})", unknown("SetCell", all_operation_names)},
        {R"({"ToggleFormulaView":{}})", "invalid type: map, expected null"},
        {R"({"OpenCommandPalette":[]})", "invalid type: sequence, expected null"},
        {R"({"ImportCsv":[]})", "invalid length 0, expected struct variant ZellixOperation::ImportCsv with 1 element"},
        {R"({"ImportCsv":"a.csv"})", R"(invalid type: string "a.csv", expected struct variant ZellixOperation::ImportCsv)"},
        {R"({"GoToCell":5})", "invalid type: integer `5`, expected struct variant ZellixOperation::GoToCell"},
        {R"({"GoToCell":{}})", "missing field `reference`"},
        {R"({"RevealCell":{"sheet_id":"s","col":1}})", "missing field `row`"},
        {R"({"RevealCell":["s",1]})", "invalid length 2, expected struct variant ZellixOperation::RevealCell with 3 elements"},
        {R"({})", "invalid value: empty map, expected map with a single key"},
        {R"(true)", "invalid type: boolean `true`, expected enum ZellixOperation"},
    };
    // Each case must fail; ASSERT_FALSE keeps read.error() from being reached on a successful
    // read.
    for (const auto& c : cases) {
        const auto read = deserialize_operation(c.json);
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error().message, c.message) << c.json;
    }
}

// describe_json_error appends a one-based line and column to the message.
TEST(WireReader, ErrorsCarryTheirPosition)
{
    const auto read = deserialize_action("{\"SetCell\": {\"row\": 1,\n  \"row\": 2}}");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(describe_json_error(read.error()), "duplicate field `row` at line 2 column 3");
    // The inner map's closing brace is column 24. The missing sheet_id is only known once that map
    // ends, and it is placed at column 25.
    const auto missing = deserialize_action(R"({"DeleteSheet":{"idx":1}})");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(describe_json_error(missing.error()), "missing field `sheet_id` at line 1 column 25");
}

// An unknown member is skipped whatever it holds, so the depth bound applies to skipped values as
// well as read ones.
TEST(WireReader, DeepNestingIsBoundedWithoutRecursion)
{
    // Unknown members are skipped whatever they hold, up to the nesting bound.
    const std::string shallow = R"({"DeleteSheet":{"idx":1,"sheet_id":"s","note":)" + nested_arrays(125) + "}}";
    // The two enclosing objects are levels 1 and 2, so 125 arrays reach level 127. That is under
    // the bound of 128, and the read succeeds with the note ignored.
    const auto read = deserialize_action(shallow);
    ASSERT_TRUE(read.has_value()) << describe_json_error(read.error());
    EXPECT_EQ(*read, ZellixAction(A::DeleteSheet{1, "s"}));

    // A megabyte of open brackets is refused at the bound, not by the stack.
    const std::string deep = R"({"DeleteSheet":{"note":)" + std::string(1 << 20, '[');
    // A reader recursing once per bracket would need a million frames here. This one refuses as
    // soon as the depth count passes 128.
    const auto refused = deserialize_action(deep);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "nesting deeper than 128 levels");
    // The prefix {"DeleteSheet":{"note": is 23 characters, so the first bracket is column 24.
    // Bracket 126 reaches level 128, and bracket 127, at column 24 + 126 = 150, is the one
    // refused.
    EXPECT_EQ(refused.error().column, 24u + 126u);
}

} // namespace
} // namespace zellix
