#pragma once

#include <optional>
#include <string_view>

#include "cell_text/number_format.hpp"

namespace zellix {

// The XLSX number-format code a cell of this format is written with:
// "#,##0.00" for numbers, the currency's pattern ("$#,##0.00", "#,##0.00 €",
// ...), "0.00%", "yyyy-mm-dd" for every date style, "hh:mm" for every time
// style; none for general, boolean and text.
std::optional<std::string_view> xlsx_number_format(NumberFormat format);

} // namespace zellix
