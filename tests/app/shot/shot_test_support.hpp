#pragma once
// What the screenshot tests share: a scratch folder, pinned fonts and no
// screenshot variables set; frames and rendered shots of scenes; scoped
// environment variables.

#include "app/entry.hpp"
#include "app/screenshot_mode.hpp"
#include "test_support/scratch_folder.hpp"
#include "tests/doc/persistence_test_support.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace zellix::shot_test {

namespace fs = std::filesystem;
using varo_ui::shot::ShotRequest;

inline const fs::path goldens = ZELLIX_SOURCE_DIR "/tests/app/shot/golden";

using persistence_test::ScopedEnv;

class ShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf", 1);
        ::unsetenv("VARO_SHOTS_THEME");
        ::unsetenv("VARO_SHOTS_REDUCE_MOTION");
        ASSERT_FALSE(scratch_.path().empty());
        folder_ = scratch_.path();
    }

    ShotFrame frame(const std::optional<std::string>& scene) const
    {
        ShotRequest request;
        request.scene = scene;
        return compose_shot(request);
    }

    // Renders the scene into a PNG file of the scratch folder.
    fs::path render(const std::optional<std::string>& scene, const std::string& file) const
    {
        ShotRequest request;
        request.output = folder_ / file;
        request.scene = scene;
        request.size = varo_ui::shot::PixelSize{1280, 800};
        EXPECT_TRUE(std::holds_alternative<varo_ui::shot::Written>(render_shot(request))) << file;
        return *request.output;
    }

    test_support::ScratchFolder scratch_;
    fs::path folder_;
};

} // namespace zellix::shot_test
