/*
 * Turns a typed text into a CellEdit according to where it came from. Edit and Paste read the text
 * through parse_cell_input and store the parsed raw text. Import keeps the text exactly as it came
 * and only infers a format from it.
 */
#include "actions/typed_write.hpp"

#include "cell_text/typed_input.hpp"

#include <optional>
#include <string>
#include <utility>

namespace zellix {

CellEdit typed_cell_write(WriteOrigin origin, std::string_view text, std::uint32_t col, std::uint32_t row,
                          Currency currency)
{
    switch (origin) {
    case WriteOrigin::Edit: {
        if (text.empty()) {
            return {std::string(), col, row, std::nullopt};
        }
        ParsedInput parsed = parse_cell_input(text, currency);
        std::optional<NumberFormat> format;
        // A format is carried only when the reading implies one that is neither general nor none.
        // Otherwise nullopt leaves the cell's stored format untouched.
        if (parsed.format.kind != NumberFormatKind::General && !parsed.format.is_none()) {
            format = parsed.format;
        }
        return {std::move(parsed.raw), col, row, format};
    }
    case WriteOrigin::Paste: {
        if (text.empty()) {
            return {std::string(), col, row, NumberFormat::general()};
        }
        ParsedInput parsed = parse_cell_input(text, currency);
        return {std::move(parsed.raw), col, row, parsed.format};
    }
    case WriteOrigin::Import:
        break;
    }
    // Only Import reaches this point by breaking out of the switch. A general inference becomes
    // nullopt, so the cell's format is kept.
    const NumberFormat inferred = input_format(text, currency);
    std::optional<NumberFormat> format;
    if (inferred != NumberFormat::general()) {
        format = inferred;
    }
    return {std::string(text), col, row, format};
}

} // namespace zellix
