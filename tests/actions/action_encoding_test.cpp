/*
 * Tests turning actions and operations into an EncodedAction, which is a kind string plus the
 * payload bytes of compact JSON, and decoding operations back from one. Encoding uses the kind the
 * caller supplies, and the zellix helpers fix it at "zellix.action". Decoding has three outcomes:
 * NotAnOperation when the kind is not exactly the operation kind, OperationDecodeFailure with a
 * message when that kind's payload does not parse, or the decoded ZellixOperation.
 */
#include "actions/action_encoding.hpp"

#include "actions/action_json.hpp"
#include "actions/operation_json.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using varo_actions::action::payload_text;

// Copies the text byte for byte into a payload, so decoding can be tried on hand-written JSON
// under any kind.
EncodedAction encoded(std::string kind, std::string_view payload)
{
    return EncodedAction{std::move(kind), std::vector<std::uint8_t>(payload.begin(), payload.end())};
}

TEST(EncodeAction, CarriesTheKindAndTheCompactJson)
{
    // The quote and newline in the raw text exercise JSON escaping; the expected payload shows
    // them as \" and \n.
    const ZellixAction action = ZellixAction::SetCell{0, "s", 1, 2, "say \"hi\"\n", std::nullopt};
    const auto result = encode_action("custom.kind", action);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().kind, "custom.kind");
    EXPECT_EQ(payload_text(result.value()), write_action_json(action));

    const EncodedAction zellix = encode_zellix_action(action);
    EXPECT_EQ(zellix.kind, "zellix.action");
    EXPECT_EQ(payload_text(zellix),
              R"({"SetCell":{"sheet":0,"sheet_id":"s","col":1,"row":2,"raw":"say \"hi\"\n","fmt":null}})");

    // The placeholder still carries the action kind, but its payload is only an empty JSON object.
    const EncodedAction placeholder = placeholder_encoded_action();
    EXPECT_EQ(placeholder.kind, "zellix.action");
    EXPECT_EQ(payload_text(placeholder), "{}");
}

TEST(EncodeOperation, FieldlessVariantsAreBareStrings)
{
    // An operation with no fields is written as a bare JSON string. An operation with an absent
    // path still has an object with "path":null.
    const auto palette = encode_operation("zellix.operation", ZellixOperation::OpenCommandPalette{});
    ASSERT_TRUE(palette.ok());
    EXPECT_EQ(palette.value().kind, "zellix.operation");
    EXPECT_EQ(payload_text(palette.value()), "\"OpenCommandPalette\"");

    const auto import = encode_operation_with_kind("zellix.operation", ZellixOperation::ImportCsv{});
    ASSERT_TRUE(import.ok());
    EXPECT_EQ(payload_text(import.value()), R"({"ImportCsv":{"path":null}})");
}

TEST(DecodeOperation, ThreeOutcomes)
{
    // Kinds are compared byte for byte; the payload of a foreign kind is
    // never read, however readable it is.
    const std::string palette = "\"OpenCommandPalette\"";
    // A case change, a trailing space, an empty kind, or the action kind all count as foreign, so
    // the readable palette payload is never decoded.
    for (const char* kind : {"zellix.action", "Zellix.operation", "zellix.operation ", ""}) {
        const EncodedAction other = encoded(kind, palette);
        EXPECT_TRUE(is_foreign_kind(other)) << kind;
        EXPECT_EQ(decode_operation(other), DecodedOperation(NotAnOperation{})) << kind;
    }

    // The right kind with an unparseable payload yields a failure, not NotAnOperation.
    const DecodedOperation empty = decode_operation(encoded("zellix.operation", "{}"));
    const auto* failure = std::get_if<OperationDecodeFailure>(&empty);
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->message.empty());

    const DecodedOperation unknown = decode_operation(encoded("zellix.operation", "\"Frobnicate\""));
    ASSERT_TRUE(std::holds_alternative<OperationDecodeFailure>(unknown));
    EXPECT_NE(std::get<OperationDecodeFailure>(unknown).message.find("unknown variant `Frobnicate`"),
              std::string::npos);

    // Encoding and then decoding RevealCell must give back an equal operation.
    const ZellixOperation reveal = ZellixOperation::RevealCell{"s", 3, 4};
    const auto round = encode_operation("zellix.operation", reveal);
    ASSERT_TRUE(round.ok());
    EXPECT_FALSE(is_foreign_kind(round.value()));
    EXPECT_EQ(decode_operation(round.value()), DecodedOperation(reveal));
}

} // namespace
} // namespace zellix
