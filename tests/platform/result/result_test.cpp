/*
 * Tests Result and Status from platform_result. An error type made of several kinds takes each
 * kind implicitly. unexpected marks an error whose type would otherwise convert to the value.
 * Move-only values can be moved out of an rvalue Result. Reading the absent side throws.
 */
#include "result/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace platform_result {
namespace {

struct Refused {
    std::string text;
};
struct Broken {
    int code = 0;
};
// An error made of kinds, each converting into it, as a variant error is.
struct AnyError {
    // Both constructors are implicit, which lets parse return Refused or Broken directly as the
    // error.
    AnyError(Refused r) : kind(std::move(r)) {}
    AnyError(Broken b) : kind(b) {}
    std::variant<Refused, Broken> kind;
};

// parse has three outcomes: a negative input refuses, zero is broken with code 7, and anything
// else doubles; for example, 21 gives 42.
Result<int, AnyError> parse(int input)
{
    if (input < 0) {
        return Refused{"negative"}; // a kind of the error, unmarked
    }
    if (input == 0) {
        return Broken{7};
    }
    return input * 2;
}

TEST(Result, ValuesAndErrorsOfEitherKindTakeTheirSide)
{
    const auto doubled = parse(21);
    ASSERT_TRUE(doubled.ok());
    EXPECT_TRUE(doubled.has_value());
    EXPECT_EQ(*doubled, 42);

    const auto refused = parse(-1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(std::get<Refused>(refused.error().kind).text, "negative");
    EXPECT_EQ(std::get<Broken>(parse(0).error().kind).code, 7);
}

TEST(Result, AnErrorThatAlsoConvertsToTheValueIsMarked)
{
    // int converts to double: only the mark makes it an error.
    const Result<double, int> plain = 3;
    EXPECT_TRUE(plain.ok());
    const Result<double, int> marked = unexpected(3);
    ASSERT_FALSE(marked.ok());
    EXPECT_EQ(marked.error(), 3);
    // The same type on both sides.
    const Result<std::string, std::string> text = unexpected(std::string("bad"));
    EXPECT_EQ(text.error(), "bad");
}

TEST(Result, MoveOnlyValuesMoveOut)
{
    Result<std::unique_ptr<int>, Broken> held = std::make_unique<int>(5);
    // value() on an rvalue Result hands over the pointer itself, which a copy could not do.
    std::unique_ptr<int> taken = std::move(held).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 5);
}

TEST(Result, StatusIsSuccessOrTheError)
{
    // A default-constructed Status means success.
    const Status<AnyError> fine;
    EXPECT_TRUE(fine.ok());
    EXPECT_TRUE(fine.has_value());
    const Status<AnyError> failed = Broken{3};
    ASSERT_FALSE(failed);
    EXPECT_EQ(std::get<Broken>(failed.error().kind).code, 3);
}

TEST(Result, AskingTheWrongSideThrowsInsteadOfReadingGarbage)
{
    const Result<int, Broken> failed = Broken{1};
    EXPECT_ANY_THROW((void)failed.value());
    const Result<int, Broken> fine = 1;
    EXPECT_ANY_THROW((void)fine.error());
    const Status<Broken> ok;
    EXPECT_ANY_THROW((void)ok.error());
}

} // namespace
} // namespace platform_result
