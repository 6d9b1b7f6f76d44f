/*
 * Tests the decoder that register_action_decoder adds to an action registry for the
 * "zellix.action" kind. A payload from encode_zellix_action decodes into a DocumentAction carrying
 * the same action, while wrong kinds and malformed payloads come back as typed ActionError values.
 * The last test checks that registering the kind again drops the earlier decoder along with what
 * it captured.
 */
#include "doc/document_action.hpp"

#include "actions/action_encoding.hpp"
#include "actions/debug_text.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using varo_actions::action::ActionError;
using varo_actions::action::ActionRegistry;

// Builds an encoded action from a kind and the bytes of a text payload, so the tests can hand the
// registry inputs encode_zellix_action never makes.
EncodedAction encoded(std::string kind, std::string_view payload)
{
    return EncodedAction{std::move(kind), std::vector<std::uint8_t>(payload.begin(), payload.end())};
}

const ZellixAction delete_sheet = ZellixAction::DeleteSheet{3, "s"};

TEST(ActionDecoder, GivesTheDocumentActionOfAZellixAction)
{
    ActionRegistry registry;
    register_action_decoder(registry);
    auto decoded = registry.decode(encode_zellix_action(delete_sheet));
    ASSERT_TRUE(decoded.ok()) << decoded.error().display_text();

    // The registry returns a base-class pointer; the cast checks that the decoded object really is
    // a DocumentAction.
    const auto* object = dynamic_cast<const DocumentAction*>(decoded.value().get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->action(), delete_sheet);
    std::string text;
    // fmt writes the object's text into the string, and that text must match debug_text of the
    // wrapped action.
    object->fmt(text);
    EXPECT_EQ(text, debug_text(delete_sheet));
    EXPECT_EQ(object->flags(), 0u);

    // White space around the value and the sequence form are accepted as the
    // wire form accepts them.
    decoded = registry.decode(encoded("zellix.action", " {\"DeleteSheet\":[3,\"s\"]}\n"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(dynamic_cast<const DocumentAction&>(*decoded.value()).action(), delete_sheet);
}

TEST(ActionDecoder, RefusesWhatIsNotAnActionOfItsKind)
{
    ActionRegistry registry;
    register_action_decoder(registry);
    // Registers a decoder under a second kind, so that a refusal from it can be checked to name
    // that kind.
    register_decoder(registry, "custom.kind");
    const std::string payload(varo_actions::action::payload_text(encode_zellix_action(delete_sheet)));

    // Kinds are exact: no decoder answers a kind in other letters.
    for (const char* kind : {"Zellix.action", "zellix.Action", "zellix.operation", "zellix.action "}) {
        // A kind with no decoder gives UnknownType carrying the kind exactly as sent, trailing
        // space included.
        const auto decoded = registry.decode(encoded(kind, payload));
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error(), ActionError(ActionError::UnknownType{kind}));
    }

    struct Refusal {
        std::string kind;
        std::string payload;
    };
    // An empty object, a bare action name, a missing argument, a stray byte and an empty payload
    // must each fail as Decode, never as UnknownType.
    const std::vector<Refusal> refusals{
        {"zellix.action", "{}"},
        {"zellix.action", "\"DeleteSheet\""},
        {"zellix.action", "{\"DeleteSheet\":[3]}"},
        {"zellix.action", "\xff"},
        {"zellix.action", ""},
        {"custom.kind", "{}"},
    };
    for (const Refusal& r : refusals) {
        const auto decoded = registry.decode(encoded(r.kind, r.payload));
        ASSERT_FALSE(decoded.ok()) << r.payload;
        const auto* decode = decoded.error().get_if<ActionError::Decode>();
        ASSERT_NE(decode, nullptr) << r.payload;
        // The Decode error names the kind that was asked for and carries a non-empty source.
        EXPECT_EQ(decode->type_id, r.kind);
        EXPECT_FALSE(decode->source.empty());
    }

    // The placeholder action is refused by decoding, not as an unknown kind.
    const auto placeholder = registry.decode(placeholder_encoded_action());
    ASSERT_FALSE(placeholder.ok());
    EXPECT_NE(placeholder.error().get_if<ActionError::Decode>(), nullptr);
}

TEST(ActionDecoder, RegisteringAgainReplacesAndReleasesTheEarlierDecoder)
{
    ActionRegistry registry;
    // The lambda copies held, so the use count shows whether the first decoder is alive: 2 while
    // it is registered, 1 once it has been replaced.
    auto held = std::make_shared<int>(0);
    registry.register_decoder("zellix.action", [held](std::span<const std::uint8_t>) {
        return varo_actions::Result<varo_actions::action::ActionPtr>(ActionError::Refused{"old decoder"});
    });
    ASSERT_EQ(held.use_count(), 2);

    register_action_decoder(registry);
    EXPECT_EQ(held.use_count(), 1);
    // The replacing decoder accepts what the old one refused.
    EXPECT_TRUE(registry.decode(encode_zellix_action(delete_sheet)).ok());
}

} // namespace
} // namespace zellix
