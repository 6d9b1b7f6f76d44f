/*
 * Checks small value types one at a time: theme text scaling, peer lookup and mist drawing by
 * presence location, chained AccessNode building and lookup by automation id, parsing of launch
 * arguments into window or shot modes, and named-key round trips. Each test builds values directly
 * and compares the results, with no window or document involved.
 */
#include <cmath>

#include "varo_ui/a11y.hpp"
#include "varo_ui/events.hpp"
#include "varo_ui/launch_args.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/theme.hpp"

#include <gtest/gtest.h>

namespace varo_ui {
namespace {

TEST(Theme, TextScaleMultipliesSizesWithinLimits)
{
    const theme::Theme base = theme::Theme::light();
    EXPECT_EQ(base.with_text_scale(2).text.body, base.text.body * 2);
    // A scale of 100 is held at 4, and NaN leaves the text sizes unchanged.
    EXPECT_EQ(base.with_text_scale(100).text.small, base.text.small * 4);
    EXPECT_EQ(base.with_text_scale(std::nan("")).text, base.text);
    EXPECT_NE(theme::Theme::dark().colors, theme::Theme::high_contrast().colors);
}

TEST(Presence, PeersAreFoundByExactLocation)
{
    const presence::PresenceCtx context = presence::PresenceCtx::with_peers({
        {"1", "A", Color::white(), presence::NamedLocation{"Budget"}},
        {"2", "B", Color::white(), presence::NamedLocation{"Sales"}},
        {"3", "C", Color::white(), presence::ResourceLocation{"Budget"}},
    });
    // A match needs the same location kind as well as the same name, so "C", on a ResourceLocation
    // named "Budget", is left out.
    const auto on_budget = context.peers_on(presence::NamedLocation{"Budget"});
    ASSERT_EQ(on_budget.size(), 1u);
    EXPECT_EQ(on_budget[0].id, "1");
    EXPECT_TRUE(presence::PresenceCtx::empty().peers_on(presence::NamedLocation{"Budget"}).empty());

    scene::Scene scene;
    presence::PresenceCtx::draw_peer_mist(context, scene, theme::Theme::dark(), on_budget[0], Rect{0, 0, 40, 20});
    // A finite rect adds three scene entries; the NaN-width rect adds none, so the size stays 3.
    EXPECT_EQ(scene.size(), 3u);
    presence::PresenceCtx::draw_peer_mist(context, scene, theme::Theme::dark(), on_budget[0], Rect{0, 0, std::nan(""), 1});
    EXPECT_EQ(scene.size(), 3u);
}

TEST(AccessNode, BuildsByChainingAndIsFoundByAutomationId)
{
    const a11y::AccessNode root =
        a11y::AccessNode(a11y::Role::application)
            .with_label("Spreadsheet")
            .focusable()
            .with_children({a11y::AccessNode(a11y::Role::text_input)
                                .with_label("Name box")
                                .with_automation_id("zellix.name-box")
                                .with_optional_value(std::nullopt),
                            a11y::AccessNode(a11y::Role::tab).with_automation_id("zellix.tab:x").with_position(1, 3).selected()});
    const a11y::AccessNode* tab = a11y::find_by_automation_id(root, "zellix.tab:x");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->position_in_set, 1u);
    EXPECT_TRUE(tab->flags.selected);
    // Pins the numeric value of Role::text_input at 25.
    EXPECT_EQ(static_cast<int>(root.children[0].role), 25);
    EXPECT_FALSE(root.children[0].value.has_value());
    // The tab, which has an automation id, gets a non-zero identity; the root has none and its
    // identity is 0.
    EXPECT_NE(tab->identity(), 0u);
    EXPECT_EQ(root.identity(), 0u);
    EXPECT_EQ(a11y::find_by_automation_id(root, "nope"), nullptr);
}

TEST(LaunchArgs, ReadsShotRequests)
{
    const std::vector<std::string> scenes{"file", "format"};
    using launch::parse_launch_args;
    // No arguments mean an ordinary window.
    EXPECT_EQ(parse_launch_args({}, scenes), launch::LaunchMode{launch::WindowMode{}});
    const std::vector<std::string> one{"--shot", "out/a.png", "--scene", "file", "--size", "320x200", "--text-scale", "1.25"};
    const launch::LaunchMode expected =
        launch::ShotPlan{{shot::ShotRequest{"out/a.png", "file", 1.25f, shot::PixelSize{320, 200}}}};
    EXPECT_EQ(parse_launch_args(one, scenes), expected);
    const std::vector<std::string> all{"--shots", "dir"};
    // --shots renders every listed scene into the folder, each file named after its scene, for
    // example "dir/format.png".
    const auto plan = std::get<launch::ShotPlan>(parse_launch_args(all, scenes));
    ASSERT_EQ(plan.requests.size(), 2u);
    EXPECT_EQ(plan.requests[1].output, std::filesystem::path("dir/format.png"));
    EXPECT_EQ(plan.requests[1].scene, "format");
    // Each list must be a usage error: --size without a shot, a 9000 width, a size with no "x", a
    // negative or NaN text scale, --scene together with --shots, and a stray positional argument.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--size", "10x10"}, {"--shot", "a", "--size", "9000x10"}, {"--shot", "a", "--size", "10"},
             {"--shot", "a", "--text-scale", "-1"}, {"--shot", "a", "--text-scale", "nan"}, {"--shots", "d", "--scene", "x"},
             {"extra"}}) {
        EXPECT_TRUE(std::holds_alternative<launch::UsageError>(parse_launch_args(bad, scenes))) << bad[0];
    }
}

TEST(Events, NamesRoundTrip)
{
    for (auto key : {events::NamedKey::enter, events::NamedKey::arrow_left, events::NamedKey::f12, events::NamedKey::context_menu}) {
        // Each named key's name must parse back to the same key.
        EXPECT_EQ(events::named_key_from_name(events::key_name(key)), key);
    }
    EXPECT_FALSE(events::named_key_from_name("Nope").has_value());
}

} // namespace
} // namespace varo_ui
