#include "recalc/formula_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zellix {
namespace {

TEST(FormulaWords, FindsAnyWordAnywhereWithoutCase)
{
    static constexpr std::string_view words[] = {"DATE", "TIME", "TODAY", "NOW"};
    struct Case {
        std::string_view text;
        bool found;
    };
    const Case cases[] = {
        {"", false},
        {"A1+1", false},
        {"date(2024,1,1)", true},
        {"A1+Now()", true},
        {"A1+TODA", false},          // a word cut short by the text's end
        {"NO", false},
        {"1+nOw", true},             // the last word at the very end
        {"\"UPDATED\"", true},       // inside a longer name or a string
        {"T0DAY+TIMe", true},
        {"T\xc4\xb1ME", false},      // a dotless i is not an I
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contains_any_word_ignoring_case(c.text, words), c.found) << c.text;
    }
    static constexpr std::string_view with_empty[] = {"NOW", ""};
    EXPECT_TRUE(contains_any_word_ignoring_case("", with_empty));
    EXPECT_FALSE(contains_any_word_ignoring_case("NOW", std::span<const std::string_view>()));
    static constexpr std::string_view sign_first[] = {"NOW", "$A"};
    EXPECT_TRUE(contains_any_word_ignoring_case("1+$a1", sign_first));
    EXPECT_FALSE(contains_any_word_ignoring_case("1+$1a", sign_first));
}

} // namespace
} // namespace zellix
