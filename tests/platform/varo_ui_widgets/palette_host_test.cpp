// The command palette inside a running application: its requests reach
// the platform's host, which routes them to the registry's dispatch or to
// the application's operations.
#include <memory>

#include "varo_ui/app_runtime.hpp"
#include "varo_ui_widgets/command_palette.hpp"
#include "widget_events.hpp"

#include <gtest/gtest.h>

namespace varo_ui::widget::command_palette {
namespace {

using namespace widget_test;
namespace action = varo_actions::action;
namespace resource = varo_actions::resource;

// Builds an EncodedAction whose payload is the bytes of `text` as given, with no terminator, so
// `payload_text` and the registered decoder read back exactly `text`.
action::EncodedAction encoded(std::string kind, std::string text)
{
    return action::EncodedAction{std::move(kind), std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Writes its payload under the root key "title".
class TitleAction : public action::Action {
public:
    explicit TitleAction(std::string text) : text_(std::move(text)) {}
    // Appends the fixed name "Title" whatever the payload, so every TitleAction formats the same.
    void fmt(std::string& out) const override { out += "Title"; }
    varo_actions::Result<void> apply(automerge::Transaction& transaction) override
    {
        (void)transaction.put(automerge::ObjId::root(), "title", automerge::ScalarValue(text_));
        return {};
    }

private:
    std::string text_;
};

// An application whose only widget is the palette, filled from its own
// resources when opened.
class PaletteApp : public app::Application {
public:
    // Yields one resource, "doc", with two rows: set-title, an action whose handler encodes
    // "test.title" with the "value" argument, and zoom, an operation whose spec carries its class
    // and which encodes "test.op".
    std::vector<resource::Resource> list_resources(automerge::Document&) override
    {
        resource::Resource doc("doc", "document", "Document");
        doc.with_action(resource::ActionSpec::action("set-title", "Set title", [](const varo_actions::params::ActionArgs& args) {
                            // When "value" is absent the title falls back to "Untitled"; the
                            // automation run below, which supplies no argument, relies on this.
                            return resource::HandlerResult(encoded("test.title", args.text("value").value_or("Untitled")));
                        }).with_input({"value", "Title", "title\xE2\x80\xA6", false}));
        doc.with_action(resource::ActionSpec::operation("zoom", "Zoom in", {"test.op", 2}, [](const varo_actions::params::ActionArgs&) {
            return resource::HandlerResult(encoded("test.op", "zoom"));
        }));
        return {doc};
    }
    // Any key event with the shortcut modifier opens the closed palette, not only K; all other
    // events, and every event while it is open, go to the palette, which reports whether it used
    // them.
    bool handle_event(automerge::Document& document, const events::Event& event, const events::Modifiers& modifiers,
                      double scale) override
    {
        if (!palette.is_open() && modifiers.shortcut() && std::holds_alternative<KeyEvent>(event)) {
            // Clearing first keeps repeated openings from stacking a second copy of each row,
            // since the resources are listed afresh on every opening.
            palette.clear();
            for (const resource::FlatAction& flat : resource::flatten(list_resources(document))) {
                palette.push(CommandEntry::from_flat_action(flat));
            }
            palette.open();
            return true;
        }
        return palette.handle_event(event, modifiers, scale);
    }
    // The host polls here for the request the palette queues when a row or prompt is activated.
    std::optional<app::PendingRequest> take_pending_request() override { return palette.take_pending_request(); }
    std::vector<app::ControlActionBinding> control_action_bindings() const override
    {
        // The palette's bindings are what let `activate_control` find a row by an id such as
        // "varo.palette:doc#zoom".
        return palette.control_action_bindings();
    }
    operation::ApplyResult apply_operation(automerge::Document&, operation::OperationClass operation_class,
                                           const action::EncodedAction& op) override
    {
        // Records "payload/class name", e.g. "zoom/View", so the test can check both that the
        // operation arrived and which class it came under.
        applied.push_back(std::string(action::payload_text(op)) + "/" + std::string(operation::class_name(operation_class)));
        return operation::Handled{};
    }

    CommandPalette palette = CommandPalette::commands();
    std::vector<std::string> applied;
};

TEST(PaletteHost, RequestsRunThroughTheHostOncePerActivation)
{
    app::App app("org.example.palette", automerge::Document{});
    // Maps the "test.title" kind back to a TitleAction carrying the payload text; this is how a
    // dispatched set-title request turns into a document write.
    app.action_registry_mut().register_decoder("test.title", [](std::span<const std::uint8_t> payload) {
        return varo_actions::Result<action::ActionPtr>(std::make_unique<TitleAction>(std::string(payload.begin(), payload.end())));
    });
    auto owned = std::make_unique<PaletteApp>();
    PaletteApp& application = *owned;
    // `application` stays valid after the move, because only the unique_ptr moves and the
    // PaletteApp it owns stays where it is.
    app.install(std::move(owned));

    // An action with its argument, typed in the prompt, is dispatched.
    app.handle_event(chord('k'), control);
    ASSERT_TRUE(application.palette.is_open());
    // "set" narrows the list to set-title; Enter on it opens a prompt because the row takes an
    // input.
    for (const char* text : {"s", "e", "t"}) {
        app.handle_event(typed(text), none);
    }
    app.handle_event(key(NamedKey::enter), none);
    ASSERT_TRUE(application.palette.is_prompting());
    // "Q1" typed into the prompt becomes the "value" argument, so the title written is "Q1".
    for (const char* text : {"Q", "1"}) {
        app.handle_event(typed(text), none);
    }
    app.handle_event(key(NamedKey::enter), none);
    ASSERT_EQ(app.request_outcomes().size(), 1u);
    EXPECT_EQ(app.request_outcomes()[0].kind, app::RequestOutcome::Kind::dispatched);
    EXPECT_EQ(*app.document().get(automerge::ObjId::root(), "title")->value.str(), "Q1");
    ASSERT_EQ(app.transport().delivered().size(), 1u);
    EXPECT_EQ(app.transport().delivered()[0].context->origin, "palette");

    // An operation goes to the application's apply_operation, by its class.
    app.handle_event(chord('k'), control);
    app.handle_event(typed("z"), none);
    app.handle_event(key(NamedKey::enter), none);
    EXPECT_EQ(application.applied, std::vector<std::string>{"zoom/View"});
    EXPECT_EQ(app.request_outcomes().size(), 2u);

    // Automation runs a listed row by its control id while the palette is open.
    app.handle_event(chord('k'), control);
    // A focus activation does not run the row; only invoke does.
    EXPECT_FALSE(app.activate_control("varo.palette:doc#zoom", app::ActivationKind::focus));
    EXPECT_TRUE(app.activate_control("varo.palette:doc#zoom", app::ActivationKind::invoke));
    EXPECT_TRUE(app.activate_control("varo.palette:doc#set-title", app::ActivationKind::invoke))
        << "an optional argument may be left out";
    EXPECT_EQ(*app.document().get(automerge::ObjId::root(), "title")->value.str(), "Untitled");
    // The invoke above ran zoom again, so the log now holds two entries.
    EXPECT_EQ(application.applied.size(), 2u);
    EXPECT_EQ(app.request_outcomes().back().kind, app::RequestOutcome::Kind::dispatched);
    application.palette.close();
    EXPECT_FALSE(app.activate_control("varo.palette:doc#zoom", app::ActivationKind::invoke));
}

} // namespace
} // namespace varo_ui::widget::command_palette
