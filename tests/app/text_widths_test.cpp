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

} // namespace
} // namespace zellix
