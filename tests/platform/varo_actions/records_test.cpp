/*
 * Tests the plain value types of the actions library: ActionError display text and variant access,
 * ActionArgs text lookup, ActionAddress encode and decode, and ActionContext merging and
 * identifier humanizing. Each test checks a table of inputs one by one.
 */
#include <string>

#include "varo_actions/action_address.hpp"
#include "varo_actions/action_error.hpp"
#include "varo_actions/context.hpp"
#include "varo_actions/params.hpp"

#include <gtest/gtest.h>

namespace varo_actions {
namespace {

using action::ActionError;

TEST(ActionError, DisplayTextShowsARefusalVerbatim)
{
    struct Case {
        ActionError error;
        const char* text;
    };
    // Only Refused shows its message bare; every other kind gets a prefix, and Decode's prefix
    // also names the action kind.
    const Case cases[] = {
        {ActionError::Refused{"cell coordinate is outside the workbook grid"},
         "cell coordinate is outside the workbook grid"},
        {ActionError::Decode{"zellix.action", "unexpected end of input"},
         "could not decode zellix.action action: unexpected end of input"},
        {ActionError::UnknownType{"other.kind"}, "no decoder is registered for action kind other.kind"},
        {ActionError::Encode{"bad value"}, "could not encode action: bad value"},
        {ActionError::Automerge{"bad object"}, "document store error: bad object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.display_text(), c.text);
    }
    const ActionError decode = ActionError::Decode{"zellix.action", "x"};
    // get_if points at the alternative only when it is the one held, otherwise it is nullptr.
    ASSERT_NE(decode.get_if<ActionError::Decode>(), nullptr);
    EXPECT_EQ(decode.get_if<ActionError::Decode>()->type_id, "zellix.action");
    EXPECT_EQ(decode.get_if<ActionError::Refused>(), nullptr);
}

TEST(ActionArgs, TextIsAbsentOnlyWhenNotGiven)
{
    // An empty string counts as given, and surrounding spaces are kept.
    params::ActionArgs args{{"value", "  5 "}, {"path", ""}};
    EXPECT_EQ(args.text("value"), "  5 ");
    EXPECT_EQ(args.text("path"), "");
    EXPECT_EQ(args.text("missing"), std::nullopt);
    args.set("value", "6");
    EXPECT_EQ(args.text("value"), "6");
}

TEST(ActionAddress, EncodeRoundTripsAnyIdAndVerb)
{
    // Covers '#', '%', control bytes, non-ASCII text and empty strings; the explicit length 13
    // keeps the literal's trailing NUL byte inside the id.
    const ActionAddress cases[] = {
        {"zellix.cell:0b7e-4c:12:40", "open"},
        {"zellix.range:s:B2:D5", "insert-row"},
        {"id#with#hashes", "verb#x"},
        {"100%", "%41"},
        {std::string("line\nbreak\x1F\x01", 13), "\x7F"},
        {"Ünïcödé:€", "öffnen"},
        {"", ""},
    };
    for (const ActionAddress& address : cases) {
        const std::string encoded = address.encode();
        // The encoded text must contain none of these control bytes.
        EXPECT_EQ(encoded.find_first_of(std::string("\n\x1F\x01\x7F", 4)), std::string::npos) << encoded;
        EXPECT_EQ(ActionAddress::decode(encoded), address) << encoded;
    }
    // Plain id and verb are joined by '#' with nothing escaped, ':' included.
    EXPECT_EQ((ActionAddress{"zellix.sheet:s", "open"}.encode()), "zellix.sheet:s#open");
}

TEST(ActionAddress, DecodeRefusesTextEncodeNeverWrites)
{
    // Rejected: no '#', two '#', a short or non-hex escape, a '%' at the end, a raw newline.
    for (const char* text : {"no-separator", "a#b#c", "a%2#b", "a%G1#b", "a#b%", "a\n#b"}) {
        EXPECT_EQ(ActionAddress::decode(text), std::nullopt) << text;
    }
    // Lowercase hex escapes decode too: %3a becomes ':'.
    EXPECT_EQ(ActionAddress::decode("a%3a#b"), (ActionAddress{"a:", "b"}));
}

TEST(ActionContext, EnrichedByFillsOnlyEmptyFields)
{
    const context::ActionContext own{"app.id", "Zellix", "Edit cell", "", "", "", ""};
    const context::ActionContext other{"x", "y", "z", "zellix.cell", "zellix.cell:s:0:0", "A1", "palette"};
    // Empty fields are filled from other, while own's filled fields are kept.
    EXPECT_EQ(own.enriched_by(other),
              (context::ActionContext{"app.id", "Zellix", "Edit cell", "zellix.cell", "zellix.cell:s:0:0", "A1",
                                      "palette"}));
}

TEST(ActionContext, HumanizeIdentifier)
{
    struct Case {
        const char* id;
        const char* label;
    };
    // Dashes, underscores and lowercase-to-uppercase boundaries become single spaces. Only the
    // first letter is capitalized, a run of capitals such as CSV stays whole, and only the part
    // after the last dot is used, so "a.b." gives "".
    const Case cases[] = {
        {"insert-row", "Insert row"},
        {"zellix.sheet", "Sheet"},
        {"toggle_formula_view", "Toggle formula view"},
        {"RenameSheet", "Rename sheet"},
        {"ImportCSV", "Import CSV"},
        {"export--ods", "Export ods"},
        {"a.b.", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(context::humanize_identifier(c.id), c.label) << c.id;
    }
}

} // namespace
} // namespace varo_actions
