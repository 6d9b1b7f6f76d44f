/*
 * Tests settings_path, read_settings, setting and load_settings. ScopedEnv sets XDG_CONFIG_HOME
 * and HOME for each case and restores them afterwards. The SettingsFile fixture writes text into a
 * scratch folder and reads it back. Any file that is not a JSON object, whether missing,
 * malformed, too deep or too large, must read as the empty object. setting returns a member, or
 * nullopt when it is absent or the settings are not an object.
 */
#include "settings_store/settings_store.hpp"
#include "test_support/scratch_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace settings_store {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value unsets the variable; the previous value, if any, is saved first so the
    // destructor can put it back.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsPath, FollowsTheConfigurationFolderRules)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/varo/settings.json"},
        {"", "/home/u", "/home/u/.config/varo/settings.json"},
        {nullptr, "/home/u", "/home/u/.config/varo/settings.json"},
        {"relative/cfg", "/home/u", "/home/u/.config/varo/settings.json"},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        const auto path = settings_path();
        ASSERT_TRUE(path.has_value()) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(*path, fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }

    // Without HOME, or with a relative one, the account's home folder is
    // used, when it has one.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    for (const char* relative_or_empty : {"", "relative/home"}) {
        ScopedEnv home("HOME", relative_or_empty);
        // A path may be absent when the account has no home folder, so it is checked only when
        // present.
        if (const auto path = settings_path()) {
            EXPECT_TRUE(path->is_absolute()) << *path;
            EXPECT_EQ(path->filename(), "settings.json");
        }
    }
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the scratch folder could not be made, and the fixture stops there.
        ASSERT_FALSE(scratch_.path().empty());
        root_ = scratch_.path();
    }

    fs::path write(const std::string& text)
    {
        // Every call rewrites the same settings.json.
        const fs::path path = root_ / "settings.json";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    test_support::ScratchFolder scratch_;
    fs::path root_;
};

TEST_F(SettingsFile, ReadsTheObjectAndItsMembers)
{
    const nlohmann::json settings =
        read_settings(write(R"({"locale":{"currency":"EUR"},"theme":"dark"})"));
    EXPECT_EQ(setting(settings, "locale"), nlohmann::json({{"currency", "EUR"}}));
    EXPECT_EQ(setting(settings, "theme"), nlohmann::json("dark"));
    EXPECT_EQ(setting(settings, "missing"), std::nullopt);
    // A value that is not an object has no members.
    EXPECT_EQ(setting(nlohmann::json::array({1}), "locale"), std::nullopt);
}

TEST_F(SettingsFile, AnythingButAnObjectGivesTheEmptyObject)
{
    const std::string cases[] = {
        "",
        "not json",
        "42",
        R"(["locale"])",
        R"({"locale": )",
        std::string(100000, '['),
        "{\"a\":\"" + std::string(2 << 20, 'x') + "\"}",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(read_settings(write(text)), nlohmann::json::object()) << text.substr(0, 20);
    }
    EXPECT_EQ(read_settings(root_ / "missing.json"), nlohmann::json::object());
    EXPECT_EQ(read_settings(root_), nlohmann::json::object()); // a folder
}

TEST_F(SettingsFile, NestingIsCountedOutsideStringsOnly)
{
    // Brackets inside strings, escaped quotes included, are no nesting.
    const std::string brackets(100, '[');
    // The text is {"a":"\"[[[...["}: the escaped quote must not end the string, so the brackets
    // stay string content.
    const std::string text = R"({"a":"\")" + brackets + R"("})";
    EXPECT_EQ(setting(read_settings(write(text)), "a"), nlohmann::json("\"" + brackets));
}

TEST_F(SettingsFile, LoadSettingsReadsTheFileAtTheSettingsPath)
{
    // With XDG_CONFIG_HOME set to root_, the settings path is root_/varo/settings.json, which does
    // not exist yet.
    ScopedEnv xdg("XDG_CONFIG_HOME", root_.c_str());
    EXPECT_EQ(load_settings(), nlohmann::json::object());
    fs::create_directories(root_ / "varo");
    std::ofstream(root_ / "varo" / "settings.json") << R"({"locale":[1,2]})";
    EXPECT_EQ(setting(load_settings(), "locale"), nlohmann::json::array({1, 2}));
}

} // namespace
} // namespace settings_store
