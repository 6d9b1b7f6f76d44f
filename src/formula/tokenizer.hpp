#pragma once

#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "formula/cell_value.hpp"
#include "formula/token.hpp"

namespace zellix {

// The reference error as a formula writes it. The tokenizer gives it, in
// any case, as one name token of exactly this text, which no other name is.
inline constexpr std::string_view reference_error_text = "#REF!";

// Cuts a formula (the text after its "=") into tokens. White space between
// tokens is dropped. #ERROR! for a character outside the language, an
// unterminated text literal, a number run that does not read (a lone "." or
// "1.2.3"), or a text without any token.
Expected<std::vector<Token>, ErrorKind> tokenize(std::string_view text);

} // namespace zellix
