// Fuzzes the fill series with arbitrary sources. The first byte gives the
// number of targets and the direction; each following line is one source:
// its first character picks the format ("d" date, "t" time, "n" number,
// anything else general) and the rest is the raw text, whose value is the
// number it reads as, or else the text itself. Any input must give exactly
// the cells asked for, without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fill/fill_series.hpp"
#include "formula/number_text.hpp"

namespace {

zellix::FillSource source_from_line(std::string_view line)
{
    zellix::NumberFormat format = zellix::NumberFormat::general();
    if (!line.empty()) {
        switch (line.front()) {
        case 'd':
            format = zellix::NumberFormat::date(zellix::DateFormat::Long);
            break;
        case 't':
            format = zellix::NumberFormat::time(zellix::TimeFormat::H12);
            break;
        case 'n':
            format = zellix::NumberFormat::number();
            break;
        default:
            break;
        }
        line.remove_prefix(1);
    }
    zellix::CellValue value;
    if (const auto number = zellix::number_from_text(line)) {
        value = zellix::CellValue::number(*number);
    } else if (!line.empty()) {
        value = zellix::CellValue::text(std::string(line));
    }
    return {std::string(line), value, format};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t count = data[0] & 0x3F;
    const bool right = (data[0] & 0x40) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<zellix::FillSource> sources;
    while (!rest.empty() && sources.size() < 16) {
        const std::size_t end = rest.find('\n');
        sources.push_back(source_from_line(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    const auto cells = zellix::fill_series(sources, count, right ? 1 : 0, right ? 0 : 1);
    if (cells.size() != (sources.empty() ? 0 : count)) {
        std::abort();
    }
    return 0;
}
