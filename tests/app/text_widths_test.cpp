#include "cell_text/value_display.hpp"
#include "grid/fitted_widths.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

#include <random>

namespace zellix {
namespace {

// With the platform's own text, numbers shown in every format measure as
// their shapes do: the cache's shortcut gives exact widths.
TEST(TextWidthCache, NumbersMeasureLikeTheirShapesInThePlatformsText)
{
    const varo_ui::text_render::TextRenderer renderer = varo_ui::text_render::make_text_renderer();
    TextWidthCache cache;
    std::mt19937 random(5);
    const NumberFormat formats[] = {NumberFormat::general(), NumberFormat::number(), NumberFormat::percent(),
                                    NumberFormat::currency(Currency::USD), NumberFormat::currency(Currency::EUR),
                                    NumberFormat::date(DateFormat::US), NumberFormat::time(TimeFormat::H12)};
    for (int i = 0; i < 400; ++i) {
        const double x = std::uniform_real_distribution<double>(-1e7, 1e7)(random) / std::pow(10, random() % 8);
        const std::string text = format_value(CellValue::number(x), formats[random() % std::size(formats)]);
        ASSERT_EQ(cache.measure(text, renderer, 13), renderer.measure(text, 13)) << text;
    }
    EXPECT_TRUE(cache.digits_interchangeable);
    EXPECT_LT(cache.widths.size(), 200u);
}

// Ten units a byte, and a "T" before a "7" three wider (as a font's kerning
// might place them); counts its calls.
class KerningShaper final : public varo_ui::text_render::TextShaper {
public:
    mutable int calls = 0;
    double measure(std::string_view text, double, const varo_ui::scene::TextStyle&) const override
    {
        ++calls;
        double width = 10.0 * static_cast<double>(text.size());
        for (std::size_t at = 0; (at = text.find("T7", at)) != std::string_view::npos; ++at) {
            width += 3;
        }
        return width;
    }
};

// A character beside which one digit measures unlike "0" keeps the texts it
// stands in from sharing their "0" form; other characters still share it.
TEST(TextWidthCache, ADigitThatFitsUnlikeZeroBesideACharacterKeepsItsOwnWidth)
{
    auto shaper = std::make_shared<KerningShaper>();
    const varo_ui::text_render::TextRenderer renderer(shaper);
    TextWidthCache cache;
    EXPECT_EQ(cache.measure("12", renderer, 13), 20);
    EXPECT_TRUE(cache.digits_interchangeable);
    struct Case {
        std::string_view text;
        double width;
    };
    for (const Case& c : {Case{"T0", 20}, Case{"T7", 23}, Case{"AT17", 40}, Case{"xT7y", 43}, Case{"7T", 20},
                          Case{"r7-T", 40}, Case{"T", 10}}) {
        EXPECT_EQ(cache.measure(c.text, renderer, 13), c.width) << c.text;
    }
    const int calls = shaper->calls;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(cache.measure("r" + std::to_string(i % 10) + "-x", renderer, 13), 40);
    }
    EXPECT_LE(shaper->calls - calls, 21); // the check of "r" beside digits, and one shape
}

// Texts of letters, signs and digits measure exactly as the platform's text
// shapes them, and texts that differ in their digits alone share one width.
TEST(TextWidthCache, TextsWithNumbersMeasureLikeTheirShapesInThePlatformsText)
{
    const varo_ui::text_render::TextRenderer renderer = varo_ui::text_render::make_text_renderer();
    TextWidthCache cache;
    for (const std::string_view text : {"r3.7-4", "Item 12 (x3)", "Q3 2024: 12.5%", "AV1", "7fi9", "T1 To Tj", "1\t2",
                                        "Zürich 8001", "٣4", "\xff" "9"}) {
        EXPECT_EQ(cache.measure(text, renderer, 13), renderer.measure(text, 13)) << text;
    }
    std::mt19937 random(11);
    const std::string_view alphabet = "0123456789 .-_/AVWTYfijlrwxy{}@#&*'\"~`";
    for (int i = 0; i < 400; ++i) {
        std::string text;
        for (std::size_t n = 1 + random() % 10; n > 0; --n) {
            text += alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(cache.measure(text, renderer, 13), renderer.measure(text, 13)) << text;
    }
    const std::size_t before = cache.widths.size();
    for (int i = 0; i < 1000; ++i) {
        const std::string text = "r" + std::to_string(i * 37 % 1000) + "." + std::to_string(i % 10) + "-"
            + std::to_string(i * 37 % 1000);
        ASSERT_EQ(cache.measure(text, renderer, 13), renderer.measure(text, 13)) << text;
    }
    EXPECT_LT(cache.widths.size() - before, 20u);
}

} // namespace
} // namespace zellix
