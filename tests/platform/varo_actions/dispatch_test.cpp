/*
 * Tests executor dispatch on an automerge Document. A successful action commits exactly one
 * change, moves the heads and is delivered once to the LocalTransport. A refused, throwing or
 * foreign-actor action leaves heads, data and deliveries unchanged. PutKey is the probe action,
 * and read_key and actor_of read results back. Further tests check that the registry decodes by
 * exact kind string and replaces decoders, and that an installed observer gets a report only for
 * kinds it wants, after typed_action_before handed out a record.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automerge/document.hpp"
#include "varo_actions/action.hpp"
#include "varo_actions/bound_dispatch.hpp"
#include "varo_actions/executor.hpp"

#include <gtest/gtest.h>

namespace varo_actions {
namespace {

using action::ActionError;
using action::EncodedAction;

// The payload string's bytes are copied unchanged into the wire form.
EncodedAction encoded(std::string kind, std::string payload)
{
    return EncodedAction{std::move(kind), std::vector<std::uint8_t>(payload.begin(), payload.end())};
}

// Writes "key" = value at the root, then refuses when told to: a refusal
// after a write shows that the write is rolled back.
class PutKey : public action::Action {
public:
    // The ending chosen at construction decides what apply does once its write is made.
    enum class Ending { succeed, refuse, throw_error };
    PutKey(std::string value, Ending ending = Ending::succeed) : value_(std::move(value)), ending_(ending) {}

    void fmt(std::string& out) const override { out += "PutKey { value: " + value_ + " }"; }

    // The put always comes first, so a refusal or a throw happens with a write already pending in
    // the transaction. A failed put returns an Automerge error instead.
    Result<void> apply(automerge::Transaction& transaction) override
    {
        if (automerge::Status put = transaction.put(automerge::ObjId::root(), "key", value_); !put) {
            return ActionError::Automerge{put.error().message};
        }
        if (ending_ == Ending::refuse) {
            return ActionError::Refused{"value is not allowed"};
        }
        if (ending_ == Ending::throw_error) {
            // The exception leaves apply; the failure test expects dispatch to report it as an
            // ActionError::Automerge containing this text.
            throw std::runtime_error("out of luck");
        }
        return {};
    }

private:
    std::string value_;
    Ending ending_;
};

// nullopt both when "key" is missing and when it holds something other than a string.
std::optional<std::string> read_key(const automerge::Document& document)
{
    const auto entry = document.get(automerge::ObjId::root(), "key");
    if (!entry || entry->value.str() == nullptr) {
        return std::nullopt;
    }
    return *entry->value.str();
}

// Copies the document's actor id into the byte-vector form that dispatch takes as its actor
// argument.
std::vector<std::uint8_t> actor_of(const automerge::Document& document)
{
    const auto bytes = document.actor().bytes();
    return {bytes.begin(), bytes.end()};
}

TEST(Executor, ADispatchedActionBecomesOneChangeAndMovesTheHeads)
{
    automerge::Document document;
    executor::LocalTransport transport;
    PutKey put("one");
    const EncodedAction wire = encoded("test.action", "{\"put\":\"one\"}");
    // The label becomes the commit message of the change, as checked below.
    context::ActionContext description;
    description.label = "Edit cell";

    const auto before = document.heads();
    const Result<executor::DispatchReport> done =
        executor::dispatch_by_with_context(document, put, wire, transport, actor_of(document), description);
    ASSERT_TRUE(done.ok()) << done.error().display_text();
    EXPECT_EQ(read_key(document), "one");
    EXPECT_NE(document.heads(), before);
    EXPECT_EQ(done.value().heads_before, before);
    EXPECT_EQ(done.value().heads_after, document.heads());
    ASSERT_TRUE(done.value().change.has_value());
    // After one change on a fresh document, the heads are exactly that change's hash.
    EXPECT_EQ(document.heads(), std::vector<automerge::ChangeHash>{*done.value().change});
    ASSERT_EQ(document.changes().size(), 1u);
    EXPECT_EQ(document.changes()[0].message, "Edit cell");

    // The transport got the wire bytes, actor and context as given, once.
    ASSERT_EQ(transport.delivered().size(), 1u);
    EXPECT_EQ(transport.delivered()[0].encoded, wire);
    EXPECT_EQ(transport.delivered()[0].actor, actor_of(document));
    EXPECT_EQ(transport.delivered()[0].context, description);

    // Without a context, and with the actor left to the document.
    PutKey second("two");
    const auto plain = executor::dispatch_by(document, second, wire, transport, {});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(read_key(document), "two");
    EXPECT_EQ(document.changes().size(), 2u);
}

TEST(Executor, ARefusedOrFailedActionLeavesTheDocumentAsItWas)
{
    automerge::Document document;
    executor::LocalTransport transport;
    PutKey first("kept");
    // A committed first change gives a non-empty baseline that the failures below must not move.
    ASSERT_TRUE(executor::dispatch_by(document, first, encoded("k", "{}"), transport, {}).ok());
    const auto heads = document.heads();

    PutKey refused("lost", PutKey::Ending::refuse);
    // Refused even with the document's own actor; the error comes back as returned, and its
    // display text is the refusal message alone.
    const auto refusal = executor::dispatch_by(document, refused, encoded("k", "{}"), transport, actor_of(document));
    ASSERT_FALSE(refusal.ok());
    EXPECT_EQ(refusal.error(), ActionError(ActionError::Refused{"value is not allowed"}));
    EXPECT_EQ(refusal.error().display_text(), "value is not allowed");

    PutKey thrown("lost", PutKey::Ending::throw_error);
    const auto failure = executor::dispatch_by(document, thrown, encoded("k", "{}"), transport, {});
    ASSERT_FALSE(failure.ok());
    // A thrown exception is reported as an Automerge error whose text includes the exception
    // message.
    ASSERT_NE(failure.error().get_if<ActionError::Automerge>(), nullptr);
    EXPECT_NE(failure.error().display_text().find("out of luck"), std::string::npos);

    // Sixteen 0xAB bytes as actor; the test expects dispatch to fail with it.
    const std::vector<std::uint8_t> stranger(16, 0xAB);
    PutKey foreign("lost");
    EXPECT_FALSE(executor::dispatch_by(document, foreign, encoded("k", "{}"), transport, stranger).ok());

    // None of the three failures moved the heads, changed the value or added a delivery, so only
    // the first one counts.
    EXPECT_EQ(document.heads(), heads);
    EXPECT_EQ(read_key(document), "kept");
    EXPECT_EQ(transport.delivered().size(), 1u);
    // The document still takes the next action: no transaction was left open.
    PutKey later("later");
    EXPECT_TRUE(executor::dispatch_by(document, later, encoded("k", "{}"), transport, {}).ok());
}

TEST(ActionRegistry, DecodesByKindAndReplacesDecoders)
{
    action::ActionRegistry registry;
    // The weak_ptr watches the marker captured by the first decoder, showing whether the registry
    // still holds that lambda.
    auto first_marker = std::make_shared<int>(1);
    std::weak_ptr<int> first_alive = first_marker;
    registry.register_decoder("test.action", [marker = std::move(first_marker)](std::span<const std::uint8_t>) {
        return Result<action::ActionPtr>(std::make_unique<PutKey>("first"));
    });
    // Registering the same kind again replaces the first decoder; the payload text picks each
    // failure path.
    registry.register_decoder("test.action", [](std::span<const std::uint8_t> payload) -> Result<action::ActionPtr> {
        const std::string text(payload.begin(), payload.end());
        if (text.empty()) {
            return ActionError::Decode{"test.action", "empty payload"};
        }
        if (text == "throw") {
            throw std::runtime_error("reader failed");
        }
        if (text == "null") {
            return action::ActionPtr{};
        }
        return action::ActionPtr(std::make_unique<PutKey>(text));
    });
    EXPECT_TRUE(first_alive.expired()); // the replaced decoder is released
    EXPECT_TRUE(registry.has_decoder("test.action"));
    // Kinds are matched case-sensitively.
    EXPECT_FALSE(registry.has_decoder("Test.action"));

    automerge::Document document;
    executor::LocalTransport transport;
    // "second" reaching the document proves the replacement decoder ran.
    const auto done = executor::dispatch_encoded(registry, document, encoded("test.action", "second"), transport, {});
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(read_key(document), "second");

    struct Case {
        EncodedAction wire;
        ActionError error;
    };
    // Unknown kind, a decoder's own error passed through, a thrown message wrapped as Decode, and
    // a null action reported as Decode.
    const Case failures[] = {
        {encoded("other.kind", "x"), ActionError::UnknownType{"other.kind"}},
        {encoded("test.action", ""), ActionError::Decode{"test.action", "empty payload"}},
        {encoded("test.action", "throw"), ActionError::Decode{"test.action", "reader failed"}},
        {encoded("test.action", "null"), ActionError::Decode{"test.action", "the decoder gave no action"}},
    };
    const auto heads = document.heads();
    for (const Case& c : failures) {
        const auto result = executor::dispatch_encoded(registry, document, c.wire, transport, {});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error) << result.error().display_text();
    }
    // No failing decode committed anything.
    EXPECT_EQ(document.heads(), heads);
}

// Accepts only the kind "followed" and keeps every report it is given.
class RecordingObserver : public bound_dispatch::TypedActionObserver {
public:
    bool wants(const EncodedAction& wire) override { return wire.kind == "followed"; }
    void on_typed_action(const EncodedAction& wire, const bound_dispatch::Heads& before,
                         const bound_dispatch::Heads& after) override
    {
        reports.push_back({wire, before, after});
    }

    struct Report {
        EncodedAction wire;
        bound_dispatch::Heads before;
        bound_dispatch::Heads after;
    };
    std::vector<Report> reports;
};

TEST(BoundDispatch, ReportsReachTheObserverOfTheThread)
{
    automerge::Document document;
    executor::LocalTransport transport;
    const EncodedAction followed = encoded("followed", "{}");

    // Nobody follows: no before-record.
    EXPECT_EQ(bound_dispatch::typed_action_before(document, followed), std::nullopt);

    auto observer = std::make_shared<RecordingObserver>();
    // Installing returns the observer it replaces, nullptr when there was none.
    EXPECT_EQ(bound_dispatch::install_typed_action_observer(observer), nullptr);
    // The observer's wants rejects this kind, so no before-record is made.
    EXPECT_EQ(bound_dispatch::typed_action_before(document, encoded("ignored", "{}")), std::nullopt);

    // The before-record is the document's current heads.
    const auto before = bound_dispatch::typed_action_before(document, followed);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(*before, document.heads());
    PutKey put("v");
    ASSERT_TRUE(executor::dispatch_by(document, put, followed, transport, {}).ok());
    // The report carries only heads; the observer still gets the wire remembered when
    // typed_action_before handed out the record.
    bound_dispatch::report_typed_action(document, *before, document.heads());
    ASSERT_EQ(observer->reports.size(), 1u);
    EXPECT_EQ(observer->reports[0].wire, followed);
    EXPECT_EQ(observer->reports[0].before, *before);
    EXPECT_EQ(observer->reports[0].after, document.heads());

    // A report without a before-record handed out reaches nobody.
    bound_dispatch::report_typed_action(document, document.heads(), document.heads());
    EXPECT_EQ(observer->reports.size(), 1u);

    // Uninstalling hands back the observer, leaving none installed for later code on this thread.
    EXPECT_EQ(bound_dispatch::install_typed_action_observer(nullptr), observer);
}

} // namespace
} // namespace varo_actions
