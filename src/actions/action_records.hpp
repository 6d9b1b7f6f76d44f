#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zellix {

// One cell write inside an action: the stored text and, when present, the
// stored text of a number format to write with it.
struct CellWrite {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    std::string raw;
    std::optional<std::string> fmt;

    bool operator==(const CellWrite&) const = default;
};

// One number-format write inside an action.
struct FormatWrite {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    std::string fmt;

    bool operator==(const FormatWrite&) const = default;
};

// One sheet of an import, with the identity it is to receive.
struct ImportedSheet {
    std::string name;
    std::string sheet_id;
    std::vector<CellWrite> cells;

    bool operator==(const ImportedSheet&) const = default;
};

} // namespace zellix
