#include "interchange/ods_formula.hpp"

#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "cell_text/formula_references.hpp"

namespace zellix {

namespace {

// Copies formula text that holds no reference, writing the argument
// separator "," as ";" outside string literals. A literal runs from a double
// quote to the next one, as the tokenizer reads it.
void append_between_references(std::string& out, std::string_view text, bool& in_literal)
{
    for (const char c : text) {
        if (c == '"') {
            in_literal = !in_literal;
        }
        out.push_back(c == ',' && !in_literal ? ';' : c);
    }
}

} // namespace

std::string ods_formula(std::string_view formula)
{
    if (!formula.empty() && formula.front() == '=') {
        formula.remove_prefix(1);
    }
    std::string out = "of:=";
    out.reserve(formula.size() + 16);
    bool in_literal = false;
    std::size_t byte = 0;       // where the text not yet copied starts
    std::uint64_t character = 0; // its position in characters
    // Moves a byte offset forward from (byte, character) to a character position.
    auto byte_at = [&](std::size_t from, std::uint64_t chars_from, std::uint64_t target) {
        while (chars_from < target && from < formula.size()) {
            text::next_scalar(formula, from);
            ++chars_from;
        }
        return from;
    };
    for (const FormulaReference& ref : formula_references(formula)) {
        const std::size_t start = byte_at(byte, character, ref.start);
        const std::size_t end = byte_at(start, ref.start, ref.end);
        append_between_references(out, formula.substr(byte, start - byte), in_literal);
        out += "[.";
        out += format_a1(ref.c0, ref.r0);
        if (ref.label.find(':') != std::string::npos) {
            out += ":.";
            out += format_a1(ref.c1, ref.r1);
        }
        out += ']';
        byte = end;
        character = ref.end;
    }
    append_between_references(out, formula.substr(byte), in_literal);
    return out;
}

} // namespace zellix
