#include "doc/action_checks.hpp"
#include "doc/uuid_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zellix {
namespace {

TEST(ActionChecks, UuidForms)
{
    const std::pair<std::string, bool> cases[] = {
        {"67e55044-10b1-426f-9247-bb680e5fe0c8", true},
        {"67E55044-10B1-426F-9247-BB680E5FE0C8", true},
        {"67e5504410b1426f9247bb680e5fe0c8", true},
        {"{67e55044-10b1-426f-9247-bb680e5fe0c8}", true},
        {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", true},
        {"00000000-0000-0000-0000-000000000000", true}, // any version
        {"", false},
        {"67e55044-10b1-426f-9247-bb680e5fe0c", false},
        {"67e55044-10b1-426f-9247-bb680e5fe0c8a", false},
        {"67e5504-410b1-426f-9247-bb680e5fe0c8", false},
        {"67e55044-10b1-426f-9247-bb680e5fe0g8", false},
        {"67e55044_10b1_426f_9247_bb680e5fe0c8", false},
        {"{67e5504410b1426f9247bb680e5fe0c8}", false},
        {"{67e55044-10b1-426f-9247-bb680e5fe0c8", false},
        {"URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8", false},
        {" 67e55044-10b1-426f-9247-bb680e5fe0c8", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(is_uuid_text(text), expected) << text;
    }
}

TEST(ActionChecks, NamesAndCommentTexts)
{
    const std::string hundred(100, 'n');
    EXPECT_TRUE(valid_sheet_name(hundred));
    EXPECT_FALSE(valid_sheet_name(hundred + "n"));
    EXPECT_TRUE(valid_sheet_name("\u00a0Plan\u00a0"));
    EXPECT_FALSE(valid_sheet_name("\u00a0\u2003"));   // Unicode white space only
    EXPECT_FALSE(valid_sheet_name("Plan\u009f"));     // C1 control
    EXPECT_TRUE(valid_sheet_name("Plan\u00a0\u00a1")); // just past the C1 controls

    const std::string limit(4096, 'c');
    EXPECT_TRUE(valid_comment_text(limit));
    EXPECT_FALSE(valid_comment_text(limit + "c"));
    EXPECT_FALSE(valid_comment_text(std::string(2049, 'c') + "\u00e9" + std::string(2046, 'c'))); // 4097 bytes
    EXPECT_FALSE(valid_comment_text("tab\there"));
    EXPECT_TRUE(valid_chart_title("tab\there"));
    EXPECT_FALSE(valid_chart_title("\n"));
}

TEST(ActionChecks, Ranges)
{
    EXPECT_TRUE(range_is_valid(0, 0, 16383, 1048575));
    EXPECT_TRUE(range_is_valid(4, 4, 4, 4));
    EXPECT_FALSE(range_is_valid(0, 0, 16384, 0));
    EXPECT_FALSE(range_is_valid(0, 0, 0, 1048576));
    EXPECT_FALSE(range_is_valid(5, 0, 3, 0));
    EXPECT_FALSE(range_is_valid(0, 5, 0, 3));
}

} // namespace
} // namespace zellix
