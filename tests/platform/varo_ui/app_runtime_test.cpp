/*
 * Exercises the Application defaults and the App runtime with a Probe application. Probe owns a
 * Child component and offers one resource with a plain action, an immediately applied operation
 * and a lifecycle operation. Requests reach the App either directly through run_request or as a
 * pending request that Probe leaves when it handles an event. The App finds the resource and
 * action, decodes plain actions with registered decoders into NoteAction writes, sends immediate
 * operations to apply_operation, and starts lifecycle ones, then polls them on each update. Two
 * further tests check when frames are wanted and how scene capacity follows the last frame.
 */
#include "varo_ui/app_runtime.hpp"

#include <memory>

#include "varo_ui/text_render.hpp"

#include <gtest/gtest.h>

namespace varo_ui::app {
namespace {

namespace action = varo_actions::action;
namespace resource = varo_actions::resource;

// Builds an encoded action whose payload is the bytes of text, so a decoder or payload_text reads
// back the same string.
action::EncodedAction encoded(std::string kind, std::string text)
{
    return action::EncodedAction{std::move(kind), std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Writes its payload under the root key "note".
class NoteAction : public action::Action {
public:
    explicit NoteAction(std::string text) : text_(std::move(text)) {}
    void fmt(std::string& out) const override { out += "Note"; }
    // Refuses an empty payload with "empty note", which run_request passes on as the outcome
    // message; otherwise it writes the text under the root key "note" and ignores the put result.
    varo_actions::Result<void> apply(automerge::Transaction& transaction) override
    {
        if (text_.empty()) {
            return action::ActionError::Refused{"empty note"};
        }
        auto put = transaction.put(automerge::ObjId::root(), "note", automerge::ScalarValue(text_));
        (void)put;
        return {};
    }

private:
    std::string text_;
};

// Shows that Application defaults consult child components: through Probe this adds "child.op" to
// the operation kinds and turns on the animation-frame need.
class Child : public Application {
public:
    std::vector<std::string> operation_kinds() const override { return {"child.op"}; }
    bool needs_animation_frame() const override { return true; }
};

// One resource with an action, an immediate operation and a lifecycle
// operation; the lifecycle one finishes on the second poll.
class Probe : public Application {
public:
    std::vector<Application*> child_components() const override { return {child_.get()}; }
    std::vector<std::string> operation_kinds() const override { return {"probe.op"}; }
    std::vector<resource::Resource> list_resources(automerge::Document&) override
    {
        resource::Resource root("probe", "app", "Probe");
        resource::Resource note("probe.note", "note", "Note");
        // "write" is a plain action whose payload is the "value" argument, or empty when that
        // argument is absent; the App turns it into a NoteAction through the "probe.action"
        // decoder that the test registers.
        note.with_action(resource::ActionSpec::action("write", "Write", [](const varo_actions::params::ActionArgs& args) {
            return varo_actions::resource::HandlerResult(encoded("probe.action", args.text("value").value_or("")));
        }));
        // "show" is applied at once through apply_operation, which the App reports as applied.
        note.with_action(resource::ActionSpec::operation("show", "Show", {"probe.op", 2}, [](const varo_actions::params::ActionArgs&) {
            return varo_actions::resource::HandlerResult(encoded("probe.op", "show"));
        }));
        // Marked lifecycle, so "export" goes through start_file_operation and poll_operation
        // instead of apply_operation.
        note.with_action(resource::ActionSpec::operation("export", "Export", {"probe.op", 1}, [](const varo_actions::params::ActionArgs&) {
                             return varo_actions::resource::HandlerResult(encoded("probe.op", "export"));
                         }).execution(resource::Execution::lifecycle));
        root.with_child(std::move(note));
        return {root};
    }
    operation::ApplyResult apply_operation(automerge::Document&, operation::OperationClass operation_class,
                                           const action::EncodedAction& op) override
    {
        // Records payload and class name, for example "show/View", so the test can see which class
        // the App chose.
        applied.push_back(std::string(action::payload_text(op)) + "/" + std::string(operation::class_name(operation_class)));
        return operation::Handled{};
    }
    operation::StartResult start_file_operation(automerge::Document&, operation::OperationId, operation::OperationClass,
                                                const action::EncodedAction&) override
    {
        return operation::Running{};
    }
    std::optional<operation::OperationOutcome> poll_operation(operation::OperationId id, bool cancel) override
    {
        // The count is shared by all operations: the first poll returns nothing and the second and
        // later ones succeed; a cancel succeeds at once.
        if (cancel || ++polls >= 2) {
            return operation::OperationOutcome{id, operation::Succeeded{}};
        }
        return std::nullopt;
    }
    // Hands the request out once and clears it, so the App cannot run the same palette request
    // twice.
    std::optional<PendingRequest> take_pending_request() override { return std::exchange(pending, std::nullopt); }
    bool handle_event(automerge::Document&, const events::Event&, const events::Modifiers&, double) override
    {
        // Any event leaves a palette request behind, which the App takes and runs after handling
        // the event.
        pending = PendingRequest{"probe.note", "write", varo_actions::params::ActionArgs{{"value", "from palette"}}, "palette"};
        return true;
    }

    std::vector<std::string> applied;
    int polls = 0;
    std::optional<PendingRequest> pending;

private:
    // Owned here and exposed only as a raw pointer through child_components.
    std::unique_ptr<Child> child_ = std::make_unique<Child>();
};

TEST(ApplicationDefaults, AnswerNothingAndConsultChildren)
{
    Application plain;
    automerge::Document document;
    EXPECT_FALSE(plain.needs_redraw());
    EXPECT_FALSE(plain.needs_animation_frame());
    EXPECT_FALSE(plain.take_pending_request().has_value());
    EXPECT_EQ(plain.search_provider(), nullptr);
    EXPECT_TRUE(std::holds_alternative<operation::NotAccepted>(
        plain.apply_operation_result(document, operation::OperationClass::view, encoded("x", "y"))));
    EXPECT_TRUE(std::holds_alternative<operation::NotHandled>(
        plain.start_file_operation_forward(document, {}, operation::OperationClass::effect, encoded("x", "y"))));
    layout::LayoutTree tree;
    ViewState state;
    // build_view_tree records the root node it returns in state.app_view.
    const layout::NodeId root = plain.build_view_tree(tree, state);
    EXPECT_EQ(state.app_view, root);

    Probe probe;
    // all_operation_kinds merges Probe's own kinds with those of its child.
    EXPECT_EQ(probe.all_operation_kinds(), (std::set<std::string>{"child.op", "probe.op"}));
    // Probe does not override needs_animation_frame, so this true comes from Child.
    EXPECT_TRUE(probe.needs_animation_frame());
}

TEST(App, RunsRequestsAsDispatchesOperationsAndLifecycles)
{
    App app("org.example.probe", automerge::Document{});
    // Without this decoder the "write" action's payload could not become a NoteAction.
    app.action_registry_mut().register_decoder("probe.action", [](std::span<const std::uint8_t> payload) {
        return varo_actions::Result<action::ActionPtr>(
            std::make_unique<NoteAction>(std::string(payload.begin(), payload.end())));
    });
    auto owned = std::make_unique<Probe>();
    // Keeps a reference before ownership moves into the App, so the test can read Probe's counters
    // later.
    Probe& probe = *owned;
    app.install(std::move(owned));

    // A palette entry left by an event is dispatched to the document.
    EXPECT_TRUE(app.handle_event(events::FocusChange{true}, {}));
    ASSERT_EQ(app.request_outcomes().size(), 1u);
    EXPECT_EQ(app.request_outcomes()[0].kind, RequestOutcome::Kind::dispatched);
    ASSERT_TRUE(app.document().get(automerge::ObjId::root(), "note").has_value());
    ASSERT_EQ(app.transport().delivered().size(), 1u);
    EXPECT_EQ(app.transport().delivered()[0].context->origin, "palette");

    // A refused action and unknown targets fail with their texts.
    EXPECT_EQ(app.run_request({"probe.note", "write", {}, ""}).message, "empty note");
    EXPECT_EQ(app.run_request({"probe.gone", "write", {}, ""}).kind, RequestOutcome::Kind::failed);
    EXPECT_EQ(app.run_request({"probe.note", "fly", {}, ""}).kind, RequestOutcome::Kind::failed);

    EXPECT_EQ(app.run_request({"probe.note", "show", {}, ""}).kind, RequestOutcome::Kind::applied);
    EXPECT_EQ(probe.applied, std::vector<std::string>{"show/View"});

    // The lifecycle operation is still running after the first update (poll count 1) and finishes
    // on the second (poll count 2), listed under the id from the started outcome.
    const RequestOutcome started = app.run_request({"probe.note", "export", {}, ""});
    ASSERT_EQ(started.kind, RequestOutcome::Kind::started);
    EXPECT_EQ(app.running_operations().size(), 1u);
    app.update();
    EXPECT_EQ(app.running_operations().size(), 1u);
    app.update();
    EXPECT_TRUE(app.running_operations().empty());
    ASSERT_EQ(app.finished_operations().size(), 1u);
    EXPECT_EQ(app.finished_operations()[0].id, *started.operation);
}

TEST(App, DrawsFramesOnlyWhenAsked)
{
    App app("org.example.probe", automerge::Document{});
    app.install(std::make_unique<Application>());
    // A fresh App wants a frame before anything is drawn, and the first damage covers the whole
    // default 1280 by 800 window.
    EXPECT_TRUE(app.frame_wanted()); // the first frame
    const Frame first = app.draw_frame();
    EXPECT_EQ(first.damage, std::vector<Rect>{(Rect{0, 0, 1280, 800})});
    EXPECT_FALSE(app.frame_wanted());
    // A new size and scale make another frame wanted.
    app.set_window({640, 400}, 2);
    EXPECT_TRUE(app.frame_wanted());
    app.draw_frame();
    EXPECT_FALSE(app.frame_wanted());
}

// Draws as many fills as it is told.
class Filler : public Application {
public:
    // The fill count set by the test becomes the scene size of the frame.
    void draw(DrawContext& context) override
    {
        for (std::size_t i = 0; i < fills; ++i) {
            context.scene.fill(context.transform, Color::white(), Rect{0, 0, 1, 1});
        }
    }
    std::size_t fills = 0;
};

TEST(App, MakesEachFrameWithRoomForTheLastOne)
{
    App app("org.example.probe", automerge::Document{});
    auto owned = std::make_unique<Filler>();
    Filler& filler = *owned;
    app.install(std::move(owned));
    filler.fills = 3000;
    EXPECT_EQ(app.draw_frame().scene.size(), 3000u);
    // The next frame starts with room for a little more than the last.
    filler.fills = 0;
    EXPECT_GE(app.draw_frame().scene.capacity(), 3000u);
    EXPECT_EQ(app.draw_frame().scene.capacity(), 0u);
}

} // namespace
} // namespace varo_ui::app
